#pragma once

// A song rendered offline into a WAV file by the sequencer's own synthesizer: a range of steps
// for the tool's play program, the whole song for the window's UltraStar export.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "model/result.h"

namespace cantorelle {

class SynthEngine;

// Renders the steps from..to of the song open in engine (to is clipped to the song's end) into a
// 16-bit stereo 44.1 kHz WAV file at path. The audio streams into a temporary file beside path,
// which replaces path only once complete: a render that fails or is stopped leaves path as it
// was. keepGoing, when given, is asked between blocks; false stops the render. A range too long
// for a WAV file fails of the Input kind with "PATH: the range lasts H:MM:SS, longer than the
// 6:45:47 a WAV file can hold (4 GiB)"; a failure to write, of the Io kind, with the file
// store's "cannot write PATH: reason"; a stop with "the render of PATH was stopped".
Result<Done> RenderRangeToWav(SynthEngine& engine, int32_t from, int32_t to,
                              const std::string& path, const std::function<bool()>& keepGoing = {});

// Renders the song in bytes (a Standard MIDI File) from its first step to its end into path as
// RenderRangeToWav does, with the soundfont of the environment. The value is a remark for the
// user, empty when there is none; a failure's message names the file and the reason. A soundfont
// that cannot be loaded fails before anything is written ("cannot load the soundfont PATH:
// reason; ..."): the file would be silent.
Result<std::string> RenderSongBytesToWav(std::span<const uint8_t> bytes, const std::string& path,
                                         const std::function<bool()>& keepGoing);

}  // namespace cantorelle
