#include "cli/play_program.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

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

}  // namespace

std::string PlayProgramPath() {
  return ProgramBeside(CANTORELLE_PLAY_PROGRAM);
}

namespace {

// Starts the video program on the export's arguments, its standard error on errorFd when that
// is not negative, and waits for it; messages gets what it wrote there.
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
  const int error = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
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
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      return Result<int>::Failure(ErrorKind::General,
                                  "lost the video program: " + std::string(std::strerror(errno)));
    }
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
  if (const int error =
          ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
      error != 0) {
    return Result<Done>::Failure(ErrorKind::General,
                                 "cannot start " + program + ": " + std::strerror(error));
  }
  // Ended by a signal meanwhile, this program stops the render too (which then removes its
  // temporary file), rather than leave it to write a WAV that no song text will name.
  StopChildOnTermination(pid);
  int status = 0;
  const auto waited = [] { StopChildOnTermination(0); };
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      waited();
      return Result<Done>::Failure(ErrorKind::General,
                                   "lost the play program: " + std::string(std::strerror(errno)));
    }
  }
  waited();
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
