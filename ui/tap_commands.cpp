#include "ui/tap_commands.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "lyrics/melody_track.h"
#include "lyrics/tap_time.h"
#include "model/singers.h"
#include "score/drawing_passes.h"
#include "score/score_layout.h"
#include "ui/command_places.h"
#include "ui/editor_view.h"
#include "ui/page_repaint.h"

namespace cantorelle {
namespace {

// The speed choice sits in the gap between Clear Lyric (ending at 4815 twips) and the transport
// (from 6000); the Tap button covers Add Lyric and Clear Lyric, which cannot be used while
// tapping.
const QRect kSpeedBoxTwips(4890, 4680, 1035, 495);
const QRect kTapButtonTwips(2400, 4680, 2415, 495);

QString SpeedCaption(int32_t percent) {
  return QString::number(percent) + QStringLiteral(" %");
}

bool IsInputEvent(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
      return true;
    default:
      return false;
  }
}

bool IsMouseEvent(QEvent::Type type) {
  return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
         type == QEvent::MouseButtonDblClick || type == QEvent::Wheel ||
         type == QEvent::ContextMenu;
}

}  // namespace

TapCommands::TapCommands(TapHost& host, CommandPlaces& places)
    : QObject(&places.Window()),
      host_(host),
      places_(places),
      view_(host.View()),
      window_(places.Window()) {
  setObjectName(QStringLiteral("TapCommands"));

  speedBox_ = new QComboBox(&places_.ControlArea());
  speedBox_->setObjectName(QStringLiteral("SpeedBox"));
  speedBox_->setToolTip(QStringLiteral("Play speed"));
  for (int32_t percent : kPlaySpeeds)
    speedBox_->addItem(SpeedCaption(percent), percent);
  const auto* at = std::find(kPlaySpeeds.begin(), kPlaySpeeds.end(), view_.Device().Speed());
  speedBox_->setCurrentIndex(at == kPlaySpeeds.end() ? 0
                                                     : static_cast<int>(at - kPlaySpeeds.begin()));
  places_.PlaceInTwips(speedBox_, kSpeedBoxTwips);
  connect(speedBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index >= 0)
      view_.Device().SetSpeed(speedBox_->itemData(index).toInt());
  });

  tapButton_ = new QPushButton(QStringLiteral("Tap (Space)"), &places_.ControlArea());
  tapButton_->setObjectName(QStringLiteral("TapButton"));
  tapButton_->setFocusPolicy(Qt::NoFocus);
  places_.PlaceInTwips(tapButton_, kTapButtonTwips);
  tapButton_->hide();
  // The press is the tap: the step sounding when the button goes down, not when it comes up.
  connect(tapButton_, &QPushButton::pressed, this, [this] { Tap(); });

  QMenu* menu = &places_.LyricsMenu();
  if (!menu->isEmpty())
    menu->addSeparator();
  connect(AddCommand("TapSync", QStringLiteral("&Tap Sync"), QKeySequence(Qt::CTRL | Qt::Key_J)),
          &QAction::triggered, this, [this] { StartTapping(); });
  menu->addSeparator();
  struct NudgeCommand {
    const char* name;
    const char* caption;
    QKeyCombination keys;
    bool following;
    NudgeDirection direction;
  };
  const NudgeCommand nudges[] = {
      {"NudgeEarlier", "Move Lyric &Earlier", Qt::ALT | Qt::Key_Left, false,
       NudgeDirection::Earlier},
      {"NudgeLater", "Move Lyric &Later", Qt::ALT | Qt::Key_Right, false, NudgeDirection::Later},
      {"NudgeAllEarlier", "Move Lyrics From &Here Earlier", Qt::ALT | Qt::SHIFT | Qt::Key_Left,
       true, NudgeDirection::Earlier},
      {"NudgeAllLater", "Move Lyrics From He&re Later", Qt::ALT | Qt::SHIFT | Qt::Key_Right, true,
       NudgeDirection::Later},
  };
  for (const NudgeCommand& nudge : nudges) {
    QAction* action =
        AddCommand(nudge.name, QString::fromLatin1(nudge.caption), QKeySequence(nudge.keys));
    connect(action, &QAction::triggered, this,
            [this, nudge] { Nudge(nudge.following, nudge.direction); });
  }

  host_.AddStatusWatcher([this] { FollowDevice(); });
}

