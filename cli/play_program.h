#pragma once

// The play program, cantorelle-kar-play: the tool's commands that sound or render a song run it
// beside cantorelle-kar, so that the synthesizer's libraries are loaded only for them.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/result.h"

namespace cantorelle {

// The play program in the folder this program was started from.
std::string PlayProgramPath();

// Renders the whole song in file (read as "play FILE" reads it) into the WAV file wav, written
// atomically, and waits for it. The play program prints its own messages; a failure is then
// unexplained (nothing more to print).
Result<Done> RenderSongWav(const std::string& file, const std::string& wav);

// Renders song bytes that only this program's own readers may read (an imported format-0 or
// damaged file) into wav: the play program reads a song file itself, so the bytes are written to
// a temporary file beside wav for the time of the render, removed even when a signal ends it.
Result<Done> RenderSongBytesWav(std::span<const uint8_t> bytes, const std::string& wav);

// Runs the video program, cantorelle-kar-video, beside this one on the arguments of an export
// of a karaoke video, and waits for it: its exit code (it prints its own messages), or a
// failure when it cannot be started or ended on a signal.
Result<int> RunVideoProgram(const std::vector<std::string>& exportArgs);

// As RunVideoProgram, with the program's standard error read into messages instead of shown: a
// caller running several renders at once says each one's messages beside its song, and the
// program, writing to no terminal, shows no progress line of its own.
Result<int> RunVideoProgramQuietly(const std::vector<std::string>& exportArgs,
                                   std::string& messages);

}  // namespace cantorelle
