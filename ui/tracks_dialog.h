#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <array>

#include "model/song.h"
#include "score/score_context.h"

namespace cantorelle {

// The value a song's track box starts from when the song opens: 1 shown for its tracks, 0 for a
// drum track (every note on channel 10) when drum tracks start hidden, 2 greyed for a track
// number the song does not have.
int InitialTrackBox(const Song& song, int track, bool hidesDrums);

// TracksDialog, "Tracks": sixteen three-state boxes Check1(1..16), 0 hidden, 1 shown, 2 greyed.
class TracksDialog : public QDialog, public TrackVisibility {
  Q_OBJECT

 public:
  explicit TracksDialog(QWidget* parent = nullptr);

  int TrackBoxValue(int track) const override;  // track 1..16
  // Setting a different value raises boxClicked(track), as a click by the user would.
  void SetTrackBoxValue(int track, int value);
  QCheckBox* Check1(int track) const;
  // Each box of the song's tracks names its track in its tool tip ("Track 3: Drums, channel
  // 10"); the other boxes lose theirs.
  void DescribeTracks(const Song& song);
  QPushButton* Command1() const { return command1_; }  // "Select All"
  QPushButton* Command2() const { return command2_; }  // "Deselect All"
  QPushButton* Command3() const { return command3_; }  // "OK"

 signals:
  // A box's value changed (by the user or by code): the main window runs the track-box repaint.
  void boxClicked(int track);

 private:
  std::array<QCheckBox*, 16> check1_{};
  QPushButton* command1_ = nullptr;
  QPushButton* command2_ = nullptr;
  QPushButton* command3_ = nullptr;
};

}  // namespace cantorelle
