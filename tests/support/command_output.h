#pragma once

// What the tests read back with other programs (ffprobe, ffmpeg): a shell command's standard
// output, whole.

#include <cstdio>
#include <string>

namespace cantorelle::testing {

// The standard output of command run by the shell; empty when it could not be started.
inline std::string CommandOutput(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr)
    return out;
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

// ffprobe's view of a video or disc file: each stream's codec, size and rate, then the file's
// duration, one a line.
inline std::string ProbeStreamsAndDuration(const std::string& path) {
  return CommandOutput(
      "ffprobe -v error -show_entries stream=codec_name,width,height,r_frame_rate:format=duration "
      "-of csv=p=0 '" +
      path + "'");
}

}  // namespace cantorelle::testing
