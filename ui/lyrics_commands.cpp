#include "ui/lyrics_commands.h"

#include <QAction>
#include <QMenu>
#include <algorithm>
#include <optional>
#include <utility>

#include "edit/document_change.h"
#include "edit/edits.h"
#include "edit/song_document.h"
#include "lyrics/lyrics_flow.h"
#include "lyrics/melody_track.h"
#include "model/singers.h"
#include "model/text_codec.h"
#include "ui/feature_commands.h"
#include "ui/import_lyrics_dialog.h"
#include "ui/lyrics_shortcuts.h"
#include "ui/lyrics_window_view.h"
#include "ui/main_window.h"
#include "ui/melody_track_menu.h"
#include "ui/page_repaint.h"
#include "ui/singer_menu.h"
#include "ui/singers_dialog.h"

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
QString WaitingMessage(const LyricsView& view) {
  const QString keys = view.CommandKeys(QStringLiteral("TapSync"));
  return (keys.isEmpty() ? LyricsCommands::tr("The syllables that did not fit wait for Lyrics > "
                                              "Tap Sync, which places them as you tap.")
                         : LyricsCommands::tr("The syllables that did not fit wait for Lyrics > "
                                              "Tap Sync (%1), which places them as you tap.")
                               .arg(keys));
}

}  // namespace

LyricsCommands::LyricsCommands(MainWindow& window)
    : QObject(&window),
      ownView_(std::make_unique<LyricsWindowView>(window)),
      document_(window.Document()),
      view_(*ownView_) {
  Build();
}

LyricsCommands::LyricsCommands(SongDocument& document, LyricsView& view, QObject* parent)
    : QObject(parent), document_(document), view_(view) {
  Build();
}

LyricsCommands::~LyricsCommands() {
  if (!ownView_)
    document_.RemoveObserver(observer_);
}

QString LyricsCommands::LyricBoxTitle(const Song& song, int32_t singer) {
  if (SingerCount(song) < 2)
    return {};
  return tr("Lyric \u2014 %1").arg(SingerLabel(song, std::clamp(singer, 0, SingerCount(song) - 1)));
}

void LyricsCommands::Build() {
  setObjectName(QStringLiteral("LyricsCommands"));
  QMenu* menu = view_.LyricsMenu();

  import_ = menu->addAction(QStringLiteral("&Import Lyrics..."));
  import_->setObjectName(QStringLiteral("ImportLyrics"));
  import_->setShortcut(ImportLyricsShortcut());
  connect(import_, &QAction::triggered, this, &LyricsCommands::ImportLyrics);
  view_.AddCommandKeys(import_);

  melody_ = menu->addMenu(QStringLiteral("&Melody Track"));
  melody_->setObjectName(QStringLiteral("MelodyTrackMenu"));
  melody_->menuAction()->setObjectName(QStringLiteral("MelodyTrack"));
  melody_->setProperty(kListsDataProperty, true);
  // Filled again each time it opens: the tracks' names and counts are those of the song now.
  connect(melody_, &QMenu::aboutToShow, this, &LyricsCommands::FillMelodyMenu);

  singers_ = menu->addAction(tr("Sin&gers..."));
  singers_->setObjectName(QStringLiteral("Singers"));
  connect(singers_, &QAction::triggered, this, &LyricsCommands::EditSingers);
  singerMenu_ = new SingerMenu(*menu, [this](int32_t singer) { ChooseSinger(singer); });
  for (QAction* entry : singerMenu_->Entries())
    view_.AddCommandKeys(entry);

  menu->addSeparator()->setObjectName(QStringLiteral("LyricsSeparator"));
  insert_ = menu->addAction(QStringLiteral("I&nsert Syllable Here"));
  insert_->setObjectName(QStringLiteral("InsertSyllable"));
  insert_->setShortcut(InsertSyllableShortcut());
  connect(insert_, &QAction::triggered, this, &LyricsCommands::InsertSyllableHere);
  view_.AddCommandKeys(insert_);

  delete_ = menu->addAction(QStringLiteral("&Delete Syllable Here"));
  delete_->setObjectName(QStringLiteral("DeleteSyllable"));
  delete_->setShortcut(DeleteSyllableShortcut());
  connect(delete_, &QAction::triggered, this, &LyricsCommands::DeleteSyllableHere);
  view_.AddCommandKeys(delete_);

  reflow_ = menu->addAction(tr("Re&flow From Here"));
  reflow_->setObjectName(QStringLiteral("ReflowFromHere"));
  reflow_->setShortcut(ReflowFromHereShortcut());
  connect(reflow_, &QAction::triggered, this, &LyricsCommands::ReflowFromHere);
  view_.AddCommandKeys(reflow_);

  observer_ =
      document_.AddObserver([this](const DocumentChange& change) { DocumentChanged(change); });
  FillMelodyMenu();
  singerMenu_->Fill(document_.CurrentSong(), Singer());
  UpdateEnabled();
}

