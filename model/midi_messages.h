#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cantorelle {

// The MIDI reader's own messages. Each names the file by its path in upper case.
std::string MissingHeaderMessage(std::string_view path);
std::string NotType1Message();
std::string MissingTrackMessage(int32_t track, std::string_view path);
std::string ZeroDivisionMessage(std::string_view path);
// The file ends inside its header, or inside the header of the conductor or a karaoke chunk.
std::string TruncatedFileMessage(std::string_view path);
// Note track `track` runs to the end of the file before its end-of-track event.
std::string TruncatedTrackMessage(int32_t track, std::string_view path);

// The song would be longer than kMaxSongLengthSteps.
std::string TooLongMessage(int32_t length, std::string_view path);

}  // namespace cantorelle
