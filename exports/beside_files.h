#pragma once

// The sound files that some exports write beside their target: the UltraStar text's WAV (which
// the text names) and the CD+G graphics' MP3 (which players pair with the graphics by name).
// Each is the target's name with its own extension in place of the target's.

#include <filesystem>
#include <string>

namespace cantorelle::exports {

inline std::string WavBeside(const std::string& target) {
  return std::filesystem::path(target).replace_extension(".wav").string();
}

inline std::string Mp3Beside(const std::string& target) {
  return std::filesystem::path(target).replace_extension(".mp3").string();
}

}  // namespace cantorelle::exports
