/*
 * Starts the tool with its standard streams redirected, waits for it, and returns its exit status,
 * peak memory and output as one record. Output goes through files in a temporary folder that lasts
 * only for the call, so both streams can grow without a pipe filling up and blocking the child.
 * The byte and text helpers open files in binary mode, so what tests compare is exactly what is on
 * disk.
 */
#include "tests/cli/tool_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace cantorelle::testing {
namespace {

// A file that cannot be opened reads as an empty string, so ReadBytes cannot tell a missing file
// from an empty one.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// Splits at newlines: "a\n\nb\n" gives "a", "" and "b", with no extra entry for the final newline.
std::vector<std::string> ToolRun::ErrLines() const {
  std::vector<std::string> lines;
  std::istringstream in(Err);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

ToolRun RunTool(const std::vector<std::string>& args) {
  TempFolder capture;
  const std::string outPath = capture.File("stdout");
  const std::string errPath = capture.File("stderr");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  std::vector<std::string> argv{CANTORELLE_KAR_TOOL};
  argv.insert(argv.end(), args.begin(), args.end());
  // These point into the strings of argv, which must not change or grow until the spawn call has
  // returned.
  std::vector<char*> pointers;
  for (std::string& arg : argv) {
    pointers.push_back(arg.data());
  }
  pointers.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    throw std::runtime_error("cannot start " + argv[0]);
  }
  int status = 0;
  struct rusage usage {};
  // A wait interrupted by a signal is repeated.
  while (wait4(pid, &status, 0, &usage) < 0) {
  }
  ToolRun run;
  run.PeakKilobytes = usage.ru_maxrss;
  // A child ended by signal 11 gives 128 + 11 = 139.
  run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.Out = ReadText(outPath);
  run.Err = ReadText(errPath);
  return run;
}

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "cantorelle-cli-XXXXXX").string();
  // mkdtemp overwrites the X's in place, so pattern then holds the real name.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a temporary folder");
  }
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void WriteString(const std::string& path, const std::string& text) {
  WriteBytes(path, Bytes(text.begin(), text.end()));
}

Bytes ReadBytes(const std::string& path) {
  const std::string text = ReadText(path);
  return Bytes(text.begin(), text.end());
}

std::vector<std::string> FolderEntries(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no specified order; sorting makes comparisons repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace cantorelle::testing
