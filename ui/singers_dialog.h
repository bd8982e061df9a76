#pragma once

// Lyrics > Singers...: the song's singers, one row each (name, colour, melody track, Remove),
// and Add Singer for up to four. The dialog edits a copy; OK gives the caller one Singers edit
// and the first singer's melody track, which the caller applies.

#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <cstdint>
#include <functional>
#include <vector>

#include "edit/edits.h"
#include "model/song.h"

namespace cantorelle {

class SingersDialog : public QDialog {
  Q_OBJECT

 public:
  // melodyTracks: each singer's melody track now (SongDocument::MelodyTrackOf), one-based.
  SingersDialog(const Song& song, const std::vector<int32_t>& melodyTracks,
                QWidget* parent = nullptr);

  // The edit OK makes: the rows' singers in order, each row's lane (its singer's before, or a
  // new one); the first row's melody track stays as the song held it (see FirstMelodyTrack).
  SetSingers Edit() const;
  // The first row's melody track, for SongDocument::SetMelodyTrack.
  int32_t FirstMelodyTrack() const;

  // The rows as they stand, and their widgets, by row (zero-based), for tests.
  int RowCount() const { return static_cast<int>(rows_.size()); }
  QLineEdit* NameBox(int row) const { return rows_.at(static_cast<size_t>(row)).name; }
  QPushButton* ColourButton(int row) const { return rows_.at(static_cast<size_t>(row)).colour; }
  QComboBox* TrackBox(int row) const { return rows_.at(static_cast<size_t>(row)).track; }
  QPushButton* RemoveButton(int row) const { return rows_.at(static_cast<size_t>(row)).remove; }
  QPushButton* AddButton() const { return add_; }
  QColor ColourOf(int row) const { return rows_.at(static_cast<size_t>(row)).chosen; }

 private:
  struct Row {
    int32_t lane = -1;  // the singer's index before the dialog; -1 for one added here
    SingerPart part;    // as the song held it (a new one: the defaults)
    int32_t shownTrack = 0;
    QColor chosen;
    QLineEdit* name = nullptr;
    QPushButton* colour = nullptr;
    QComboBox* track = nullptr;
    QPushButton* remove = nullptr;
  };

  void AddRow(int32_t lane, const SingerPart& part, int32_t track);
  void AddSinger();
  void RemoveSinger(QPushButton* button);
  void ChooseColour(QPushButton* button);
  // Places the rows in the grid again and greys Add and Remove where they cannot act.
  void Relayout();
  void ShowColour(Row& row);

  const Song& song_;
  std::vector<Row> rows_;
  QGridLayout* grid_ = nullptr;
  QPushButton* add_ = nullptr;
};

}  // namespace cantorelle
