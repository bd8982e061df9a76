#include "ui/view_commands.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QSettings>
#include <algorithm>
#include <array>

#include "score/score_layout.h"
#include "ui/karaoke_preview_window.h"
#include "ui/main_window.h"

namespace cantorelle {
namespace {

// The zoom choices, in percent; the settings keep one of them.
constexpr std::array<int, 3> kZoomPercents = {100, 150, 200};
constexpr const char* kZoomKey = "View/Zoom";

// How often the preview looks at the edit cursor while it shows and the song does not play.
constexpr int kCursorWatchMs = 100;

// How often the fill of the current syllable is shown anew between the device's steps: about
// the rate of a screen.
constexpr qint64 kFillFrameMs = 15;

// The share of the heard step that the fill may show before the device reports the next one.
constexpr double kMostOfAStep = 0.99;

// The options of the drawing aids, in the menu's order: the action's name (also its settings
// key under View/), its text, and the aid it switches.
struct AidOption {
  const char* Name;
  const char* Text;
  bool DrawingAids::*Aid;
};
constexpr std::array<AidOption, 6> kAidOptions = {{
    {"LedgerLines", QT_TRANSLATE_NOOP("ViewCommands", "&Ledger Lines"), &DrawingAids::LedgerLines},
    {"LyricsBelowNotes", QT_TRANSLATE_NOOP("ViewCommands", "L&yrics Below the Notes"),
     &DrawingAids::LyricsBelowNotes},
    {"HighlightMelody", QT_TRANSLATE_NOOP("ViewCommands", "&Highlight Melody"),
     &DrawingAids::HighlightMelody},
    {"BarLines", QT_TRANSLATE_NOOP("ViewCommands", "&Bar Lines"), &DrawingAids::BarLines},
    {"CursorBand", QT_TRANSLATE_NOOP("ViewCommands", "&Cursor Band"), &DrawingAids::CursorBand},
    {"FitSyllables", QT_TRANSLATE_NOOP("ViewCommands", "&Fit Syllables to Their Columns"),
     &DrawingAids::FitSyllables},
}};
constexpr const char* kHideDrumsName = "HideDrumTracks";

QString SettingsKey(const char* name) {
  return QStringLiteral("View/") + QLatin1String(name);
}

int StoredZoomPercent() {
  const int stored = QSettings().value(QLatin1String(kZoomKey), 100).toInt();
  return std::find(kZoomPercents.begin(), kZoomPercents.end(), stored) != kZoomPercents.end()
             ? stored
             : 100;
}

}  // namespace

ViewCommands::ViewCommands(MainWindow& window)
    : QObject(&window), window_(window), windowObject_(&window), pictureObject_(window.Picture1()) {
  setObjectName(QStringLiteral("ViewCommands"));
  AddPreviewCommand();
  AddZoomMenu();
  AddDrawingAidOptions();

  window_.Document().AddObserver([this](const DocumentChange& change) {
    if (change.Cause == ChangeCause::Open)
      tempo_.reset();
    RefreshSoon();
  });
  window_.AddStatusWatcher([this] { FollowDevice(); });
  // A press on the score moves the edit cursor or plays two steps: the window's own reaction
  // runs first (it was connected first), then the preview shows where the song now is.
  connect(window_.Picture1(), &PictureBox::mousePressed, this, [this] {
    clickedStep_.reset();
    RefreshSoon();
  });
  window_.Picture1()->installEventFilter(this);
  // The preview closes with the main window.
  window_.installEventFilter(this);
  cursorWatch_.setInterval(kCursorWatchMs);
  connect(&cursorWatch_, &QTimer::timeout, this, [this] { RefreshNow(); });

  const int percent = StoredZoomPercent();
  if (percent != 100)
    ApplyZoom(percent, false);
}

// The preview goes first, while everything its hiding touches is still here.
ViewCommands::~ViewCommands() {
  if (preview_)
    preview_->removeEventFilter(this);
  preview_.reset();
}

void ViewCommands::AddPreviewCommand() {
  previewAction_ = window_.ViewMenu()->addAction(QStringLiteral("&Karaoke Preview"));
  previewAction_->setObjectName(QStringLiteral("KaraokePreview"));
  previewAction_->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+K")));
  previewAction_->setCheckable(true);
  window_.AddWindowCommand(previewAction_);
  connect(previewAction_, &QAction::toggled, this, &ViewCommands::ShowPreview);
}

void ViewCommands::AddZoomMenu() {
  QMenu* zoom = window_.ViewMenu()->addMenu(QStringLiteral("&Zoom"));
  zoom->setObjectName(QStringLiteral("ZoomMenu"));
  auto* group = new QActionGroup(zoom);
  group->setExclusive(true);
  const int current = StoredZoomPercent();
  for (const int percent : kZoomPercents) {
    QAction* action = zoom->addAction(QStringLiteral("%1 %").arg(percent));
    action->setObjectName(QStringLiteral("Zoom%1").arg(percent));
    action->setCheckable(true);
    action->setChecked(percent == current);
    group->addAction(action);
    connect(action, &QAction::triggered, this, [this, percent] { ApplyZoom(percent, true); });
    zoomActions_.push_back(action);
  }
}

void ViewCommands::AddDrawingAidOptions() {
  QMenu* view = window_.ViewMenu();
  view->addSeparator();
  auto addOption = [this, view](const char* name, const char* text) {
    QAction* action = view->addAction(tr(text));
    action->setObjectName(QLatin1String(name));
    action->setCheckable(true);
    action->setChecked(QSettings().value(SettingsKey(name), true).toBool());
    connect(action, &QAction::toggled, this,
            [name](bool on) { QSettings().setValue(SettingsKey(name), on); });
    return action;
  };
  for (const AidOption& option : kAidOptions) {
    QAction* action = addOption(option.Name, option.Text);
    connect(action, &QAction::toggled, this, &ViewCommands::ApplyDrawingAids);
    aidActions_.push_back(action);
  }
  hideDrums_ = addOption(kHideDrumsName, QT_TRANSLATE_NOOP("ViewCommands", "Hide &Drum Tracks"));
  connect(hideDrums_, &QAction::toggled, this, [this](bool on) { window_.SetHidesDrumTracks(on); });
  window_.SetHidesDrumTracks(hideDrums_->isChecked());
  ApplyDrawingAids();
}

void ViewCommands::ApplyDrawingAids() {
  DrawingAids aids;
  for (size_t i = 0; i < kAidOptions.size(); ++i)
    aids.*kAidOptions[i].Aid = aidActions_[i]->isChecked();
  window_.SetDrawingAids(aids);
}

void ViewCommands::ApplyZoom(int percent, bool remember) {
  for (QAction* action : zoomActions_)
    action->setChecked(action->objectName() == QStringLiteral("Zoom%1").arg(percent));
  if (remember)
    QSettings().setValue(QLatin1String(kZoomKey), percent);
  window_.SetZoom(percent / 100.0);
}

// ---- the preview window

void ViewCommands::ShowPreview(bool shown) {
  if (!shown) {
    cursorWatch_.stop();
    if (preview_)
      preview_->close();
    return;
  }
  if (!preview_) {
    preview_ = std::make_unique<KaraokePreviewWindow>(*this);
    preview_->setObjectName(QStringLiteral("KaraokePreviewWindow"));
    preview_->SetKeyTarget(&window_);
    // Ctrl+Shift+K closes the preview also while it has the focus.
    preview_->addAction(previewAction_);
    preview_->installEventFilter(this);
  }
  heardStep_ = -1;
  preview_->Refresh();
  preview_->show();
  preview_->raise();
  preview_->activateWindow();
  cursorWatch_.start();
}

bool ViewCommands::eventFilter(QObject* watched, QEvent* event) {
  if (watched == pictureObject_ && event->type() == QEvent::MouseButtonPress)
    ShowClickedStep(*static_cast<QMouseEvent*>(event));
  // A hide that the program asked for, not the window system's (minimising): the preview was
  // closed, or the main window was.
  if (event->type() == QEvent::Hide && !event->spontaneous()) {
    if (watched == windowObject_ && preview_ && preview_->isVisible())
      preview_->close();
    if (watched == preview_.get()) {
      cursorWatch_.stop();
      if (previewAction_)
        previewAction_->setChecked(false);
    }
  }
  return QObject::eventFilter(watched, event);
}

void ViewCommands::ShowClickedStep(const QMouseEvent& press) {
  Sequencer& device = window_.Device();
  if (press.button() != Qt::LeftButton || !preview_ || !preview_->isVisible() || !device.CanPlay())
    return;
  // As the window finds the pressed step: twips from the press, the page's first step.
  const double xTwips = press.position().x() * kTwipsPerPixel / window_.Zoom();
  const int64_t step = ClickedStep(xTwips, window_.FirstVisibleStep());
  clickedStep_ = static_cast<int32_t>(std::clamp<int64_t>(step, 0, std::max(device.Length(), 0)));
  preview_->Refresh();
  // On the screen now: the window thread is held while the two steps play.
  preview_->repaint();
}

// Status updates come every millisecond; the fill between two of the device's steps moves a
// pixel or less in one. A new step shows at once; between steps the fill is shown at the
// screen's pace, not the updates'.
void ViewCommands::FollowDevice() {
  if (!preview_ || !preview_->isVisible())
    return;
  Sequencer& device = window_.Device();
  if (device.Mode() == kModePlaying) {
    const int32_t step = device.Position();
    if (step == heardStep_ && shownSince_.isValid() && shownSince_.elapsed() < kFillFrameMs)
      return;
    if (step != heardStep_) {
      heardStep_ = step;
      heardSince_.start();
    }
  } else {
    heardStep_ = -1;
  }
  shownSince_.start();
  RefreshNow();
}

void ViewCommands::RefreshSoon() {
  if (refreshQueued_ || !preview_ || !preview_->isVisible())
    return;
  refreshQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    refreshQueued_ = false;
    RefreshNow();
  });
}

