#include "ui/lyrics_commands.h"

#include <QAction>
#include <QMenu>
#include <algorithm>
#include <optional>
#include <utility>

#include "edit/document_change.h"
#include "edit/edits.h"
#include "lyrics/lyrics_flow.h"
#include "lyrics/melody_track.h"
#include "model/text_codec.h"
#include "ui/feature_commands.h"
#include "ui/import_lyrics_dialog.h"
#include "ui/lyrics_shortcuts.h"
#include "ui/main_window.h"
#include "ui/melody_track_menu.h"
#include "ui/message_boxes.h"
#include "ui/page_repaint.h"

namespace cantorelle {
namespace {

// The encoding of the song's texts as the lyrics text's check needs it. Only the window's
// thread asks, one import at a time, so the encoding's name can wait in a static for the plain
// function that the check calls.
std::string& CheckedEncoding() {
  static std::string name;
  return name;
}
bool HoldsInCheckedEncoding(std::string_view character) {
  return EncodeText(character, CheckedEncoding()).Bytes.has_value();
}
FileTextEncoding EncodingOf(const Song& song) {
  if (song.TextEncoding == "windows-1252")
    return Windows1252Text();
  CheckedEncoding() = song.TextEncoding;
  return FileTextEncoding{CheckedEncoding(), &HoldsInCheckedEncoding};
}

// The dialog counted the syllables that did not fit; the message after it says where they went
// and how to place them: Tap Sync takes them after the lyrics from the edit cursor on.
QString WaitingMessage(const MainWindow& window) {
  const auto* tap = window.findChild<QAction*>(QStringLiteral("TapSync"));
  const QString keys =
      tap != nullptr ? tap->shortcut().toString(QKeySequence::NativeText) : QString();
  return (keys.isEmpty() ? LyricsCommands::tr("The syllables that did not fit wait for Lyrics > "
                                              "Tap Sync, which places them as you tap.")
                         : LyricsCommands::tr("The syllables that did not fit wait for Lyrics > "
                                              "Tap Sync (%1), which places them as you tap.")
                               .arg(keys));
}

}  // namespace

LyricsCommands::LyricsCommands(MainWindow& window) : QObject(&window), window_(window) {
  setObjectName(QStringLiteral("LyricsCommands"));
  QMenu* menu = window_.LyricsMenu();

  import_ = menu->addAction(QStringLiteral("&Import Lyrics..."));
  import_->setObjectName(QStringLiteral("ImportLyrics"));
  import_->setShortcut(ImportLyricsShortcut());
  connect(import_, &QAction::triggered, this, &LyricsCommands::ImportLyrics);
  window_.AddWindowCommand(import_);

  melody_ = menu->addMenu(QStringLiteral("&Melody Track"));
  melody_->setObjectName(QStringLiteral("MelodyTrackMenu"));
  melody_->menuAction()->setObjectName(QStringLiteral("MelodyTrack"));
  melody_->setProperty(kListsDataProperty, true);
  // Filled again each time it opens: the tracks' names and counts are those of the song now.
  connect(melody_, &QMenu::aboutToShow, this, &LyricsCommands::FillMelodyMenu);

  menu->addSeparator()->setObjectName(QStringLiteral("LyricsSeparator"));
  insert_ = menu->addAction(QStringLiteral("I&nsert Syllable Here"));
  insert_->setObjectName(QStringLiteral("InsertSyllable"));
  insert_->setShortcut(InsertSyllableShortcut());
  connect(insert_, &QAction::triggered, this, &LyricsCommands::InsertSyllableHere);
  window_.AddWindowCommand(insert_);

  delete_ = menu->addAction(QStringLiteral("&Delete Syllable Here"));
  delete_->setObjectName(QStringLiteral("DeleteSyllable"));
  delete_->setShortcut(DeleteSyllableShortcut());
  connect(delete_, &QAction::triggered, this, &LyricsCommands::DeleteSyllableHere);
  window_.AddWindowCommand(delete_);

  reflow_ = menu->addAction(tr("Re&flow From Here"));
  reflow_->setObjectName(QStringLiteral("ReflowFromHere"));
  reflow_->setShortcut(ReflowFromHereShortcut());
  connect(reflow_, &QAction::triggered, this, &LyricsCommands::ReflowFromHere);
  window_.AddWindowCommand(reflow_);

  // The document goes with the window's members, before this child: the observer is never
  // called once this object is gone, and needs no removal.
  window_.Document().AddObserver([this](const DocumentChange& change) { DocumentChanged(change); });
  FillMelodyMenu();
  UpdateEnabled();
}

void LyricsCommands::UpdateEnabled() {
  const bool open = window_.Document().HasSong();
  import_->setEnabled(open);
  melody_->menuAction()->setEnabled(open);
  insert_->setEnabled(open);
  delete_->setEnabled(open);
  reflow_->setEnabled(open);
}

void LyricsCommands::FillMelodyMenu() {
  SongDocument& document = window_.Document();
  FillMelodyTrackMenu(melody_, document.CurrentSong(), document.MelodyTrack(),
                      [this](int32_t track) {
                        window_.Document().SetMelodyTrack(track);
                        // Highlight Melody shows the new melody at once.
                        if (window_.Aids().HighlightMelody)
                          window_.PageRepaint(RepaintForm::Full);
                      });
}

void LyricsCommands::DocumentChanged(const DocumentChange& change) {
  if (change.Cause == ChangeCause::Open) {
    FillMelodyMenu();
    UpdateEnabled();
  }
}

bool LyricsCommands::ApplyStep(const char* caption, std::vector<LyricChange> changes,
                               std::vector<std::string> waiting) {
  // The syllables that did not fit wait as part of the step: its undo brings back the list
  // before it, also when the flow changed no lyric of the grid.
  const Result<EditEffect> applied =
      window_.Document().Apply(SetLyrics{caption, std::move(changes), std::move(waiting)});
  if (!applied) {
    window_.ShowWarning(applied.Error().Message);
    return false;
  }
  return true;
}

void LyricsCommands::ShowStep(int32_t step) {
  window_.ShowStepOnPage(step);
  const Song& song = window_.Document().CurrentSong();
  window_.SetLyricBoxText(LyricAt(song, song.Lyrics.Current));
}

void LyricsCommands::ImportLyrics() {
  SongDocument& document = window_.Document();
  if (!document.HasSong())
    return;
  const Song& song = document.CurrentSong();
  ImportLyricsInput input;
  input.Song = &song;
  input.MelodyTrack = document.MelodyTrack();
  input.CursorStep = song.Lyrics.Current;
  input.Encoding = EncodingOf(song);
  std::optional<ImportLyricsResult> result = ImportLyricsDialog::Run(&window_, input);
  // The keys go to the window again (Ctrl+Z right after the import), also where no window
  // manager hands the activation back to the dialog's parent.
  window_.activateWindow();
  if (!result)
    return;
  const int32_t start = result->Flow.StartStep;
  SetLyrics edit = result->Edit();
  if (!ApplyStep(edit.Caption.c_str(), std::move(edit.Changes), result->Flow.Waiting))
    return;
  // The cursor goes to the start step, which the page then shows with the placed lyrics.
  document.SetEditCursor(start);
  ShowStep(start);
  if (!result->Flow.Waiting.empty()) {
    ShowMessage(&window_, WaitingMessage(window_), QString::fromLatin1(kAppTitle),
                QMessageBox::Information);
  }
}

void LyricsCommands::InsertSyllableHere() {
  SongDocument& document = window_.Document();
  if (!document.HasSong())
    return;
  const Song& song = document.CurrentSong();
  const int32_t cursor = song.Lyrics.Current;
  const std::string text = window_.LyricBoxText();
  const EncodedBytes encoded = EncodeText(text, song.TextEncoding, &song.KeptTexts);
  if (!encoded.Bytes) {
    window_.ShowWarning("The syllable cannot be stored: the character " + encoded.Unstorable +
                        " has no place in the song's text encoding, " + song.TextEncoding + ".");
    return;
  }
  LyricsReflow reflow =
      InsertSyllable(song.Lyrics, MelodySteps(song, document.MelodyTrack()), cursor, text);
  if (reflow.Changes.Empty())
    return;
  std::vector<std::string> waiting = document.WaitingSyllables();
  if (reflow.PushedOut)
    waiting.insert(waiting.begin(), std::move(*reflow.PushedOut));
  if (!ApplyStep(kInsertSyllableCaption, std::move(reflow.Changes.Changes), std::move(waiting)))
    return;
  ShowStep(cursor);
}

void LyricsCommands::DeleteSyllableHere() {
  SongDocument& document = window_.Document();
  if (!document.HasSong())
    return;
  const Song& song = document.CurrentSong();
  const int32_t cursor = song.Lyrics.Current;
  LyricsReflow reflow =
      DeleteSyllable(song.Lyrics, MelodySteps(song, document.MelodyTrack()), cursor);
  if (reflow.Changes.Empty())
    return;
  if (!ApplyStep(kDeleteSyllableCaption, std::move(reflow.Changes.Changes),
                 document.WaitingSyllables()))
    return;
  ShowStep(cursor);
}

void LyricsCommands::ReflowFromHere() {
  SongDocument& document = window_.Document();
  if (!document.HasSong())
    return;
  const Song& song = document.CurrentSong();
  const int32_t cursor = song.Lyrics.Current;
  const LyricsText text = TextOfLyrics(song.Lyrics, cursor, document.WaitingSyllables());
  if (text.Items.empty())
    return;
  const LyricsFlow flow = FlowLyrics(song.Lyrics, MelodyNotes(song, document.MelodyTrack()),
                                     song.Division, cursor, text, FlowRule::Aligned);
  if (flow.Changes.Empty() && flow.Waiting == document.WaitingSyllables())
    return;
  if (!ApplyStep(kReflowCaption, flow.Changes.Changes, flow.Waiting))
    return;
  ShowStep(cursor);
}

}  // namespace cantorelle
