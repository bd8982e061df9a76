#pragma once

#include <cstdint>
#include <span>

namespace cantorelle::bench {

// What the tokenizer saw; kept so that its work cannot be optimised away.
struct TokenCounts {
  uint64_t Events = 0;
  uint64_t NoteOns = 0;  // note-ons of a velocity other than 0
  uint64_t Ticks = 0;    // the sum of every track's end tick
  bool Complete = false;
};

// The least work a MIDI reader does: one pass over the chunks, every "MTrk" walked by its
// stated length, delta times and meta and sysex lengths as variable-length quantities, running
// status, nothing stored. The floor against which the real reader is measured.
TokenCounts TokenizeMidi(std::span<const uint8_t> bytes);

}  // namespace cantorelle::bench
