#pragma once

#include <string>
#include <vector>

namespace cantorelle {

// cantorelle-kar play [--kar] FILE [--from S] [--to T] [--wav OUT.wav]
// args are the arguments after "play". Returns the process exit code (0 done, 1 failure,
// 2 usage error); messages go to standard error.
int RunPlayCommand(const std::vector<std::string>& args);

}  // namespace cantorelle
