/*
 * Shows sixteen track boxes and gives each a value of 0, 1 or 2 that callers can read and set. The
 * state of the box is the only copy of that value; StateOf and ValueOf translate it on the way in
 * and out. A click, a call of SetTrackBoxValue and the two select buttons all act by changing a
 * box's state, which raises boxClicked with its number. Track numbers count from 1, the array from
 * 0.
 */
#include "ui/tracks_dialog.h"

#include "score/page_layout.h"
#include "ui/dialog_geometry.h"

namespace cantorelle {
namespace {

// A track box. Greyed (partially checked) is a value the program sets for track numbers the
// song does not have; a click by the user only checks or unchecks, and a greyed box becomes
// checked.
class TrackBox : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;

 protected:
  // With three states on, QCheckBox's own version steps through the partial state as well, so a
  // user could grey a box by clicking.
  void nextCheckState() override {
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  }
};

Qt::CheckState StateOf(int value) {
  switch (value) {
    case 0:
      return Qt::Unchecked;
    case 2:
      return Qt::PartiallyChecked;
    default:
      return Qt::Checked;
  }
}

int ValueOf(Qt::CheckState state) {
  switch (state) {
    case Qt::Unchecked:
      return 0;
    case Qt::PartiallyChecked:
      return 2;
    default:
      return 1;
  }
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, int x, int y) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setObjectName(QString::fromUtf8(name));
  PlaceInTwips(button, x, y, 1215, 495);
  return button;
}

}  // namespace

// Both the count and the list must cover the number before the list is read. With three tracks,
// number 4 gives 2, and number 3 gives 0 only if it is a drum track and hidesDrums is set.
int InitialTrackBox(const Song& song, int track, bool hidesDrums) {
  if (track < 1 || track > song.TrackCount || static_cast<size_t>(track) > song.Tracks.size())
    return 2;
  return hidesDrums && IsDrumTrack(song.Tracks[static_cast<size_t>(track - 1)]) ? 0 : 1;
}

TracksDialog::TracksDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("Form2");
  SetUpDialogFrame(this, "Tracks", 2880, 3360, 2910, 3975);
  for (int i = 1; i <= 16; ++i) {
    auto* box = new TrackBox(QString("Track %1").arg(i), this);
    box->setObjectName(QString("Check1_%1").arg(i));
    box->setProperty("index", i);
    box->setTristate(true);
    // Set before the signal is connected, so building the dialog raises no boxClicked.
    box->setCheckState(Qt::Checked);
    PlaceInTwips(box, 120, 120 + 240 * (i - 1), 1215, 195);
    connect(box, &QCheckBox::stateChanged, this, [this, i] { emit boxClicked(i); });
    check1_[static_cast<size_t>(i - 1)] = box;
  }
  command1_ = MakeButton(this, "Command1", "Select All", 1560, 120);
  command2_ = MakeButton(this, "Command2", "Deselect All", 1560, 600);
  command3_ = MakeButton(this, "Command3", "OK", 1560, 3360);
  // Both go through the boxes in order and leave the greyed ones alone.
  connect(command1_, &QPushButton::clicked, this, [this] {
    // A box that is already checked raises nothing; each box that changes raises its own
    // boxClicked.
    for (int i = 1; i <= 16; ++i)
      if (TrackBoxValue(i) != 2)
        SetTrackBoxValue(i, 1);
  });
  connect(command2_, &QPushButton::clicked, this, [this] {
    for (int i = 1; i <= 16; ++i)
      if (TrackBoxValue(i) != 2)
        SetTrackBoxValue(i, 0);
  });
  // OK stores nothing: each box change was signalled as it was made.
  connect(command3_, &QPushButton::clicked, this, &QDialog::accept);
}

int TracksDialog::TrackBoxValue(int track) const {
  const QCheckBox* box = Check1(track);
  // A track number without a box is drawn, like a greyed one.
  return box ? ValueOf(box->checkState()) : 2;
}

// Numbers without a box and values outside 0 to 2 are ignored, so StateOf's default case stands
// for 1 alone.
void TracksDialog::SetTrackBoxValue(int track, int value) {
  if (QCheckBox* box = Check1(track); box && value >= 0 && value <= 2)
    box->setCheckState(StateOf(value));
}

void TracksDialog::DescribeTracks(const Song& song) {
  for (int t = 1; t <= 16; ++t) {
    QString tip;
    if (t <= song.TrackCount && static_cast<size_t>(t) <= song.Tracks.size()) {
      const TrackNotes& track = song.Tracks[static_cast<size_t>(t - 1)];
      tip = track.Name.empty() ? tr("Track %1").arg(t)
                               : tr("Track %1: %2").arg(t).arg(QString::fromStdString(track.Name));
      if (IsDrumTrack(track))
        tip += tr(" (drums, channel 10)");
    }
    check1_[static_cast<size_t>(t - 1)]->setToolTip(tip);
  }
}

QCheckBox* TracksDialog::Check1(int track) const {
  if (track < 1 || track > 16)
    return nullptr;
  return check1_[static_cast<size_t>(track - 1)];
}

}  // namespace cantorelle
