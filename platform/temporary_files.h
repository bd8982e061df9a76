#pragma once

// The temporary files of atomic writes, removed however the program ends. A write's temporary
// file lives beside its target until it is renamed over it; a program ended by a signal would
// leave it there, full-size. So:
//  - Each live temporary file is listed in a fixed registry that a signal handler can read
//    without allocating or locking; the handler of SIGTERM, SIGINT and SIGHUP unlinks every
//    listed file, stops a child process the program waits for, then ends the program by the
//    same signal, as the default action would.
//  - A temporary file is held under an exclusive flock() for its lifetime, which the system
//    releases when its process ends in any way (SIGKILL, a crash, a power cut aside). The next
//    write to a folder removes every file there named as the file store names its temporary
//    files (".cantorelle-" and six letters or digits) that no process holds: the leftovers of a
//    run that could not clean up.

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace cantorelle {

// The file store's temporary files are named this and six letters or digits.
inline constexpr std::string_view kTemporaryFilePrefix = ".cantorelle-";

// True when name (a file name without folder) is one the file store gives its temporary files.
bool IsTemporaryFileName(const std::string& name);

// Installs the handler of SIGTERM, SIGINT and SIGHUP (once; later calls do nothing). A signal
// whose action the program's caller set to "ignore" (nohup) stays ignored.
void RemoveTemporaryFilesOnTermination();

// A slot of the registry: listed from construction until Forget() or destruction. When the
// registry is full the file is simply not listed (the next write to its folder removes it should
// it be left behind).
class ListedTemporaryFile {
 public:
  explicit ListedTemporaryFile(const std::string& path);
  ListedTemporaryFile(ListedTemporaryFile&& other) noexcept;
  ListedTemporaryFile& operator=(ListedTemporaryFile&&) = delete;
  ListedTemporaryFile(const ListedTemporaryFile&) = delete;
  ListedTemporaryFile& operator=(const ListedTemporaryFile&) = delete;
  ~ListedTemporaryFile();

  void Forget() noexcept;

 private:
  int slot_ = -1;
};

// Creates a new file named folder + "/" + prefix + six random letters or digits, readable and
// writable by its owner only, and lists it in `listed` before it exists: a terminating signal at
// any moment, also one taken by another thread, then leaves no file behind (a file created after
// the handler ran is never made, the program being ended). The descriptor (close-on-exec) with
// the file's path in `path`, or -1 with errno set.
int CreateListedFile(const std::string& folder, std::string_view prefix, std::string& path,
                     std::optional<ListedTemporaryFile>& listed);

// A child process to stop (with the same signal) should the program be ended by one, until it
// is forgotten. For a program that waits for children writing files of their own (several at
// once on different threads).
void StopChildOnTermination(pid_t child);
void ForgetChildOnTermination(pid_t child);

// Removes the leftover temporary files in folder: those named by the pattern that no process
// holds. Files it cannot look at stay.
void RemoveLeftoverTemporaryFiles(const std::string& folder);
// The same, once a run for each folder: leftovers are what runs before this one left, and a
// program writing thousands of files into one folder (a batch conversion) then reads the
// folder once, not once a file.
void RemoveLeftoverTemporaryFilesOnce(const std::string& folder);

}  // namespace cantorelle