void ViewCommands::RefreshNow() {
  if (preview_ && preview_->isVisible())
    preview_->Refresh();
}

// ---- KaraokePreviewSource

uint64_t ViewCommands::Revision() const {
  return window_.Document().Revision();
}

const std::vector<std::string>& ViewCommands::LyricTexts() const {
  return window_.Document().CurrentSong().Lyrics.Text;
}

std::vector<KaraokeLane> ViewCommands::Lanes() const {
  return SongLanes(window_.Document().CurrentSong());
}

std::string ViewCommands::Title() const {
  return window_.Document().CurrentSong().SongInfoLines[0];
}

const TempoMap& ViewCommands::Tempo() const {
  if (!tempo_) {
    const Song& song = window_.Document().CurrentSong();
    Result<TempoMap> read = ReadTempoMap(song.SourceBytes);
    // A song the window holds was read by the same event reader; without one (or its bytes)
    // the clock is the default tempo at the song's division.
    tempo_ = read ? std::move(read.Value()) : TempoMap(song.Division > 0 ? song.Division : 96);
  }
  return *tempo_;
}

// Playing or paused: where the device is, between its whole steps by the time the step has
// been heard (the device counts whole steps). Stopped: the edit cursor.
PreviewPosition ViewCommands::Position() const {
  if (clickedStep_)
    return PreviewPosition{true, double(*clickedStep_), 0};
  Sequencer& device = window_.Device();
  const int32_t mode = device.Mode();
  if (!device.CanPlay() || mode == kModeStopped)
    return PreviewPosition{false, 0, window_.Document().CurrentSong().Lyrics.Current};
  const int32_t step = std::clamp(device.Position(), 0, std::max(device.Length(), 0));
  double fraction = 0;
  if (mode == kModePlaying && step == heardStep_ && heardSince_.isValid()) {
    const TempoMap& tempo = Tempo();
    const double stepSeconds = tempo.SecondsAtStep(step + 1) - tempo.SecondsAtStep(step);
    if (stepSeconds > 0)
      fraction = std::clamp(heardSince_.nsecsElapsed() / 1e9 / stepSeconds, 0.0, kMostOfAStep);
  }
  return PreviewPosition{true, step + fraction, 0};
}

}  // namespace cantorelle
