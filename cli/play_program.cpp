#include "cli/play_program.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/temporary_files.h"

extern char** environ;

namespace cantorelle {

std::string PlayProgramPath() {
  std::string path(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (n <= 0) {
    return std::string("./") + CANTORELLE_PLAY_PROGRAM;
  }
  path.resize(static_cast<std::size_t>(n));
  return path.substr(0, path.rfind('/') + 1) + CANTORELLE_PLAY_PROGRAM;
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

}  // namespace cantorelle
