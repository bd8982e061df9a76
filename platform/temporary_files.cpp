#include "platform/temporary_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <random>
#include <set>

namespace cantorelle {
namespace {

// A slot is free, being filled (by the thread that claimed it), or listed (the handler may read
// its path). The paths are fixed arrays: the handler reads them in place.
enum SlotState : int { kFree = 0, kFilling = 1, kListed = 2 };

struct Slot {
  std::atomic<int> state{kFree};
  char path[PATH_MAX] = {};
};

constexpr int kSlots = 64;
Slot gSlots[kSlots];
// The children being waited for: a batch conversion renders several songs at once.
constexpr int kChildSlots = 16;
std::atomic<pid_t> gChildren[kChildSlots];

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Only async-signal-safe calls: unlink, kill, sigaction, raise.
void OnTermination(int signal) {
  for (Slot& slot : gSlots) {
    if (slot.state.load(std::memory_order_acquire) == kListed) {
      ::unlink(slot.path);
    }
  }
  for (const std::atomic<pid_t>& slot : gChildren) {
    if (const pid_t child = slot.load(); child > 0) {
      ::kill(child, signal);
    }
  }
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  ::raise(signal);  // delivered once the handler returns: the default action ends the program
}

bool IsNameLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

bool IsTemporaryFileName(const std::string& name) {
  if (name.size() != kTemporaryFilePrefix.size() + 6 || !name.starts_with(kTemporaryFilePrefix)) {
    return false;
  }
  for (std::size_t i = kTemporaryFilePrefix.size(); i < name.size(); ++i) {
    if (!IsNameLetter(name[i])) {
      return false;
    }
  }
  return true;
}

void RemoveTemporaryFilesOnTermination() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int signal : kSignals) {
      struct sigaction current {};
      if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) {
        continue;
      }
      struct sigaction action {};
      action.sa_handler = OnTermination;
      sigemptyset(&action.sa_mask);
      for (int other : kSignals) {
        sigaddset(&action.sa_mask, other);  // one handler at a time
      }
      ::sigaction(signal, &action, nullptr);
    }
  });
}

ListedTemporaryFile::ListedTemporaryFile(const std::string& path) {
  if (path.size() >= PATH_MAX) {
    return;
  }
  for (int i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (gSlots[i].state.compare_exchange_strong(expected, kFilling)) {
      std::memcpy(gSlots[i].path, path.c_str(), path.size() + 1);
      gSlots[i].state.store(kListed, std::memory_order_release);
      slot_ = i;
      return;
    }
  }
}

ListedTemporaryFile::ListedTemporaryFile(ListedTemporaryFile&& other) noexcept
    : slot_(other.slot_) {
  other.slot_ = -1;
}

ListedTemporaryFile::~ListedTemporaryFile() {
  Forget();
}

void ListedTemporaryFile::Forget() noexcept {
  if (slot_ >= 0) {
    gSlots[slot_].state.store(kFree, std::memory_order_release);
    slot_ = -1;
  }
}

int CreateListedFile(const std::string& folder, std::string_view prefix, std::string& path,
                     std::optional<ListedTemporaryFile>& listed) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 random(std::random_device{}() ^ (uint64_t(::getpid()) << 32) ^
                                      uint64_t(std::time(nullptr)));
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = folder + "/" + std::string(prefix);
    for (int i = 0; i < 6; ++i) {
      name += kLetters[random() % (sizeof kLetters - 1)];
    }
    listed.emplace(name);
    const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      path = std::move(name);
      return fd;
    }
    const int error = errno;
    listed.reset();
    if (error != EEXIST) {
      errno = error;
      return -1;
    }
  }
  errno = EEXIST;
  return -1;
}

void StopChildOnTermination(pid_t child) {
  for (std::atomic<pid_t>& slot : gChildren) {
    pid_t none = 0;
    if (slot.compare_exchange_strong(none, child)) {
      return;
    }
  }
  // More children than slots: the ones beyond are not stopped, but they are never that many.
}

void ForgetChildOnTermination(pid_t child) {
  for (std::atomic<pid_t>& slot : gChildren) {
    pid_t same = child;
    if (slot.compare_exchange_strong(same, 0)) {
      return;
    }
  }
}

void RemoveLeftoverTemporaryFilesOnce(const std::string& folder) {
  static std::mutex mutex;
  static std::set<std::string> cleaned;
  {
    std::lock_guard lock(mutex);
    if (!cleaned.insert(folder).second) {
      return;
    }
  }
  RemoveLeftoverTemporaryFiles(folder);
}

void RemoveLeftoverTemporaryFiles(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) {
    return;
  }
  const int dirFd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (!IsTemporaryFileName(name)) {
      continue;
    }
    // Opened without following a link and without blocking (a pipe of that name is left alone),
    // then locked without waiting: a file that a live write holds stays.
    const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      continue;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      ::unlinkat(dirFd, name.c_str(), 0);
    }
    ::close(fd);
  }
  ::closedir(dir);
}

}  // namespace cantorelle
