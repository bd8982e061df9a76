#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/result.h"

namespace cantorelle {

// The whole content of a file; a failure carries a message naming the file and the reason.
Result<std::vector<uint8_t>> ReadFileBytes(const std::string& path);

// The content of a file for reading only, read whole into memory when opened: the bytes stay as
// they were at that moment whatever other programs do to the file afterwards. A regular file is
// read with one read() into a buffer of the size fstat gives (left uninitialised before the read,
// and backed by huge pages when large, so that its memory is touched once); should the file be
// shorter by then, the content ends where the file ended. Anything else (a pipe) is read to its
// end.
class FileContent {
 public:
  // A failure carries a message naming the file and the reason.
  static Result<FileContent> Open(const std::string& path);

  FileContent(FileContent&& other) noexcept;
  FileContent& operator=(FileContent&& other) noexcept;
  FileContent(const FileContent&) = delete;
  FileContent& operator=(const FileContent&) = delete;
  ~FileContent();

  std::span<const uint8_t> Bytes() const { return {data_, size_}; }

 private:
  FileContent() = default;
  void Release() noexcept;

  uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t mapLength_ = 0;    // the anonymous mapping holding data_, 0 when it came from new[]
  std::vector<uint8_t> stream_;  // the content of a file that is not a regular one
};

// Replaces path with bytes, atomically: the bytes go to a temporary file in the same folder,
// which is flushed to disk and then renamed over path, so that path holds either its former
// content or the new one, never a part. Returns an empty string on success, otherwise a message
// naming the file and the reason (the temporary file is then removed).
std::string WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace cantorelle