TapCommands::~TapCommands() {
  if (session_)
    qApp->removeEventFilter(this);
}

QAction* TapCommands::AddCommand(const char* name, const QString& caption,
                                 const QKeySequence& shortcut) {
  QAction* action = places_.LyricsMenu().addAction(caption);
  action->setObjectName(QString::fromLatin1(name));
  action->setShortcut(shortcut);
  places_.AddWindowCommand(action);
  return action;
}

// ---- the session

void TapCommands::StartTapping() {
  if (session_)
    return;
  SongDocument& document = view_.Document();
  Sequencer& device = view_.Device();
  const Song& song = document.CurrentSong();
  if (!device.CanPlay() || song.Lyrics.Text.empty())
    return;
  const auto last = static_cast<int32_t>(song.Lyrics.Text.size()) - 1;
  const int32_t cursor = std::clamp(song.Lyrics.Current, 0, last);
  const int32_t singer = view_.CurrentSinger();
  const int32_t melody = document.MelodyTrackOf(singer);
  const std::vector<int32_t> melodySteps =
      melody > 0 ? MelodySteps(song, melody) : std::vector<int32_t>();
  auto session = std::make_unique<TapSession>(LaneOf(song, singer), cursor, melodySteps,
                                              document.WaitingSyllables(singer));
  if (session->SyllableCount() == 0) {
    view_.ShowWarning(
        "There is nothing to tap: no lyric lies at or after the edit cursor, and no syllable is "
        "waiting to be placed.");
    return;
  }
  if (device.State() != SequencerMode::Stopped) {
    host_.Reactions().UpdatesOff();
    device.Run(SequencerCommand::Stop);
  }
  session_ = std::move(session);
  tappedSinger_ = singer;
  document.SetEditCursor(cursor);
  HideGridLyrics();

  playFrom_ = std::max(0, cursor - kTapLeadInSteps);
  if (view_.FirstVisibleStep() != playFrom_)
    view_.SetFirstVisibleStep(playFrom_);  // its repaint shows the page without those lyrics
  else
    view_.PageRepaint(RepaintForm::Full);
  device.SetFrom(playFrom_);
  device.SetTo(device.Length());
  view_.SetLyricBoxText(session_->NextSyllable());
  tapButton_->show();
  tapButton_->raise();
  qApp->installEventFilter(this);
  host_.Reactions().UpdatesOn();
  device.Run(SequencerCommand::Play);
}

// The step is read first: it is the one sounding when the key arrived.
void TapCommands::Tap() {
  if (!session_)
    return;
  Sequencer& device = view_.Device();
  const int32_t heard = std::clamp(device.Position(), 0, std::max(device.Length(), 0));
  const TapResult result = session_->Tap(heard);
  if (result.Outcome != TapOutcome::Placed)
    return;
  const std::string& text = session_->Taps().back().Text;
  TappedLane().Text[static_cast<size_t>(result.Step)] = text;
  PrintLyricOnPage(result.Step, text, ColumnColour(result.Step, heard));
  view_.SetLyricBoxText(session_->NextSyllable());
  host_.ScorePicture().update();
}

