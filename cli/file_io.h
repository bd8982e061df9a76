#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/result.h"

namespace cantorelle {

// The whole content of a file; a failure carries a message naming the file and the reason.
Result<std::vector<uint8_t>> ReadFileBytes(const std::string& path);

// Replaces path with bytes, atomically: the bytes go to a temporary file in the same folder,
// which is flushed to disk and then renamed over path, so that path holds either its former
// content or the new one, never a part. Returns an empty string on success, otherwise a message
// naming the file and the reason (the temporary file is then removed).
std::string WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace cantorelle
