#pragma once

// The Import Lyrics dialog: the words of a song pasted or opened from a text file, split into
// syllables where the user wants help, and flowed onto the melody's note starts from a start
// step on. The dialog only computes the flow; the caller applies it to the document as one edit.

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "edit/edits.h"
#include "lyrics/hyphenation.h"
#include "lyrics/language_guess.h"
#include "lyrics/lyrics_flow.h"
#include "lyrics/lyrics_text.h"
#include "lyrics/melody_track.h"
#include "model/song.h"

namespace cantorelle {

// The caption of the edit that applies an import, as the Edit menu shows it.
inline constexpr const char* kImportLyricsCaption = "Import Lyrics";

// What the dialog starts from.
struct ImportLyricsInput {
  const cantorelle::Song* Song = nullptr;  // the open song, read only (none: an empty song)
  int32_t MelodyTrack = 0;  // the song's melody choice, one-based (0: none, the first track)
  int32_t CursorStep = 0;   // the edit cursor: the start step offered
  int32_t Singer = 0;       // whose lane (zero-based) the lyrics flow onto
  FileTextEncoding Encoding = Windows1252Text();  // the text the lyrics are stored in
  std::string HyphenationFolder = std::string(kHyphenationFolder);
  std::string LanguageModels = std::string(kLanguageModelsList);  // libexttextcat's fpdb.conf
  std::string LanguageModelsFolder = std::string(kLanguageModelsFolder);
};

// What the caller gets when the user accepts.
struct ImportLyricsResult {
  LyricsFlow Flow;  // the changes (one edit) and the syllables that wait for a note
  int32_t Track = 0;
  int32_t Singer = 0;  // the lane the flow is of

  // The one edit that applies the flow.
  SetLyrics Edit() const {
    return SetLyrics{kImportLyricsCaption, Flow.Changes.Changes, std::nullopt, Singer};
  }
};

class ImportLyricsDialog : public QDialog {
  Q_OBJECT

 public:
  ImportLyricsDialog(const ImportLyricsInput& input, QWidget* parent = nullptr);

  // Accepting also remembers the words the user split by hand in the language chosen.
  void accept() override;

  // Shows the dialog modally; the flow when the user accepts, nullopt when cancelled.
  static std::optional<ImportLyricsResult> Run(QWidget* parent, const ImportLyricsInput& input);

  // The flow of the text as it stands; nullopt while the text has an error or no syllable.
  std::optional<ImportLyricsResult> Result() const;

  // Puts the text of a UTF-8 file (with or without a byte order mark) into the text box, as the
  // Open... button does after its file dialog. A file that cannot be read, or is not UTF-8
  // text, leaves the box as it was and shows a message naming the file and the reason.
  bool OpenFile(const QString& path);

  // The widgets, by role, for tests and for the window's layout of focus.
  QPlainTextEdit* TextBox() const { return text_; }
  QPushButton* OpenButton() const { return open_; }
  QComboBox* TrackBox() const { return track_; }
  QSpinBox* StartBox() const { return start_; }
  QComboBox* LanguageBox() const { return language_; }
  QPushButton* SplitButton() const { return split_; }
  QCheckBox* StrictBox() const { return strict_; }
  QLabel* SummaryLabel() const { return summary_; }
  QPushButton* OkButton() const;

 private:
  void Build();
  void FillTracks();
  void FillLanguages();
  void ChooseFile();
  void SplitSyllables();
  void GuessLanguage();
  void ChooseLanguage();
  void RememberSplits();
  void Update();
  int32_t ChosenTrack() const;
  const std::vector<MelodyNote>& NotesOf(int32_t track) const;
  QString GuessNote(int32_t track) const;
  const Hyphenator* HyphenatorFor(const std::string& language);

  ImportLyricsInput input_;
  QPlainTextEdit* text_ = nullptr;
  QPushButton* open_ = nullptr;
  QComboBox* track_ = nullptr;
  QSpinBox* start_ = nullptr;
  QComboBox* language_ = nullptr;
  QPushButton* split_ = nullptr;
  QCheckBox* strict_ = nullptr;
  QLabel* summary_ = nullptr;
  QDialogButtonBox* buttons_ = nullptr;
  std::optional<ImportLyricsResult> result_;
  mutable std::map<int32_t, std::vector<MelodyNote>> notes_;  // MelodyNotes by track
  MelodyPick pick_;                                           // the program's melody pick
  std::map<std::string, Hyphenator> hyphenators_;             // loaded on first use
  std::optional<LanguageGuesser> guesser_;                    // loaded on first use
  bool guesserLoaded_ = false;
  bool languageChosen_ = false;  // the user chose the language in this dialog
  QString guessedText_;          // the text the language was last guessed from
  QString lastFolder_;
};

}  // namespace cantorelle