void TapCommands::TakeBackTap() {
  if (!session_ || session_->TapCount() == 0)
    return;
  const LyricChange taken = session_->Taps().back();
  session_->Backspace();
  std::vector<std::string>& lane = TappedLane().Text;
  lane[static_cast<size_t>(taken.Step)].clear();
  Sequencer& device = view_.Device();
  const int32_t heard = std::clamp(device.Position(), 0, std::max(device.Length(), 0));
  // Erased as Clear Lyric erases, by printing it again in the background colour; the lyrics
  // beside it, which it may have overlapped, are printed again.
  PrintLyricOnPage(taken.Step, taken.Text, kBrightWhite);
  const int32_t first = view_.FirstVisibleStep();
  for (int32_t s = first; s < first + host_.PageSteps(); ++s) {
    if (s < static_cast<int32_t>(lane.size()) && !lane[size_t(s)].empty())
      PrintLyricOnPage(s, lane[size_t(s)], ColumnColour(s, heard));
  }
  view_.SetLyricBoxText(session_->NextSyllable());
  host_.ScorePicture().update();
}

void TapCommands::StopTapping() {
  if (!session_)
    return;
  if (view_.Device().State() != SequencerMode::Stopped) {
    // As the transport's stop button: following ends, the device stops, the view is restored
    // (whose status watchers end the session).
    host_.Reactions().UpdatesOff();
    view_.Device().Run(SequencerCommand::Stop);
    host_.Reactions().Restore();
  }
  EndSession();
}

void TapCommands::FollowDevice() {
  if (!session_ || ending_)
    return;
  if (view_.Device().State() == SequencerMode::Stopped) {
    EndSession();
    return;
  }
  // The status update showed the lyric being sung; the box shows the next one to tap instead.
  const std::string_view next = session_->NextSyllable();
  if (view_.LyricBoxText() != next)
    view_.SetLyricBoxText(next);
}

void TapCommands::EndSession() {
  if (!session_ || ending_)
    return;
  ending_ = true;
  qApp->removeEventFilter(this);
  tapButton_->hide();
  const TapSessionEnd end = session_->Finish();
  RestoreGridLyrics();
  session_.reset();

  // The syllables left waiting go with the session's step: its Undo brings back the ones it
  // began with. A session that changes no lyric is no edit, and leaves them waiting as they were.
  SongDocument& document = view_.Document();
  if (!end.Changes.Empty())
    document.Apply(SetLyrics{kTapSyncCaption, end.Changes.Changes, end.Waiting, tappedSinger_});
  const Song& song = document.CurrentSong();
  view_.SetLyricBoxText(LyricAt(song, view_.CurrentSinger(), song.Lyrics.Current));
  view_.PageRepaint(RepaintForm::Full);
  ending_ = false;
}

// While tapping, the score shows the session's lyrics: before the start step the grid's own,
// from it on only the taps (TapSession::LyricAt). They are written into the song that the
// drawing passes read, so that every repaint of the page (a page turn, the window shown again)
// shows them; the grid's own lyrics are put back, exactly, before the session's one edit is
// applied, so the document's history never sees the taps one by one. Nothing else changes the
// song meanwhile: the session holds the window's keys and clicks.
void TapCommands::HideGridLyrics() {
  std::vector<std::string>& text = TappedLane().Text;
  hiddenLyrics_.clear();
  for (auto s = static_cast<size_t>(session_->StartStep()); s < text.size(); ++s) {
    if (!text[s].empty())
      hiddenLyrics_.emplace_back(static_cast<int32_t>(s), std::exchange(text[s], std::string()));
  }
}

void TapCommands::RestoreGridLyrics() {
  std::vector<std::string>& text = TappedLane().Text;
  // The taps taken back are cleared already.
  for (const LyricChange& tap : session_->Taps())
    text[static_cast<size_t>(tap.Step)].clear();
  for (auto& [step, lyric] : hiddenLyrics_)
    text[static_cast<size_t>(step)] = std::move(lyric);
  hiddenLyrics_.clear();
}

LyricGrid& TapCommands::TappedLane() {
  return LaneOf(view_.Document().SongForDrawing(), tappedSinger_);
}

int TapCommands::ColumnColour(int32_t step, int32_t heard) const {
  // Following paints the columns green from the page's first (or the play's first) to the step
  // being heard.
  const int32_t greenFrom = std::max(view_.FirstVisibleStep(), playFrom_);
  return step >= greenFrom && step <= heard ? kLightGreen : kBlack;
}