int32_t LyricsCommands::Singer() const {
  return std::clamp(view_.CurrentSinger(), 0, SingerCount(document_.CurrentSong()) - 1);
}

void LyricsCommands::UpdateEnabled() {
  const bool open = document_.HasSong();
  import_->setEnabled(open);
  melody_->menuAction()->setEnabled(open);
  singers_->setEnabled(open);
  singerMenu_->Menu()->menuAction()->setEnabled(open);
  insert_->setEnabled(open);
  delete_->setEnabled(open);
  reflow_->setEnabled(open);
}

void LyricsCommands::FillMelodyMenu() {
  FillMelodyTrackMenu(melody_, document_.CurrentSong(), document_.MelodyTrack(),
                      [this](int32_t track) {
                        document_.SetMelodyTrack(track);
                        // Highlight Melody shows the new melody at once.
                        view_.RepaintPage();
                      });
}

void LyricsCommands::DocumentChanged(const DocumentChange& change) {
  if (change.Cause == ChangeCause::Open) {
    view_.SetCurrentSinger(0);
    FillMelodyMenu();
    UpdateEnabled();
    ShowSingers();
    return;
  }
  // An undo or redo of another singer's lyrics makes that singer current, so that the lyric
  // box and the black row show what changed.
  if ((change.Cause == ChangeCause::Undo || change.Cause == ChangeCause::Redo) &&
      change.LyricsChanged && !change.SingersChanged && change.Singer != view_.CurrentSinger() &&
      change.Singer < SingerCount(document_.CurrentSong())) {
    view_.SetCurrentSinger(change.Singer);
    ShowSingers();
  }
  if (change.SingersChanged) {
    view_.SetCurrentSinger(Singer());
    ShowSingers();
    view_.RepaintPage();
  }
}

void LyricsCommands::ShowSingers() {
  const Song& song = document_.CurrentSong();
  singerMenu_->Fill(song, Singer());
  view_.SetLyricBoxTitle(LyricBoxTitle(song, Singer()));
}

void LyricsCommands::ChooseSinger(int32_t singer) {
  if (singer < 0 || singer >= SingerCount(document_.CurrentSong()))
    return;
  view_.SetCurrentSinger(singer);
  ShowSingers();
  const Song& song = document_.CurrentSong();
  view_.SetLyricBoxText(LyricAt(song, singer, song.Lyrics.Current));
  view_.RepaintPage();
}

void LyricsCommands::EditSingers() {
  if (!document_.HasSong())
    return;
  const Song& song = document_.CurrentSong();
  SingersDialog dialog(song, document_.MelodyTracks(), view_.DialogParent());
  if (dialog.exec() != QDialog::Accepted)
    return;
  // The melody choice is the document's, as Melody Track's, and no step of Undo; the singers
  // are one step. The current singer stays the one it was, wherever that singer now stands.
  const SetSingers edit = dialog.Edit();
  const int32_t track = dialog.FirstMelodyTrack();
  const int32_t was = Singer();
  const auto kept = std::find(edit.Lanes.begin(), edit.Lanes.end(), was);
  if (track > 0 && track != document_.MelodyTrack())
    document_.SetMelodyTrack(track);
  view_.SetCurrentSinger(kept != edit.Lanes.end()
                             ? static_cast<int32_t>(kept - edit.Lanes.begin())
                             : std::min(was, static_cast<int32_t>(edit.Parts.size()) - 1));
  const Result<EditEffect> applied = document_.Apply(edit);
  if (!applied) {
    view_.SetCurrentSinger(was);
    view_.ShowWarning(applied.Error().Message);
    return;
  }
  ShowSingers();
  view_.SetLyricBoxText(LyricAt(document_.CurrentSong(), Singer(), song.Lyrics.Current));
  view_.RepaintPage();
}

