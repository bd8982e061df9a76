// The main window's keys and mouse beyond the menus: the score's keys and wheel, a double click
// and a syllable drag on the score, the window-wide playback keys, files dropped on the window,
// and the status bar that tells where the cursor (or the song being heard) is.
#include <QAbstractButton>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QSettings>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "lyrics/note_starts.h"
#include "model/singers.h"
#include "score/score_layout.h"
#include "ui/file_names.h"
#include "ui/import_commands.h"
#include "ui/load_progress.h"
#include "ui/main_window.h"
#include "ui/page_repaint.h"
#include "ui/singers_dialog.h"

namespace cantorelle {
namespace {

constexpr const char* kEnterMovesToNextNoteKey = "Options/EnterMovesToNextNote";

// The lyric row, where a press picks up a syllable: from a little above its print line to below
// its text, in twips.
constexpr int32_t kLyricRowTop = kLyricRowY - 60;
constexpr int32_t kLyricRowBottom = kLyricRowY + 420;

// One notch of a mouse wheel, in the units of QWheelEvent::angleDelta.
constexpr int kWheelNotch = 120;

// "m:ss.s" of a time in seconds, cut to the tenth so that a step never shows the next second.
QString ClockText(double seconds) {
  const auto tenths = static_cast<int64_t>(std::floor(std::max(seconds, 0.0) * 10));
  return QStringLiteral("%1:%2.%3")
      .arg(tenths / 600)
      .arg(tenths / 10 % 60, 2, 10, QLatin1Char('0'))
      .arg(tenths % 10);
}

bool IsSongFile(const QString& path, const char* extension) {
  return QFileInfo(path).suffix().compare(QLatin1String(extension), Qt::CaseInsensitive) == 0;
}

}  // namespace

void MainWindow::AddNavigationCommands() {
  QMenu* options = findChild<QMenu*>(QStringLiteral("OptionsMenu"));
  options->addSeparator()->setObjectName(QStringLiteral("Separator4"));
  enterMovesToNextNote_ = options->addAction(tr("&Enter Moves to Next Note"));
  enterMovesToNextNote_->setObjectName(QStringLiteral("EnterMovesToNextNote"));
  enterMovesToNextNote_->setCheckable(true);
  enterMovesToNextNote_->setChecked(
      QSettings().value(QLatin1String(kEnterMovesToNextNoteKey), false).toBool());
  lyricEntry_.SetMovesToNextNote(enterMovesToNextNote_->isChecked());
  connect(enterMovesToNextNote_, &QAction::toggled, this, [this](bool on) {
    lyricEntry_.SetMovesToNextNote(on);
    QSettings().setValue(QLatin1String(kEnterMovesToNextNoteKey), on);
  });

  // The playback keys work anywhere in the window. They are not menu commands: the lyric box
  // keeps Space for typing (its shortcut override takes printable keys), and Tap Sync takes every
  // key while tapping.
  // Their captions name them in Help > Keyboard Shortcuts.
  const struct {
    const char* name;
    QString caption;
    QKeySequence key;
    void (MainWindow::*run)();
  } keys[] = {
      {"PlayPause", tr("Play or Pause"), QKeySequence(Qt::Key_Space), &MainWindow::PlayOrPause},
      {"PlayFromCursor", tr("Play from the Edit Cursor"), QKeySequence(Qt::CTRL | Qt::Key_Space),
       &MainWindow::PlayFromCursor},
      {"StopPlaying", tr("Stop"), QKeySequence(Qt::Key_Escape), &MainWindow::StopPlaying}};
  for (const auto& k : keys) {
    auto* action = new QAction(k.caption, this);
    action->setObjectName(QString::fromLatin1(k.name));
    action->setShortcut(k.key);
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, k.run);
    addAction(action);
  }
}

// ---- playback keys

bool MainWindow::PressTransportButton(const char* name) {
  auto* button = mmcontrol1_->findChild<QAbstractButton*>(QString::fromLatin1(name));
  if (button == nullptr || !button->isEnabled())
    return false;
  button->click();
  return true;
}

void MainWindow::PlayOrPause() {
  if (!device_.CanPlay())
    return;
  PressTransportButton(device_.State() == SequencerMode::Playing ? "pauseButton" : "playButton");
}

// The page comes to the cursor first: the scroll sets From to the page's first step, which the
// play then starts from the cursor instead.
void MainWindow::PlayFromCursor() {
  if (!device_.CanPlay())
    return;
  if (device_.State() != SequencerMode::Stopped)
    PressTransportButton("stopButton");
  const int32_t cursor = document_.CurrentSong().Lyrics.Current;
  ShowStepOnPage(cursor);
  device_.SetRange(StepRange{cursor, device_.Length()});
  PressTransportButton("playButton");
}

void MainWindow::StopPlaying() {
  if (device_.CanPlay() && device_.State() != SequencerMode::Stopped)
    PressTransportButton("stopButton");
}

// ---- the score's keys, wheel and mouse