void TapCommands::PrintLyricOnPage(int32_t step, const std::string& text, int color) {
  const int32_t first = view_.FirstVisibleStep();
  if (step < first || step >= first + host_.PageSteps() || step > view_.Device().Length())
    return;
  Surface& picture = view_.Picture();
  picture.SetForeColor(color);
  // On the page's lyric row, which lies lower under low notes with the lyric row below them.
  PrintLyricText(picture, ColumnX(step, first), text, PageLyricRowY(view_.Score(), first));
  picture.SetForeColor(kBlack);
}

bool TapCommands::TakesClicksWhileTapping(const QWidget* widget) const {
  for (const QWidget* open :
       {&host_.Transport(), static_cast<QWidget*>(speedBox_), static_cast<QWidget*>(tapButton_)}) {
    if (widget == open || open->isAncestorOf(widget))
      return true;
  }
  return false;
}

bool TapCommands::eventFilter(QObject* watched, QEvent* event) {
  if (!session_)
    return QObject::eventFilter(watched, event);
  // Closing the window ends the session first, so that the question about unsaved changes is
  // asked of the song with the session's edit.
  if (watched == &window_ && event->type() == QEvent::Close) {
    EndSession();
    return QObject::eventFilter(watched, event);
  }
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr || widget->window() != &window_ || !IsInputEvent(event->type()))
    return QObject::eventFilter(watched, event);
  if (IsMouseEvent(event->type())) {
    if (!TakesClicksWhileTapping(widget))
      return true;
    // The transport's back button stops the song without a status update: the session ends
    // once the click has run.
    if (event->type() == QEvent::MouseButtonRelease)
      QTimer::singleShot(0, this, [this] {
        if (session_ && view_.Device().State() == SequencerMode::Stopped)
          EndSession();
      });
    return false;
  }
  if (event->type() == QEvent::InputMethod)
    return true;
  auto* key = static_cast<QKeyEvent*>(event);
  const bool tapKey = key->modifiers() == Qt::NoModifier &&
                      (key->key() == Qt::Key_Space || key->key() == Qt::Key_Backspace ||
                       key->key() == Qt::Key_Escape);
  if (event->type() == QEvent::ShortcutOverride) {
    // No shortcut runs while tapping (Undo, a menu command); the keys come here as presses.
    event->accept();
    return true;
  }
  if (event->type() == QEvent::KeyPress && tapKey && !key->isAutoRepeat()) {
    switch (key->key()) {
      case Qt::Key_Space:
        Tap();
        break;
      case Qt::Key_Backspace:
        TakeBackTap();
        break;
      default:
        StopTapping();
        break;
    }
  }
  return true;
}

// ---- the nudges

void TapCommands::Nudge(bool following, NudgeDirection direction) {
  SongDocument& document = view_.Document();
  const Song& song = document.CurrentSong();
  if (session_ || !view_.Device().CanPlay() || song.Lyrics.Text.empty())
    return;
  const int32_t cursor = song.Lyrics.Current;
  const int32_t singer = view_.CurrentSinger();
  const LyricGrid& lane = LaneOf(song, singer);
  const LyricNudge nudge =
      following ? NudgeLyricsFrom(lane, cursor, direction) : NudgeLyric(lane, cursor, direction);
  if (nudge.Changes.Empty())
    return;
  const bool earlier = direction == NudgeDirection::Earlier;
  const char* caption = following
                            ? (earlier ? kNudgeLyricsEarlierCaption : kNudgeLyricsLaterCaption)
                            : (earlier ? kNudgeLyricEarlierCaption : kNudgeLyricLaterCaption);
  if (!document.Apply(SetLyrics{caption, nudge.Changes.Changes, std::nullopt, singer}))
    return;
  document.SetEditCursor(nudge.Cursor);
  view_.SetLyricBoxText(LyricAt(song, singer, nudge.Cursor));
  host_.ShowStepOnPage(nudge.Cursor);
}

}  // namespace cantorelle
