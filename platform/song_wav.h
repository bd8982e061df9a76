#pragma once

// A whole song rendered offline into a WAV file by the sequencer's own synthesizer, for the
// window's UltraStar export (the tool renders through its play program).

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "model/result.h"

namespace cantorelle {

// Renders the song in bytes (a Standard MIDI File) from its first step to its end into a 16-bit
// stereo 44.1 kHz WAV file at path, with the soundfont of the environment. The audio streams into
// a temporary file beside path, which replaces path only once complete: a render that fails or
// is stopped leaves path as it was. keepGoing is asked between blocks; false stops the render.
// The value is a remark for the user (the soundfont could not be loaded, so the file is silent),
// empty when there is none; a failure's message names the file and the reason.
Result<std::string> RenderSongBytesToWav(std::span<const uint8_t> bytes, const std::string& path,
                                         const std::function<bool()>& keepGoing);

}  // namespace cantorelle
