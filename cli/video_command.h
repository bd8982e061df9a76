#pragma once

#include <string>
#include <vector>

namespace cantorelle {

// cantorelle-kar export ... --mp4 or --cdg, run in the video program: loads the song as the
// export does and renders the karaoke video into OUT, or the MP3+G pair into OUT and the .mp3
// beside it, printing its progress on standard error when that is a terminal. The exit code of
// command_line.h.
int RunVideoExportCommand(const std::vector<std::string>& args);

}  // namespace cantorelle
