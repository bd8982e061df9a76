#pragma once

// cantorelle-kar batch check PATH... [--jobs N] [--report FILE.json|FILE.csv] [--no-cache]
// cantorelle-kar batch convert PATH... --to kar|lrc|ultrastar|ass|mp4 [--out DIR] [--jobs N]
//                              [--dry-run] [--force] [--text-encoding NAME] [--lyric-events]
//                              [--size WxH] [--fps N] [--background IMAGE]
// Every song under the paths, checked or converted in parallel on --jobs threads.

#include <string>
#include <vector>

namespace cantorelle {

// The usage lines of "batch", for the tool's usage text.
extern const char* const kBatchUsage;

// args are the arguments after "batch". Exit 0 when the run completed (the problems found are in
// the report), 1 on a usage error or when no path could be read.
int RunBatchCommand(const std::vector<std::string>& args);

}  // namespace cantorelle
