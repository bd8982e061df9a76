#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/result.h"

namespace cantorelle {

// The whole content of a file; a failure carries a message naming the file and the reason.
Result<std::vector<uint8_t>> ReadFileBytes(const std::string& path);

// The content of a file for reading only: mapped into memory where the file allows it (no copy,
// pages read on first use), otherwise read into a buffer. A file shortened by another program
// while it is mapped cannot be read to its former end.
class FileContent {
 public:
  // A failure carries a message naming the file and the reason.
  static Result<FileContent> Open(const std::string& path);

  FileContent(FileContent&& other) noexcept;
  FileContent& operator=(FileContent&& other) noexcept;
  FileContent(const FileContent&) = delete;
  FileContent& operator=(const FileContent&) = delete;
  ~FileContent();

  std::span<const uint8_t> Bytes() const;

 private:
  FileContent() = default;
  void* map_ = nullptr;
  std::size_t mapSize_ = 0;
  std::vector<uint8_t> buffer_;
};

// Replaces path with bytes, atomically: the bytes go to a temporary file in the same folder,
// which is flushed to disk and then renamed over path, so that path holds either its former
// content or the new one, never a part. Returns an empty string on success, otherwise a message
// naming the file and the reason (the temporary file is then removed).
std::string WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace cantorelle
