#pragma once

#include <QToolButton>
#include <QWidget>

#include "device/sequencer.h"

namespace cantorelle {

// The sequencer's transport buttons, MMControl1: back-to-start, play, pause and stop, 1440x495
// twips (96x33 pixels at 96 dpi, scaled with the screen's resolution).
//
// Each press raises the notifications to the listener, then acts on the device:
//   back ("backButton"):   Rewind(cancel) with cancel false; only when the listener leaves cancel
//                          false does the control send "Prev" (stop, position 0, From 0).
//   play ("playButton"):   UpdatesOn, then "Play" (From..To, or resume after a pause).
//   pause ("pauseButton"): UpdatesOff, then "Pause".
//   stop ("stopButton"):   UpdatesOff, then "Stop", then Restore at the end of the stop.
// Without a listener the buttons only act on the device.
class TransportControl : public QWidget {
  Q_OBJECT

 public:
  explicit TransportControl(Sequencer& device, QWidget* parent = nullptr);

  // The window's reactions; usually the same listener as the device's.
  void SetListener(SequencerListener* listener);

  QToolButton* BackButton() const { return back_; }
  QToolButton* PlayButton() const { return play_; }
  QToolButton* PauseButton() const { return pause_; }
  QToolButton* StopButton() const { return stop_; }

 private:
  void PressBack();
  void PressPlay();
  void PressPause();
  void PressStop();

  Sequencer& device_;
  SequencerListener* listener_ = nullptr;
  QToolButton* back_;
  QToolButton* play_;
  QToolButton* pause_;
  QToolButton* stop_;
};

}  // namespace cantorelle
