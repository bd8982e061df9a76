#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lyrics/tap_session.h"
#include "model/result.h"

namespace cantorelle {

// cantorelle-kar tap [--kar] SOURCE TARGET --taps TIMES [--syllables TEXT] [--from STEP]
//                    [--speed PERCENT] [--snap STEPS] [--track N] [--keep-unplaced]
//                    [--singer N]
struct TapOptions {
  bool Kar = false;
  std::string Source;
  std::string Target;
  std::string TapsPath;
  std::optional<std::string> SyllablesPath;
  int32_t From = 0;
  int32_t Speed = 100;
  int32_t Snap = kDefaultSnapSteps;
  std::optional<int32_t> Track;  // none: the melody the editor picks
  // Syllables that find no note go after the last note, one a step, instead of failing.
  bool KeepUnplaced = false;
  // The singer (zero-based) whose lane is tapped; the song gets singers up to them as needed.
  int32_t Singer = 0;
};

// args are the arguments after "tap". A command line the tool cannot read fails with
// ErrorKind::Usage; a value it can read but not take (a speed other than 100, 75 or 50, a
// negative step), with ErrorKind::Input.
Result<TapOptions> ParseTapArgs(const std::vector<std::string>& args);

}  // namespace cantorelle
