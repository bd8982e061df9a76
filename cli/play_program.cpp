#include "cli/play_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/file_store.h"
#include "platform/temporary_files.h"

extern char** environ;

namespace cantorelle {

namespace {

std::string ProgramBeside(const std::string& name) {
  std::string path(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (n <= 0) {
    return "./" + name;
  }
  path.resize(static_cast<std::size_t>(n));
  return path.substr(0, path.rfind('/') + 1) + name;
}

// Starts program as a child that is stopped (by the same signal) should this program be ended
// by SIGTERM, SIGINT or SIGHUP while it waits for it. Those signals are held back from before the
// child exists until it is named to the handler, so that none can end this program in between
// and leave the child running on; the child starts with this program's own signal mask.
// actions, when given, are applied in the child (its standard error on a pipe).
int SpawnStoppedWithUs(const std::string& program, std::vector<char*>& argv, pid_t& pid,
                       const posix_spawn_file_actions_t* actions = nullptr) {
  sigset_t terminating;
  sigset_t previous;
  sigemptyset(&terminating);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    sigaddset(&terminating, signal);
  }
  ::pthread_sigmask(SIG_BLOCK, &terminating, &previous);
  posix_spawnattr_t attributes;
  ::posix_spawnattr_init(&attributes);
  ::posix_spawnattr_setsigmask(&attributes, &previous);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  const int error =
      ::posix_spawn(&pid, program.c_str(), actions, &attributes, argv.data(), environ);
  if (error == 0) {
    StopChildOnTermination(pid);
  }
  ::posix_spawnattr_destroy(&attributes);
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return error;
}

// Waits for a child started by SpawnStoppedWithUs, which is then no longer stopped with this
// program: 0 with its wait status, or the error of a wait that failed.
int WaitForChild(pid_t pid, int& status) {
  int error = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      error = errno;
      break;
    }
  }
  ForgetChildOnTermination(pid);
  return error;
}

}  // namespace

std::string PlayProgramPath() {
  return ProgramBeside(CANTORELLE_PLAY_PROGRAM);
}

namespace {

// Starts the video program on the export's arguments and waits for it; with messages, its
// standard error goes to a pipe read into them.
Result<int> StartVideoProgram(const std::vector<std::string>& exportArgs, std::string* messages) {
  const std::string program = ProgramBeside(CANTORELLE_VIDEO_PROGRAM);
  std::vector<std::string> args{"cantorelle-kar export"};
  args.insert(args.end(), exportArgs.begin(), exportArgs.end());
  std::vector<char*> argv;
  for (std::string& arg : args) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  // Close-on-exec, so that a render started at the same time on another thread does not hold
  // the pipe open (its end would never come); dup2 gives the child a descriptor without it.
  int pipeFds[2] = {-1, -1};
  if (messages && ::pipe2(pipeFds, O_CLOEXEC) != 0) {
    return Result<int>::Failure(ErrorKind::General,
                                "cannot start " + program + ": " + std::strerror(errno));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (messages) {
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
  }
  pid_t pid = 0;
  const int error = SpawnStoppedWithUs(program, argv, pid, messages ? &actions : nullptr);
  posix_spawn_file_actions_destroy(&actions);
  if (messages) {
    ::close(pipeFds[1]);
  }
  if (error != 0) {
    if (messages) {
      ::close(pipeFds[0]);
    }
    return Result<int>::Failure(ErrorKind::General,
                                "cannot start " + program + ": " + std::strerror(error));
  }
  if (messages) {
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
      if (n > 0) {
        messages->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        break;
      }
    }
    ::close(pipeFds[0]);
  }
  int status = 0;
  if (const int lost = WaitForChild(pid, status); lost != 0) {
    return Result<int>::Failure(ErrorKind::General,
                                "lost the video program: " + std::string(std::strerror(lost)));
  }
  if (WIFSIGNALED(status)) {
    return Result<int>::Failure(ErrorKind::General, "the video program ended on signal " +
                                                        std::to_string(WTERMSIG(status)));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

Result<int> RunVideoProgram(const std::vector<std::string>& exportArgs) {
  return StartVideoProgram(exportArgs, nullptr);
}

Result<int> RunVideoProgramQuietly(const std::vector<std::string>& exportArgs,
                                   std::string& messages) {
  return StartVideoProgram(exportArgs, &messages);
}

Result<Done> RenderSongWav(const std::string& file, const std::string& wav) {
  const std::string program = PlayProgramPath();
  // "--" ends the options, so that a song whose name starts with "-" is still the song. The
  // caller has checked (or been told) that wav may be replaced.
  std::vector<std::string> args{"cantorelle-kar play", "--wav", wav, "--force", "--", file};
  std::vector<char*> argv;
  for (std::string& arg : args) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  pid_t pid = 0;
  // Ended by a signal meanwhile, this program stops the render too (which then removes its
  // temporary file), rather than leave it to write a WAV that no song text will name.
  if (const int error = SpawnStoppedWithUs(program, argv, pid); error != 0) {
    return Result<Done>::Failure(ErrorKind::General,
                                 "cannot start " + program + ": " + std::strerror(error));
  }
  int status = 0;
  if (const int lost = WaitForChild(pid, status); lost != 0) {
    return Result<Done>::Failure(ErrorKind::General,
                                 "lost the play program: " + std::string(std::strerror(lost)));
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    return Done{};
  }
  if (WIFSIGNALED(status)) {
    return Result<Done>::Failure(ErrorKind::General, "the play program ended on signal " +
                                                         std::to_string(WTERMSIG(status)) +
                                                         " while rendering " + wav);
  }
  return Result<Done>::Failure();  // the play program has said why
}

Result<Done> RenderSongBytesWav(std::span<const uint8_t> bytes, const std::string& wav) {
  const std::filesystem::path folder = std::filesystem::path(wav).parent_path();
  std::string name;
  std::optional<ListedTemporaryFile> listed;  // removed should the render be ended by a signal
  const int fd = CreateListedFile(folder.empty() ? std::string(".") : folder.string(),
                                  ".cantorelle-render-", name, listed);
  if (fd < 0) {
    return Result<Done>::Failure(ErrorKind::Io, "cannot create a temporary file beside " + wav +
                                                    ": " + std::strerror(errno));
  }
  ::close(fd);
  Result<Done> rendered = WriteFileAtomically(name, bytes);
  if (rendered) {
    rendered = RenderSongWav(name, wav);
  }
  ::unlink(name.c_str());
  return rendered;
}

}  // namespace cantorelle
