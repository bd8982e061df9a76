#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lyrics/lyric_changes.h"

class QAction;
class QMenu;

namespace cantorelle {

class LyricsView;
class MainWindow;
class SingerMenu;
class SongDocument;
struct DocumentChange;
struct Song;

// The lyrics area of the window: the Lyrics menu's Import Lyrics..., Melody Track, Singers...,
// Singer, Insert Syllable Here, Delete Syllable Here and Reflow From Here, and the title of the
// lyric box. It reaches the song through the document and the window through a LyricsView only.
// An import and each reflow are one edit of the document, one step of Edit > Undo, on the
// current singer's lane with that singer's melody; the syllables that found no note wait in the
// document, and an undo of the step brings back the ones that waited before it. The current
// singer is the first again when a song opens.
class LyricsCommands : public QObject {
  Q_OBJECT

 public:
  // The area in the main window, through its LyricsWindowView; a child of the window.
  explicit LyricsCommands(MainWindow& window);
  // The area over any view; the view outlives it, and so does the document.
  LyricsCommands(SongDocument& document, LyricsView& view, QObject* parent);
  ~LyricsCommands() override;

  // The captions of the reflow edits, as the Edit menu shows them behind "Undo ".
  static constexpr const char* kInsertSyllableCaption = "Insert Syllable";
  static constexpr const char* kDeleteSyllableCaption = "Delete Syllable";
  static constexpr const char* kReflowCaption = "Reflow From Here";

  // "Lyric — Ann" over the lyric box while the song has two or more singers; empty with one.
  static QString LyricBoxTitle(const Song& song, int32_t singer);

 private:
  void Build();
  void ImportLyrics();
  void InsertSyllableHere();
  void DeleteSyllableHere();
  void ReflowFromHere();
  void EditSingers();
  void ChooseSinger(int32_t singer);
  void FillMelodyMenu();
  void UpdateEnabled();
  void DocumentChanged(const DocumentChange& change);
  // After the singers changed or another became current: the menu, the box's title and lyric.
  void ShowSingers();
  // The current singer, within the song's singers.
  int32_t Singer() const;
  // Applies a set of lyric changes as one step under the caption; `waiting` becomes the
  // document's waiting syllables with the step, and goes back to what they were with its undo.
  bool ApplyStep(const char* caption, std::vector<LyricChange> changes,
                 std::vector<std::string> waiting);
  // The page after a step: from `step` on when it is off the page, the lyric box with the edit
  // cursor's lyric.
  void ShowStep(int32_t step);

  std::unique_ptr<LyricsView> ownView_;  // the main window's, when made for it
  SongDocument& document_;
  // The document's observer, taken off when the area goes, unless the area is the main
  // window's: its document goes with the window's members, before the window's children.
  uint64_t observer_ = 0;
  LyricsView& view_;
  QAction* import_ = nullptr;
  QMenu* melody_ = nullptr;
  QAction* singers_ = nullptr;
  SingerMenu* singerMenu_ = nullptr;
  QAction* insert_ = nullptr;
  QAction* delete_ = nullptr;
  QAction* reflow_ = nullptr;
};

}  // namespace cantorelle
