/*
 * Edits the singers as a list of rows, each holding its widgets, the singer's data as it came in
 * and the lane of the song it stands for. Adding and removing change this list and not the song;
 * the result is read from the rows through Edit and FirstMelodyTrack. Rows move within the list,
 * so button handlers find theirs by the button's pointer, and Relayout must follow each change to
 * bring the grid, the object names and the enabled buttons into line.
 */
#include "ui/singers_dialog.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>
#include <algorithm>

#include "lyrics/melody_track.h"
#include "model/singers.h"
#include "ui/melody_track_menu.h"

namespace cantorelle {
namespace {

QColor ColourFromRgb(uint32_t rgb) {
  // The top byte is replaced by full opacity: 0x3366CC becomes 0xFF3366CC. RgbFromColour drops it
  // again, so stored colours keep 24 bits.
  return QColor::fromRgb(static_cast<QRgb>(0xff000000u | (rgb & 0xFFFFFFu)));
}

uint32_t RgbFromColour(const QColor& colour) {
  return static_cast<uint32_t>(colour.rgb()) & 0xFFFFFFu;
}

// The colours of the singers' rows that a new singer does not take: the palette's first free
// one, or else the palette's colour of its place.
uint32_t FreeColour(const std::vector<uint32_t>& taken, int32_t index) {
  for (const uint32_t colour : kSingerPalette) {
    if (std::find(taken.begin(), taken.end(), colour) == taken.end())
      return colour;
  }
  // The clamp keeps the index within the first kMaxSingers colours. Here the colour may repeat one
  // that is already taken.
  return kSingerPalette[static_cast<size_t>(std::clamp(index, 0, kMaxSingers - 1))];
}

}  // namespace

SingersDialog::SingersDialog(const Song& song, const std::vector<int32_t>& melodyTracks,
                             QWidget* parent)
    : QDialog(parent), song_(song) {
  setObjectName(QStringLiteral("SingersDialog"));
  setWindowTitle(tr("Singers"));
  auto* layout = new QVBoxLayout(this);
  auto* intro = new QLabel(
      tr("Each singer has a lane of lyrics, a colour on the score and in the karaoke, and a "
         "melody track that their syllables go onto."),
      this);
  intro->setWordWrap(true);
  layout->addWidget(intro);
  grid_ = new QGridLayout;
  grid_->addWidget(new QLabel(tr("Name"), this), 0, 0);
  grid_->addWidget(new QLabel(tr("Colour"), this), 0, 1);
  grid_->addWidget(new QLabel(tr("Melody track"), this), 0, 2);
  layout->addLayout(grid_);
  add_ = new QPushButton(tr("&Add Singer"), this);
  add_->setObjectName(QStringLiteral("AddSinger"));
  add_->setAutoDefault(false);
  connect(add_, &QPushButton::clicked, this, &SingersDialog::AddSinger);
  layout->addWidget(add_, 0, Qt::AlignLeft);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  for (int32_t i = 0; i < SingerCount(song); ++i) {
    // A singer beyond the end of melodyTracks gets 0, and the box then shows the entry for 0 or,
    // without one, its first entry.
    const int32_t track =
        static_cast<size_t>(i) < melodyTracks.size() ? melodyTracks[static_cast<size_t>(i)] : 0;
    AddRow(i, SingerOf(song, i), track);
  }
  Relayout();
}

// Makes the row's widgets and appends the row, but does not place them in the grid; the caller
// runs Relayout afterwards. A lane of -1 marks a singer the song does not have yet.
void SingersDialog::AddRow(int32_t lane, const SingerPart& part, int32_t track) {
  Row row;
  row.lane = lane;
  row.part = part;
  row.chosen = ColourFromRgb(part.Colour);
  row.name = new QLineEdit(QString::fromStdString(part.Name), this);
  row.colour = new QPushButton(this);
  row.colour->setAutoDefault(false);
  // The button is captured rather than the row or its index, since rows_ may move its elements
  // when it grows and shifts them when one is erased.
  connect(row.colour, &QPushButton::clicked, this,
          [this, button = row.colour] { ChooseColour(button); });
  row.track = new QComboBox(this);
  for (const MelodyTrackChoice& choice : MelodyTrackChoices(song_))
    row.track->addItem(MelodyTrackLabel(choice), choice.Number);
  // findData gives -1 for a track that is not among the choices, and the first entry is shown
  // instead.
  row.track->setCurrentIndex(std::max(0, row.track->findData(track)));
  // Read back from the box, not copied from track, so that Edit sees a difference only when the
  // user picked another entry.
  row.shownTrack = row.track->currentData().toInt();
  row.remove = new QPushButton(tr("&Remove"), this);
  row.remove->setAutoDefault(false);
  connect(row.remove, &QPushButton::clicked, this,
          [this, button = row.remove] { RemoveSinger(button); });
  ShowColour(row);
  rows_.push_back(row);
}

void SingersDialog::ShowColour(Row& row) {
  row.colour->setText(row.chosen.name());
  row.colour->setStyleSheet(
      QStringLiteral("QPushButton { background-color: %1; color: white; }").arg(row.chosen.name()));
}

void SingersDialog::Relayout() {
  for (size_t i = 0; i < rows_.size(); ++i) {
    Row& row = rows_[i];
    // Grid row 0 holds the headings. Adding a widget that is already in the grid moves it, so
    // after the second of three singers is removed, the third goes up to row 2 and its name box
    // becomes "SingerName2".
    const int r = static_cast<int>(i) + 1;
    grid_->addWidget(row.name, r, 0);
    grid_->addWidget(row.colour, r, 1);
    grid_->addWidget(row.track, r, 2);
    grid_->addWidget(row.remove, r, 3);
    row.name->setObjectName(QStringLiteral("SingerName%1").arg(r));
    row.colour->setObjectName(QStringLiteral("SingerColour%1").arg(r));
    row.track->setObjectName(QStringLiteral("SingerTrack%1").arg(r));
    row.remove->setObjectName(QStringLiteral("RemoveSinger%1").arg(r));
    // The last singer cannot be removed; RemoveSinger checks this again for itself.
    row.remove->setEnabled(rows_.size() > 1);
  }
  add_->setEnabled(static_cast<int32_t>(rows_.size()) < kMaxSingers);
}

void SingersDialog::AddSinger() {
  const auto index = static_cast<int32_t>(rows_.size());
  if (index >= kMaxSingers)
    return;
  SingerPart part = DefaultSinger(index);
  std::vector<uint32_t> colours;
  std::vector<int32_t> tracks;
  // Taken from what the rows show now, so choices made in this dialog but not yet accepted count
  // as taken too.
  for (const Row& row : rows_) {
    colours.push_back(RgbFromColour(row.chosen));
    tracks.push_back(row.track->currentData().toInt());
  }
  part.Colour = FreeColour(colours, index);
  // A new singer sings the best melody that no one sings yet.
  const int32_t track = PickMelodyTrackBesides(song_, tracks);
  part.MelodyTrack = track;
  AddRow(-1, part, track);
  Relayout();
  rows_.back().name->setFocus();
  rows_.back().name->selectAll();
}

void SingersDialog::RemoveSinger(QPushButton* button) {
  const auto found = std::find_if(rows_.begin(), rows_.end(),
                                  [button](const Row& row) { return row.remove == button; });
  if (found == rows_.end() || rows_.size() < 2)
    return;
  // Counted by the song's lane and not by the row's place, as the two differ once an earlier row
  // has been removed.
  const int32_t lyrics = LyricCountOf(song_, found->lane);
  if (lyrics > 0) {
    const QString name = found->name->text().isEmpty()
                             ? QString::fromStdString(DefaultSingerName(found->lane))
                             : found->name->text();
    // Name and count go into a single arg call, so a "%2" typed in a name is not filled with the
    // count.
    const QString text = lyrics == 1
                             ? tr("%1's lane holds 1 lyric. Remove %1 and the lyric?").arg(name)
                             : tr("%1's lane holds %2 lyrics. Remove %1 and the lyrics?")
                                   .arg(name, QString::number(lyrics));
    QMessageBox box(QMessageBox::Question, tr("Remove Singer"), text,
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setInformativeText(tr("Edit > Undo Singers brings them back."));
    box.setDefaultButton(QMessageBox::No);
    if (box.exec() != QMessageBox::Yes)
      return;
  }
  // This runs inside the click of one of these very buttons, so they are deleted later, when
  // control is back in the event loop.
  for (QWidget* widget :
       {static_cast<QWidget*>(found->name), static_cast<QWidget*>(found->colour),
        static_cast<QWidget*>(found->track), static_cast<QWidget*>(found->remove)})
    widget->deleteLater();
  rows_.erase(found);
  Relayout();
}

void SingersDialog::ChooseColour(QPushButton* button) {
  const auto found = std::find_if(rows_.begin(), rows_.end(),
                                  [button](const Row& row) { return row.colour == button; });
  if (found == rows_.end())
    return;
  const QString name = found->name->text();
  const QColor colour = QColorDialog::getColor(found->chosen, this, tr("Colour of %1").arg(name));
  // The colour is invalid when the user cancels the colour dialog; the row then keeps the one it
  // had.
  if (!colour.isValid())
    return;
  found->chosen = colour;
  ShowColour(*found);
}

// Parts and Lanes run in parallel: Lanes tells which lane of the song each part comes from. With
// lanes 0, 1 and 2, removing the middle singer and adding a new one gives 0, 2, -1.
SetSingers SingersDialog::Edit() const {
  SetSingers edit;
  for (size_t i = 0; i < rows_.size(); ++i) {
    const Row& row = rows_[i];
    SingerPart part = row.part;
    part.Name = row.name->text().trimmed().toStdString();
    // A name of nothing but spaces counts as empty and becomes the default name for the row's
    // present place.
    if (part.Name.empty())
      part.Name = DefaultSingerName(static_cast<int32_t>(i));
    part.Colour = RgbFromColour(row.chosen);
    // The first singer's melody is the document's own choice; another's a track they name,
    // left as it was (0 picks one) unless the user chose another.
    const int32_t track = row.track->currentData().toInt();
    // A box left alone keeps the stored track, even one that the box could not show. A new row has
    // no earlier choice to protect and takes what its box shows. The first row's box is not used
    // here; FirstMelodyTrack hands it over separately.
    if (i > 0 && track != row.shownTrack)
      part.MelodyTrack = track;
    else if (i > 0 && row.lane < 0)
      part.MelodyTrack = track;
    edit.Parts.push_back(part);
    edit.Lanes.push_back(row.lane);
  }
  return edit;
}

int32_t SingersDialog::FirstMelodyTrack() const {
  return rows_.empty() ? 0 : rows_.front().track->currentData().toInt();
}

}  // namespace cantorelle