bool MainWindow::PictureEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
      return ScoreKey(*static_cast<QKeyEvent*>(event));
    case QEvent::Wheel:
      ScoreWheel(*static_cast<QWheelEvent*>(event));
      return true;
    case QEvent::MouseButtonDblClick: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton)
        return false;
      PutCursorAt(ClickedStep(mouse->position().x() * kTwipsPerPixel / zoom_, FirstVisibleStep()));
      text1_->setFocus(Qt::MouseFocusReason);
      return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
      return LyricDrag(event);
    case QEvent::Paint:
      paintedSinceStatusUpdate_ = true;
      UpdateStatusLine();
      return false;
    default:
      return false;
  }
}

bool MainWindow::ScoreKey(const QKeyEvent& key) {
  const Song& song = document_.CurrentSong();
  const int32_t cursor = song.Lyrics.Current;
  const int32_t melody = document_.MelodyTrackOf(currentSinger_);
  const bool ctrl = key.modifiers().testFlag(Qt::ControlModifier);
  const int32_t page = PageTurnSteps(PageSteps());
  switch (key.key()) {
    case Qt::Key_Left:
      PutCursorAt(ctrl ? PreviousNoteStart(song, melody, cursor).value_or(cursor) : cursor - 1LL);
      return true;
    case Qt::Key_Right:
      PutCursorAt(ctrl ? NextNoteStart(song, melody, cursor).value_or(cursor) : cursor + 1LL);
      return true;
    case Qt::Key_Home:
      PutCursorAt(0);
      return true;
    case Qt::Key_End:
      PutCursorAt(static_cast<int64_t>(song.Lyrics.Text.size()) - 1);
      return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
      const int64_t by = key.key() == Qt::Key_PageDown ? page : -page;
      // The page moves by a page and the cursor with it, keeping its column.
      const int64_t first =
          std::clamp<int64_t>(FirstVisibleStep() + by, hscroll1_->minimum(), hscroll1_->maximum());
      if (device_.CanPlay() && !song.Lyrics.Text.empty()) {
        const auto last = static_cast<int64_t>(song.Lyrics.Text.size()) - 1;
        document_.SetEditCursor(static_cast<int32_t>(std::clamp<int64_t>(cursor + by, 0, last)));
        SetLyricBoxText(LyricAt(song, currentSinger_, song.Lyrics.Current));
      }
      if (first != FirstVisibleStep())
        SetFirstVisibleStep(static_cast<int32_t>(first));
      else
        ShowStepOnPage(song.Lyrics.Current);
      return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
      text1_->setFocus(Qt::OtherFocusReason);
      return true;
    default:
      return false;
  }
}

void MainWindow::PutCursorAt(int64_t step) {
  const Song& song = document_.CurrentSong();
  if (!device_.CanPlay() || song.Lyrics.Text.empty())
    return;
  const auto last = static_cast<int64_t>(song.Lyrics.Text.size()) - 1;
  const auto at = static_cast<int32_t>(std::clamp<int64_t>(step, 0, last));
  document_.SetEditCursor(at);
  SetLyricBoxText(LyricAt(song, currentSinger_, at));
  ShowStepOnPage(at);
}

// The wheel scrolls by the platform's lines a notch, a step each (Shift+wheel, which the
// platform may report as a sideways turn, too); Ctrl+wheel takes the next zoom of View > Zoom.
void MainWindow::ScoreWheel(const QWheelEvent& wheel) {
  const QPoint delta = wheel.angleDelta();
  const int turn = delta.y() != 0 ? delta.y() : delta.x();
  if (turn == 0)
    return;
  if (wheel.modifiers().testFlag(Qt::ControlModifier)) {
    QList<QAction*> zooms;
    for (const char* name : {"Zoom100", "Zoom150", "Zoom200"}) {
      if (auto* action = findChild<QAction*>(QString::fromLatin1(name)))
        zooms.append(action);
    }
    qsizetype now = 0;
    for (qsizetype i = 0; i < zooms.size(); ++i)
      if (zooms[i]->isChecked())
        now = i;
    const qsizetype next = std::clamp<qsizetype>(now + (turn > 0 ? 1 : -1), 0, zooms.size() - 1);
    if (!zooms.isEmpty() && next != now)
      zooms[next]->trigger();
    return;
  }
  const int notches = std::max(1, std::abs(turn) / kWheelNotch);
  const int steps = notches * std::max(1, QApplication::wheelScrollLines());
  SetFirstVisibleStep(std::clamp(FirstVisibleStep() + (turn > 0 ? -steps : steps),
                                 hscroll1_->minimum(), hscroll1_->maximum()));
}

