#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/error.h"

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

// The reasons of the failures that have no message box of the reader's own: the load command's
// generic message states them on its second line. Each is an Error of the Unexplained kind
// whose text is the reason.
Error HeaderLengthReason(uint32_t length);
Error FormatFieldReason(uint32_t format);
Error TrackCountFieldReason(uint32_t count);
Error TimeCodeDivisionReason(uint32_t division);
Error NoNoteTrackReason(uint32_t chunkCount, bool karaoke);
Error ChunkLengthReason(uint32_t length);
Error QuantityTooLongReason(int32_t track);
Error TooManyTicksReason(int32_t track);

// The song would be longer than kMaxSongLengthSteps.
std::string TooLongMessage(int32_t length, std::string_view path);

}  // namespace cantorelle
