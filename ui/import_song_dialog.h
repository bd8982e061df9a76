#pragma once

// The Import Song dialog: what File > Import Song read from a file of another tool, before it
// becomes the open song. It shows the first lines of the lyrics decoded, the information lines,
// what was repaired and remarked, and lets the user choose the text encoding among the listed
// ones, decoding the texts again at each choice, since a detected code page can be wrong for
// short texts.

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <optional>

#include "songimport/song_import.h"

namespace cantorelle {

class ImportSongDialog : public QDialog {
  Q_OBJECT

 public:
  // The number of lyric lines shown; a song with more ends its preview in "…".
  static constexpr int kPreviewLines = 12;

  explicit ImportSongDialog(songimport::ImportedSong song, QWidget* parent = nullptr);

  // Shows the dialog modally: the song with the texts in the encoding chosen, or nothing when
  // the user cancels.
  static std::optional<songimport::ImportedSong> Run(QWidget* parent,
                                                     songimport::ImportedSong song);

  // The song with the texts as the dialog shows them.
  const songimport::ImportedSong& Current() const { return song_; }
  songimport::ImportedSong TakeSong() { return std::move(song_); }

  QComboBox* EncodingBox() const { return encoding_; }
  QPlainTextEdit* LyricsView() const { return lyrics_; }
  QLabel* SongInfoLabel() const { return songInfo_; }
  QLabel* UndecodableLabel() const { return undecodable_; }
  QListWidget* NotesList() const { return notes_; }
  QDialogButtonBox* Buttons() const { return buttons_; }

  // The lyrics of the grid as karaoke lines ("/" begins a line, "\" a paragraph, after an empty
  // line), the first kPreviewLines of them.
  static QString PreviewOf(const std::vector<std::string>& lyrics);

 private:
  void ChooseEncoding(int index);
  // How sure the import is of the encoding it found, as the box shows beside its name.
  QString CertaintyText() const;
  void ShowTexts();

  songimport::ImportedSong song_;
  QComboBox* encoding_ = nullptr;
  QPlainTextEdit* lyrics_ = nullptr;
  QLabel* songInfo_ = nullptr;
  QLabel* undecodable_ = nullptr;
  QListWidget* notes_ = nullptr;
  QDialogButtonBox* buttons_ = nullptr;
};

}  // namespace cantorelle