// A left press on a syllable in the lyric row picks it up (the press still plays its two steps);
// released over another step, it moves there when that step is empty, as one step of Undo. The
// row's syllables are the current singer's, and so is the lane they move in.
bool MainWindow::LyricDrag(QEvent* event) {
  const auto* mouse = static_cast<QMouseEvent*>(event);
  const double x = mouse->position().x() * kTwipsPerPixel / zoom_;
  const double y = mouse->position().y() * kTwipsPerPixel / zoom_;
  const Song& song = document_.CurrentSong();
  const auto last = static_cast<int64_t>(song.Lyrics.Text.size()) - 1;
  const auto stepAt = [&] {
    return static_cast<int32_t>(std::clamp<int64_t>(ClickedStep(x, FirstVisibleStep()), 0, last));
  };
  if (event->type() == QEvent::MouseButtonPress) {
    dragFrom_.reset();
    if (mouse->button() == Qt::LeftButton && device_.CanPlay() && last >= 0 && y >= kLyricRowTop &&
        y < kLyricRowBottom && !LyricAt(song, currentSinger_, stepAt()).empty()) {
      dragFrom_ = stepAt();
      dragPress_ = mouse->position().toPoint();
    }
    return false;
  }
  if (!dragFrom_)
    return false;
  const bool far = (mouse->position().toPoint() - dragPress_).manhattanLength() >=
                   QApplication::startDragDistance();
  if (event->type() == QEvent::MouseMove) {
    if (far)
      picture1_->setCursor(Qt::ClosedHandCursor);
    return false;
  }
  if (mouse->button() != Qt::LeftButton)
    return false;
  const int32_t from = *dragFrom_;
  dragFrom_.reset();
  picture1_->unsetCursor();
  const int32_t to = stepAt();
  if (!far || to == from || !LyricAt(song, currentSinger_, to).empty() ||
      static_cast<size_t>(from) >= song.Lyrics.Text.size())
    return false;
  if (!document_.Apply(MoveLyric{from, to, currentSinger_}))
    return false;
  document_.SetEditCursor(to);
  SetLyricBoxText(LyricAt(song, currentSinger_, to));
  ShowStepOnPage(to);
  return false;
}

// ---- files dropped on the window

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (WorkInProgress())
    return;
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.size() == 1 && urls.constFirst().isLocalFile())
    event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  if (WorkInProgress())
    return;
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.size() != 1 || !urls.constFirst().isLocalFile())
    return;
  event->acceptProposedAction();
  const QString path = urls.constFirst().toLocalFile();
  // The drop's own event ends before the load asks its questions and shows its progress.
  QMetaObject::invokeMethod(
      this, [this, path] { OpenDroppedFile(path); }, Qt::QueuedConnection);
}

// A .mid or .kar file opens as its Load command would; any other through Import Song, which
// reads MIDI files of every kind.
void MainWindow::OpenDroppedFile(const QString& path) {
  if (WorkInProgress() || !ConfirmUnsavedChanges())
    return;
  const QString absolute = QFileInfo(path).absoluteFilePath();
  if (IsSongFile(absolute, "mid") || IsSongFile(absolute, "kar")) {
    lastDialogPath_ = absolute;
    LoadFile(absolute, IsSongFile(absolute, "kar"));
    return;
  }
  if (auto* import = findChild<ImportCommands*>(QStringLiteral("ImportCommands")))
    import->ImportFile(absolute);
}

// ---- the status bar

const SongMeter& MainWindow::Meter() {
  if (!meter_)
    meter_ = ReadSongMeter(document_.CurrentSong().SourceBytes);
  return *meter_;
}

QString MainWindow::StatusText() {
  if (!document_.HasSong() || !device_.CanPlay())
    return tr("No song open");
  const Song& song = document_.CurrentSong();
  const SongMeter& meter = Meter();
  if (device_.State() == SequencerMode::Playing) {
    const int32_t heard = std::clamp(device_.Position(), 0, std::max(device_.Length(), 0));
    return tr("Playing step %1    %2").arg(heard).arg(ClockText(meter.Tempo.SecondsAtStep(heard)));
  }
  const int32_t step = song.Lyrics.Current;
  const BarBeat place = meter.Bars.AtTick(StepStartTick(song.Division, step));
  QString text = tr("Step %1    Bar %2, beat %3    %4")
                     .arg(step)
                     .arg(place.Bar)
                     .arg(place.Beat)
                     .arg(ClockText(meter.Tempo.SecondsAtStep(step)));
  // The current singer's melody and lyrics.
  const int32_t singer = std::clamp(currentSinger_, 0, SingerCount(song) - 1);
  const int32_t melody = document_.MelodyTrackOf(singer);
  if (melody >= 1 && static_cast<size_t>(melody) <= song.Tracks.size()) {
    const std::string& name = song.Tracks[static_cast<size_t>(melody) - 1].Name;
    text += name.empty()
                ? tr("    Melody: track %1").arg(melody)
                : tr("    Melody: track %1 (%2)").arg(melody).arg(QString::fromStdString(name));
  } else {
    text += tr("    Melody: none");
  }
  if (lyricCountRevision_ != document_.Revision() || !lyricCountKnown_) {
    lyricCount_ = LyricCountOf(song, singer);
    lyricCountRevision_ = document_.Revision();
    lyricCountKnown_ = true;
  }
  return text + (lyricCount_ == 1 ? tr("    1 lyric") : tr("    %1 lyrics").arg(lyricCount_));
}

void MainWindow::UpdateStatusLine() {
  if (statusLine_ == nullptr)
    return;
  const QString text = StatusText();
  if (text != statusLine_->text())
    statusLine_->setText(text);
}

}  // namespace cantorelle