bool LyricsCommands::ApplyStep(const char* caption, std::vector<LyricChange> changes,
                               std::vector<std::string> waiting) {
  // The syllables that did not fit wait as part of the step: its undo brings back the list
  // before it, also when the flow changed no lyric of the grid.
  const Result<EditEffect> applied =
      document_.Apply(SetLyrics{caption, std::move(changes), std::move(waiting), Singer()});
  if (!applied) {
    view_.ShowWarning(applied.Error().Message);
    return false;
  }
  return true;
}

void LyricsCommands::ShowStep(int32_t step) {
  view_.ShowStepOnPage(step);
  const Song& song = document_.CurrentSong();
  view_.SetLyricBoxText(LyricAt(song, Singer(), song.Lyrics.Current));
}

void LyricsCommands::ImportLyrics() {
  if (!document_.HasSong())
    return;
  const Song& song = document_.CurrentSong();
  ImportLyricsInput input;
  input.Song = &song;
  input.Singer = Singer();
  input.MelodyTrack = document_.MelodyTrackOf(Singer());
  input.CursorStep = song.Lyrics.Current;
  input.Encoding = EncodingOf(song);
  QWidget* parent = view_.DialogParent();
  std::optional<ImportLyricsResult> result = ImportLyricsDialog::Run(parent, input);
  // The keys go to the window again (Ctrl+Z right after the import), also where no window
  // manager hands the activation back to the dialog's parent.
  parent->activateWindow();
  if (!result)
    return;
  const int32_t start = result->Flow.StartStep;
  SetLyrics edit = result->Edit();
  if (!ApplyStep(edit.Caption.c_str(), std::move(edit.Changes), result->Flow.Waiting))
    return;
  // The cursor goes to the start step, which the page then shows with the placed lyrics.
  document_.SetEditCursor(start);
  ShowStep(start);
  if (!result->Flow.Waiting.empty())
    view_.ShowInformation(WaitingMessage(view_));
}

void LyricsCommands::InsertSyllableHere() {
  if (!document_.HasSong())
    return;
  const Song& song = document_.CurrentSong();
  const int32_t cursor = song.Lyrics.Current;
  const std::string text = view_.LyricBoxText();
  const EncodedBytes encoded = EncodeText(text, song.TextEncoding, &song.KeptTexts);
  if (!encoded.Bytes) {
    view_.ShowWarning("The syllable cannot be stored: the character " + encoded.Unstorable +
                      " has no place in the song's text encoding, " + song.TextEncoding + ".");
    return;
  }
  LyricsReflow reflow = InsertSyllable(
      LaneOf(song, Singer()), MelodySteps(song, document_.MelodyTrackOf(Singer())), cursor, text);
  if (reflow.Changes.Empty())
    return;
  std::vector<std::string> waiting = document_.WaitingSyllables(Singer());
  if (reflow.PushedOut)
    waiting.insert(waiting.begin(), std::move(*reflow.PushedOut));
  if (!ApplyStep(kInsertSyllableCaption, std::move(reflow.Changes.Changes), std::move(waiting)))
    return;
  ShowStep(cursor);
}

void LyricsCommands::DeleteSyllableHere() {
  if (!document_.HasSong())
    return;
  const Song& song = document_.CurrentSong();
  const int32_t cursor = song.Lyrics.Current;
  LyricsReflow reflow = DeleteSyllable(
      LaneOf(song, Singer()), MelodySteps(song, document_.MelodyTrackOf(Singer())), cursor);
  if (reflow.Changes.Empty())
    return;
  if (!ApplyStep(kDeleteSyllableCaption, std::move(reflow.Changes.Changes),
                 document_.WaitingSyllables(Singer())))
    return;
  ShowStep(cursor);
}

void LyricsCommands::ReflowFromHere() {
  if (!document_.HasSong())
    return;
  const Song& song = document_.CurrentSong();
  const int32_t cursor = song.Lyrics.Current;
  const LyricGrid& lane = LaneOf(song, Singer());
  const LyricsText text = TextOfLyrics(lane, cursor, document_.WaitingSyllables(Singer()));
  if (text.Items.empty())
    return;
  const LyricsFlow flow = FlowLyrics(lane, MelodyNotes(song, document_.MelodyTrackOf(Singer())),
                                     song.Division, cursor, text, FlowRule::Aligned);
  if (flow.Changes.Empty() && flow.Waiting == document_.WaitingSyllables(Singer()))
    return;
  if (!ApplyStep(kReflowCaption, flow.Changes.Changes, flow.Waiting))
    return;
  ShowStep(cursor);
}

}  // namespace cantorelle
