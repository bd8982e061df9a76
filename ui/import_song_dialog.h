#pragma once

// The Import Song dialog: what File > Import Song read from a file of another tool, before it
// becomes the open song. In labelled sections it shows the first lines of the lyrics decoded, the
// information lines, what was repaired and what else the import noticed, and lets the user choose
// the text encoding among the listed ones, decoding the texts again at each choice, since a
// detected code page can be wrong for short texts.

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <array>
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
  // Shown for a duet: checked, its singers open as singers; unchecked, merged in one lane.
  QCheckBox* SingersBox() const { return singers_; }
  QPlainTextEdit* LyricsView() const { return lyrics_; }
  QLabel* UndecodableLabel() const { return undecodable_; }
  // The sections "Lyrics", "Information lines", "Repairs" and "Remarks" (shown when there are).
  QGroupBox* LyricsSection() const { return lyricsSection_; }
  QGroupBox* InfoSection() const { return infoSection_; }
  QGroupBox* RepairsSection() const { return repairsSection_; }
  QGroupBox* RemarksSection() const { return remarksSection_; }
  // The form of the information lines: Title, Artist, Copyright, File information 1 and 2, each
  // row shown when its line is not empty.
  QFormLayout* InfoForm() const { return infoForm_; }
  QListWidget* RepairsList() const { return repairs_; }
  QListWidget* RemarksList() const { return remarks_; }
  QDialogButtonBox* Buttons() const { return buttons_; }

  // The lyrics of the grid as karaoke lines ("/" begins a line, "\" a paragraph, after an empty
  // line), the first kPreviewLines of them.
  static QString PreviewOf(const std::vector<std::string>& lyrics);

 private:
  void BuildSections();
  void ChooseEncoding(int index);
  // How sure the import is of the encoding it found, as the box shows beside its name.
  QString CertaintyText() const;
  void ShowTexts();
  void ShowInfoLines();

  songimport::ImportedSong song_;
  QComboBox* encoding_ = nullptr;
  QCheckBox* singers_ = nullptr;
  QPlainTextEdit* lyrics_ = nullptr;
  QLabel* undecodable_ = nullptr;
  QGroupBox* lyricsSection_ = nullptr;
  QGroupBox* infoSection_ = nullptr;
  QGroupBox* repairsSection_ = nullptr;
  QGroupBox* remarksSection_ = nullptr;
  QFormLayout* infoForm_ = nullptr;
  std::array<QLabel*, 5> infoLines_{};
  QLabel* noInfo_ = nullptr;
  QListWidget* repairs_ = nullptr;
  QListWidget* remarks_ = nullptr;
  QDialogButtonBox* buttons_ = nullptr;
};

}  // namespace cantorelle
