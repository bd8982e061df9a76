#pragma once

#include <cstdint>

#include "model/song.h"
#include "score/surface.h"

namespace cantorelle {

// What the sequencer is doing.
enum class SequencerMode : uint8_t { Stopped, Playing, Paused };

// What the drawing passes read of the sequencer: its mode and the song length in steps.
class SequencerState {
 public:
  virtual ~SequencerState() = default;
  virtual SequencerMode State() const = 0;
  virtual int32_t Length() const = 0;
};

// The sixteen track-box values of the Tracks dialog: 0 hidden, 1 shown, 2 greyed (shown).
class TrackVisibility {
 public:
  virtual ~TrackVisibility() = default;
  virtual int TrackBoxValue(int track) const = 0;  // track 1..16
};

// The first visible step: the scroll bar's value, read afresh whenever it is needed.
class ScrollPosition {
 public:
  virtual ~ScrollPosition() = default;
  virtual int32_t FirstVisibleStep() const = 0;
};

// Everything a drawing pass reads or prints to. The passes change only the tracks' cursors.
struct ScoreContext {
  Song& song;
  Surface& picture;
  const SequencerState& sequencer;
  const TrackVisibility& trackBoxes;
  const ScrollPosition& scroll;
  // The number of step columns on the page: as many whole columns as the picture's width holds
  // (14 at the smallest picture).
  int32_t PageSteps = 14;
};

}  // namespace cantorelle
