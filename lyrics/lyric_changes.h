#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cantorelle {

// The new lyric of one step; an empty text clears the step.
struct LyricChange {
  int32_t Step = 0;
  std::string Text;

  bool operator==(const LyricChange&) const = default;
};

// Lyric changes that go in as one edit (undone in one step): each step at most once, in
// ascending step order, only steps whose lyric changes.
struct LyricChangeSet {
  std::vector<LyricChange> Changes;

  bool Empty() const { return Changes.empty(); }
};

}  // namespace cantorelle
