#pragma once

#include <QObject>
#include <cstdint>
#include <string>
#include <vector>

#include "lyrics/lyric_changes.h"

class QAction;
class QMenu;

namespace cantorelle {

class MainWindow;
struct DocumentChange;

// The Lyrics menu's Import Lyrics..., Melody Track, Insert Syllable Here, Delete Syllable
// Here and Reflow From Here. An import and each reflow are one edit of the document, one step of
// Edit > Undo; the syllables that found no note wait in the document, and an undo of the step
// brings back the ones that waited before it.
class LyricsCommands : public QObject {
  Q_OBJECT

 public:
  explicit LyricsCommands(MainWindow& window);

  // The captions of the reflow edits, as the Edit menu shows them behind "Undo ".
  static constexpr const char* kInsertSyllableCaption = "Insert Syllable";
  static constexpr const char* kDeleteSyllableCaption = "Delete Syllable";
  static constexpr const char* kReflowCaption = "Reflow From Here";

 private:
  void ImportLyrics();
  void InsertSyllableHere();
  void DeleteSyllableHere();
  void ReflowFromHere();
  void FillMelodyMenu();
  void UpdateEnabled();
  void DocumentChanged(const DocumentChange& change);
  // Applies a set of lyric changes as one step under the caption; `waiting` becomes the
  // document's waiting syllables with the step, and goes back to what they were with its undo.
  bool ApplyStep(const char* caption, std::vector<LyricChange> changes,
                 std::vector<std::string> waiting);
  // The page after a step: from `step` on when it is off the page, the lyric box with the edit
  // cursor's lyric.
  void ShowStep(int32_t step);

  MainWindow& window_;
  QAction* import_ = nullptr;
  QMenu* melody_ = nullptr;
  QAction* insert_ = nullptr;
  QAction* delete_ = nullptr;
  QAction* reflow_ = nullptr;
};

}  // namespace cantorelle
