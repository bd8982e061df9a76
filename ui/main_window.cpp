#include "ui/main_window.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFont>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/font_files.h"
#include "score/drawing_passes.h"
#include "score/score_layout.h"
#include "ui/app_icon.h"
#include "ui/feature_commands.h"
#include "ui/file_names.h"
#include "ui/message_boxes.h"
#include "ui/page_repaint.h"

namespace cantorelle {
namespace {

// The window's layout is given in twips; Qt's logical pixels are 96 to the inch, kTwipsPerPixel
// twips each.

// The window is 7575 x 5265 twips including its caption and menu bar, which the window manager
// and Qt size themselves. The client area below the menu bar is made 7575 x 5265 twips as well,
// so that every control fits at its own position: the lowest ones end at 4680 + 495 = 5175.
constexpr int kClientWidth = 7575;
constexpr int kClientHeight = 5265;

// Controls from this height down (the scroll bar and the row below it) move down with the
// window's extra height; the scroll bar also takes its extra width.
constexpr int kBelowPictureTwips = 4200;

constexpr const char* kGeometryKey = "Window/Geometry";

constexpr const char* kLiberationSans = "fonts/truetype/liberation/LiberationSans-Regular.ttf";

// The client area asks for no more than its minimum: the window opens at its smallest size.
class ClientArea : public QWidget {
 public:
  using QWidget::QWidget;
  QSize sizeHint() const override { return minimumSize(); }
};

QFont LyricBoxFont() {
  // "Arial" is drawn with Liberation Sans, which has Arial's metrics.
  QString family = LoadApplicationFont(QString::fromLatin1(kLiberationSans), "fonts-liberation");
  if (family.isEmpty())
    family = QStringLiteral("Arial");
  QFont font(family);
  font.setPointSizeF(15.75);
  return font;
}

// The lyric box's own editing keys, which stay the box's while it has the focus even where a
// menu command has the same shortcut.
bool IsTextEditingKey(const QKeyEvent& key) {
  return key.matches(QKeySequence::SelectAll) || key.matches(QKeySequence::Cut) ||
         key.matches(QKeySequence::Copy) || key.matches(QKeySequence::Paste);
}

}  // namespace

MainWindow::MainWindow(Sequencer& device, QWidget* transport, Surface* surface, QWidget* parent)
    : QMainWindow(parent), device_(device), injectedSurface_(surface) {
  setObjectName(QStringLiteral("Form1"));
  UpdateTitle();
  setWindowIcon(AppIcon());
  setAcceptDrops(true);
  BuildControls(transport);
  BuildMenus();
  AddNavigationCommands();
  // Below the client area: the window grows by the bar's height. It shows the commands' messages
  // (an export's) on its left and, always, the cursor's place (the status line) on its right.
  statusBar()->setObjectName(QStringLiteral("StatusBar"));
  statusLine_ = new QLabel(this);
  statusLine_->setObjectName(QStringLiteral("StatusLine"));
  statusBar()->addPermanentWidget(statusLine_);
  resize(minimumSizeHint());
  move(2340 / kTwipsPerPixel, 2475 / kTwipsPerPixel);

  tracksDialog_ = new TracksDialog(this);
  fileInfoDialog_ = new FileInfoDialog(this);
  songInfoDialog_ = new SongInfoDialog(this);
  ConnectDialogs();
  InstallFeatureCommands(*this, ports_);
  document_.AddObserver([this](const DocumentChange& change) { DocumentChanged(change); });
  UpdateEditMenu();

  device_.SetListener(this);
  // The empty staff.
  PageRepaint(RepaintForm::Full);
}

MainWindow::~MainWindow() {
  device_.SetListener(nullptr);
}

void MainWindow::BuildControls(QWidget* transport) {
  auto* client = client_ = new ClientArea(this);
  client->setObjectName(QStringLiteral("client"));
  client->setMinimumSize(kClientWidth / kTwipsPerPixel, kClientHeight / kTwipsPerPixel);
  client->resize(client->minimumSize());
  client->installEventFilter(this);
  setCentralWidget(client);

  picture1_ = new PictureBox(client);
  picture1_->move(0, 0);
  // A click gives the score the focus, for its keys.
  picture1_->setFocusPolicy(Qt::ClickFocus);
  picture1_->installEventFilter(this);
  connect(picture1_, &PictureBox::mousePressed, this, &MainWindow::PictureMousePressed);

  hscroll1_ = new QScrollBar(Qt::Horizontal, client);
  hscroll1_->setObjectName(QStringLiteral("HScroll1"));
  PlaceInTwips(hscroll1_, QRect(0, 4200, 7575, 255));
  hscroll1_->setRange(0, 0);
  hscroll1_->setSingleStep(1);
  hscroll1_->setPageStep(12);
  // Positions passed while the thumb is dragged are not drawn: only the released value counts.
  hscroll1_->setTracking(false);
  connect(hscroll1_, &QScrollBar::valueChanged, this, &MainWindow::ScrollValueChanged);

  text1_ = new QLineEdit(client);
  text1_->setObjectName(QStringLiteral("Text1"));
  PlaceInTwips(text1_, QRect(120, 4680, 2175, 480));
  text1_->setFont(LyricBoxFont());
  // A lyric's length in the file is a variable-length quantity of up to 2^28 bytes: the box
  // holds as much as its limit allows rather than QLineEdit's default 32,767, which would cut a
  // long lyric of the file without a word and store the cut text on Enter.
  text1_->setMaxLength(std::numeric_limits<int>::max());
  text1_->installEventFilter(this);

  command1_ = new QPushButton(QStringLiteral("Add Lyric"), client);
  command1_->setObjectName(QStringLiteral("Command1"));
  PlaceInTwips(command1_, QRect(2400, 4680, 1215, 495));
  command1_->setDefault(true);
  connect(command1_, &QPushButton::clicked, this, [this] {
    lyricEntry_.AddLyric();
    ShowPicture();
  });

  command2_ = new QPushButton(QStringLiteral("Clear Lyric"), client);
  command2_->setObjectName(QStringLiteral("Command2"));
  PlaceInTwips(command2_, QRect(3600, 4680, 1215, 495));
  connect(command2_, &QPushButton::clicked, this, [this] {
    lyricEntry_.ClearLyric();
    ShowPicture();
  });

  mmcontrol1_ = transport != nullptr ? transport : new QWidget;
  mmcontrol1_->setParent(client);
  mmcontrol1_->setObjectName(QStringLiteral("MMControl1"));
  PlaceInTwips(mmcontrol1_, QRect(6000, 4680, 1440, 495));
}

QRect MainWindow::ZoomedRect(const QRect& twips) const {
  // Whole pixels cut down, as kTwipsPerPixel twips to a pixel always were.
  auto pixels = [this](int v) {
    return static_cast<int>(std::floor(v * zoom_ / kTwipsPerPixel + 1e-9));
  };
  return QRect(pixels(twips.left()), pixels(twips.top()), pixels(twips.width()),
               pixels(twips.height()));
}

void MainWindow::PlaceInTwips(QWidget* widget, const QRect& twips) {
  widget->setProperty("twipsRect", twips);
  QRect rect = ZoomedRect(twips);
  if (widget->parentWidget() == client_ && twips.top() >= kBelowPictureTwips) {
    // Below the picture, the controls make way for its extra room and for the room above and
    // below that the song's notes need.
    rect.translate(0, extra_.height() + ZoomedRect(QRect(0, 0, 1, headroom_ + footroom_)).height());
    if (widget == hscroll1_)
      rect.setWidth(rect.width() + extra_.width());
  }
  // A control of a fixed size (the transport) takes its zoomed place's size as its fixed size
  // once the window is zoomed; at 100 % it keeps the size it gave itself until then.
  const bool fixed = widget->minimumSize() == widget->maximumSize();
  if (fixed && (zoom_ != 1.0 || widget->property("zoomedFixedSize").toBool())) {
    widget->setProperty("zoomedFixedSize", true);
    widget->setFixedSize(rect.size());
  }
  widget->setGeometry(rect);
}

void MainWindow::FitPictureToSong() {
  const Song& song = document_.CurrentSong();
  // The pitches come with the song read; the empty song before any finds them here.
  if (!pitches_)
    pitches_ = SongPitches(song);
  const int32_t headroom = SongHeadroom(*pitches_, song.OctaveShift);
  const int32_t footroom =
      SongFootroom(*pitches_, song.OctaveShift, aids_.LyricsBelowNotes, SingerCount(song) > 1);
  if (headroom != headroom_ || footroom != footroom_) {
    headroom_ = headroom;
    footroom_ = footroom;
    picture1_->SetHeadroom(headroom_);
    picture1_->SetFootroom(footroom_);
    SetZoom(zoom_);
  }
}

// A window at its smallest size stays at the smallest size of the new zoom; a larger one keeps
// its size, and the picture takes what room is left.
void MainWindow::SetZoom(double zoom) {
  const bool smallest = extra_.isNull() && !isMaximized() && !isFullScreen();
  zoom_ = std::clamp(zoom, 0.25, 8.0);
  const QSize minimum =
      ZoomedRect(QRect(0, 0, kClientWidth, kClientHeight + headroom_ + footroom_)).size();
  client_->setMinimumSize(minimum);
  if (smallest || client_->width() < minimum.width() || client_->height() < minimum.height()) {
    client_->resize(smallest ? minimum : client_->size().expandedTo(minimum));
    if (smallest)
      resize(minimumSizeHint());
  }
  picture1_->SetZoom(zoom_);
  ScaleFonts();
  LayOutClient();
  PageRepaint(RepaintForm::Full);
}

void MainWindow::LayOutClient() {
  const QSize minimum =
      ZoomedRect(QRect(0, 0, kClientWidth, kClientHeight + headroom_ + footroom_)).size();
  extra_ = (client_->size() - minimum).expandedTo(QSize(0, 0));
  const int32_t steps = PageSteps();
  const QSize picture = picture1_->size();
  picture1_->SetExtraPixels(extra_);
  for (QWidget* control : client_->findChildren<QWidget*>()) {
    const QVariant twips = control->property("twipsRect");
    if (twips.isValid())
      PlaceInTwips(control, twips.toRect());
  }
  hscroll1_->setPageStep(PageTurnSteps(PageSteps()));
  // A new size of the picture makes its image again, blank. (While the window is being built the
  // constructor paints the page itself, once everything it reads is there.)
  if (tracksDialog_ != nullptr && (picture1_->size() != picture || PageSteps() != steps))
    PageRepaint(RepaintForm::Full);
}

int32_t MainWindow::PageSteps() const {
  return PageStepsForWidth(picture1_->Surface().WidthInTwips());
}

void MainWindow::KeepGeometryInSettings() {
  keepsGeometry_ = true;
  const QByteArray stored = QSettings().value(QLatin1String(kGeometryKey)).toByteArray();
  if (!stored.isEmpty())
    restoreGeometry(stored);
}

// Each control's 100 % font (and icon size) is kept on it the first time, so that zooming back
// and forth never drifts. Children without a font of their own (the transport's buttons, a
// feature's box inside its frame) inherit the scaled one. The menus are windows of their own,
// which inherit nothing from the menu bar: each is scaled itself.
void MainWindow::ScaleFonts() {
  std::vector<QWidget*> scaled{menuBar(), statusBar()};
  for (QMenu* menu : findChildren<QMenu*>())
    scaled.push_back(menu);
  for (QWidget* control : client_->findChildren<QWidget*>()) {
    if (control->property("twipsRect").isValid())
      scaled.push_back(control);
  }
  for (QWidget* widget : scaled) {
    if (!widget->property("baseFont").isValid())
      widget->setProperty("baseFont", widget->font());
    QFont font = widget->property("baseFont").value<QFont>();
    if (font.pixelSize() > 0)
      font.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pixelSize() * zoom_))));
    else
      font.setPointSizeF(font.pointSizeF() * zoom_);
    widget->setFont(font);
  }
  for (QAbstractButton* button : client_->findChildren<QAbstractButton*>()) {
    if (button->icon().isNull())
      continue;
    if (!button->property("baseIconSize").isValid())
      button->setProperty("baseIconSize", button->iconSize());
    const QSize base = button->property("baseIconSize").toSize();
    button->setIconSize(base * zoom_);
  }
}

void MainWindow::ConnectDialogs() {
  connect(tracksDialog_, &TracksDialog::boxClicked, this, [this](int) {
    if (!settingTrackBoxes_)
      PageRepaint(RepaintForm::TrackBox);
  });
}

void MainWindow::ApplyInfoEdit(Edit edit) {
  const Result<EditEffect> applied = document_.Apply(std::move(edit));
  if (!applied)
    ShowWarning(applied.Error().Message);
}

// ---- EditorView

Surface& MainWindow::Picture() {
  return injectedSurface_ != nullptr ? *injectedSurface_ : picture1_->Surface();
}

ScoreContext MainWindow::Score() {
  const Song& song = document_.CurrentSong();
  ScoreContext ctx{song, Picture(), *tracksDialog_, *this, PageSteps()};
  // The open song's length as the song's own reading gave it (the same rule as the device's), so
  // that drawing the first page of a big song never waits for the device to finish reading the
  // song on its own thread.
  ctx.SongSteps = device_.CanPlay() ? song.Length : device_.Length();
  ctx.Aids = aids_;
  ctx.Footroom = footroom_;
  ctx.Singer = currentSinger_;
  if (aids_.HighlightMelody)
    ctx.MelodyTrack = document_.MelodyTrackOf(currentSinger_);
  if (aids_.BarLines) {
    if (!bars_)
      bars_.emplace(song.Division, MeterChangesOf(Meter().Bars.Changes()));
    ctx.Bars = &*bars_;
  }
  return ctx;
}

void MainWindow::SetDrawingAids(const DrawingAids& aids) {
  if (aids == aids_)
    return;
  const bool rowMoves = aids.LyricsBelowNotes != aids_.LyricsBelowNotes;
  aids_ = aids;
  if (rowMoves && document_.HasSong())
    FitPictureToSong();
  PageRepaint(RepaintForm::Full);
  ShowPicture();
}

int32_t MainWindow::FirstVisibleStep() const {
  return hscroll1_->value();
}

void MainWindow::SetFirstVisibleStep(int32_t step) {
  hscroll1_->setValue(step);
}

std::string MainWindow::LyricBoxText() const {
  return text1_->text().toStdString();
}

void MainWindow::SetLyricBoxText(std::string_view text) {
  text1_->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void MainWindow::PageRepaint(RepaintForm form) {
  RunPageRepaint(*this, form);
  ShowPicture();
}

void MainWindow::ShowPictureNow() {
  drawnSinceStatusUpdate_ = true;
  picture1_->repaint();
  UpdateStatusLine();
}

void MainWindow::ShowStatus(const QString& text) {
  statusBar()->showMessage(text);
  statusBar()->setToolTip(text);  // the whole line where the bar is too narrow for it
}

void MainWindow::ShowWarning(std::string_view message) {
  ShowMessage(this, QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size())),
              QString::fromLatin1(kAppTitle), QMessageBox::Warning);
}

void MainWindow::ShowPicture() {
  drawnSinceStatusUpdate_ = true;
  picture1_->update();
  UpdateStatusLine();
}

// ---- SequencerListener

// Status updates arrive every millisecond while following, and most of them repeat the step of
// the last one: that column is green already and is not drawn again unless something may have
// drawn over it since (a repaint that turned it black, seen as a drawing or a paint). Showing the
// picture on screen costs far more than drawing it, so it is shown only when the update changed
// it, or when something else drew since the last update.
void MainWindow::StatusUpdate() {
  const bool drawnBefore = drawnSinceStatusUpdate_;
  const int32_t firstBefore = FirstVisibleStep();
  drawnSinceStatusUpdate_ = false;
  playback_.StatusUpdate(drawnBefore || paintedSinceStatusUpdate_);
  paintedSinceStatusUpdate_ = false;
  // While the page stays, an update paints one column green: only its part of the picture is
  // shown again (a wide picture costs far more to show whole). A page turn or any other drawing
  // shows the whole picture.
  const bool onlyTheColumn =
      !drawnBefore && !drawnSinceStatusUpdate_ && FirstVisibleStep() == firstBefore &&
      playback_.GreenFirst() == firstBefore && device_.State() == SequencerMode::Playing;
  if (playback_.PictureChanged() || drawnBefore || drawnSinceStatusUpdate_) {
    if (onlyTheColumn)
      picture1_->update(ColumnPixels(playback_.GreenStep(), firstBefore));
    else
      picture1_->update();
  }
  drawnSinceStatusUpdate_ = false;
  if (playback_.PictureChanged())
    UpdateStatusLine();
  TellStatusWatchers();
}

QRect MainWindow::ColumnPixels(int32_t step, int32_t first) const {
  // The column and the two after it, where its lyric may run on; a pixel spare either side.
  constexpr int32_t kColumnsShown = 3;
  const double left = ColumnX(step, first) * zoom_ / kTwipsPerPixel;
  const double width = kColumnsShown * kColumnWidth * zoom_ / kTwipsPerPixel;
  return QRect(static_cast<int>(std::floor(left)) - 1, 0, static_cast<int>(std::ceil(width)) + 2,
               picture1_->height());
}

void MainWindow::TellStatusWatchers() {
  for (const auto& watcher : statusWatchers_)
    watcher();
}

void MainWindow::UpdatesOn() {
  playback_.UpdatesOn();
}

void MainWindow::UpdatesOff() {
  playback_.UpdatesOff();
  TellStatusWatchers();
}

void MainWindow::Rewind(bool& cancel) {
  playback_.Rewind(cancel);
  ShowPicture();
}

void MainWindow::Restore() {
  playback_.Restore();
  ShowPicture();
  TellStatusWatchers();
}

// ---- the score picture and the scroll bar

void MainWindow::PictureMousePressed(int button, double xTwips, double /*yTwips*/) {
  if (button == 1) {
    playback_.Preview(xTwips);
    ShowPicture();
  } else if (button == 2) {
    MoveEditCursor(xTwips);
  }
}

void MainWindow::DrawColumnIn(int paletteIndex, int32_t step) {
  ScoreContext ctx = Score();
  ctx.picture.SetForeColor(paletteIndex);
  DrawColumn(ctx, step);
  ctx.picture.SetForeColor(kBlack);
}

// The right button moves the edit cursor to the clicked step. A press left of the first column
// or right of the song's end is taken to the nearest step of the song, so the cursor never
// leaves the lyric grid.
void MainWindow::MoveEditCursor(double xTwips) {
  const Song& song = document_.CurrentSong();
  if (!device_.CanPlay() || song.Lyrics.Text.empty())
    return;
  const int32_t first = FirstVisibleStep();
  const int32_t current = song.Lyrics.Current;
  if (CursorColumnOnPage(first, current, PageSteps()))
    DrawColumnIn(Picture().ForeColor(), current);
  const auto last = static_cast<int64_t>(song.Lyrics.Text.size()) - 1;
  const auto step = static_cast<int32_t>(std::clamp<int64_t>(ClickedStep(xTwips, first), 0, last));
  document_.SetEditCursor(step);
  SetLyricBoxText(LyricAt(song, currentSinger_, step));
  DrawColumnIn(kLightRed, step);
  ShowPicture();
}

void MainWindow::ScrollValueChanged(int /*value*/) {
  PageRepaint(RepaintForm::Scroll);
}

// ---- window events

bool MainWindow::event(QEvent* event) {
  // The window receives the focus: the full repaint.
  if (event->type() == QEvent::WindowActivate)
    PageRepaint(RepaintForm::Full);
  return QMainWindow::event(event);
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Shown again after being hidden: the full repaint.
  if (wasHidden_) {
    wasHidden_ = false;
    PageRepaint(RepaintForm::Full);
  }
}

void MainWindow::hideEvent(QHideEvent* event) {
  QMainWindow::hideEvent(event);
  wasHidden_ = true;
}

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange) {
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    if (change->oldState().testFlag(Qt::WindowMinimized) && !isMinimized())
      PageRepaint(RepaintForm::Full);
  }
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  // Add Lyric is the default button: Enter presses it, unless another button has the focus.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    auto* focused = qobject_cast<QPushButton*>(focusWidget());
    (focused != nullptr ? focused : command1_)->click();
    event->accept();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == client_ && event->type() == QEvent::Resize)
    LayOutClient();
  if (watched == picture1_ && PictureEvent(event))
    return true;
  // Undo and redo in the lyric box: the box's own typing is taken back first; once it has none
  // (a stored lyric leaves none), the keys go to the Edit menu, which takes back the document's.
  if (watched == text1_ && event->type() == QEvent::ShortcutOverride &&
      IsDocumentUndoKey(*static_cast<QKeyEvent*>(event))) {
    const auto& key = *static_cast<QKeyEvent*>(event);
    const bool own = undo_->shortcuts().contains(QKeySequence(key.keyCombination()))
                         ? text1_->isUndoAvailable()
                         : text1_->isRedoAvailable();
    if (own)
      return QMainWindow::eventFilter(watched, event);
    event->ignore();
    return true;
  }
  // The lyric box keeps the standard text keys (select all, cut, copy, paste) for itself; of the
  // other menu shortcuts it would keep (Ctrl+K, Ctrl+U, Ctrl+D for its own editing), ignoring
  // the override lets the menu command run.
  if (watched == text1_ && event->type() == QEvent::ShortcutOverride &&
      IsMenuShortcut(*static_cast<QKeyEvent*>(event)) &&
      !IsTextEditingKey(*static_cast<QKeyEvent*>(event))) {
    event->ignore();
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

// ---- Edit menu

void MainWindow::UndoClick() {
  ShowUndoneStep(document_.Undo());
}

void MainWindow::RedoClick() {
  ShowUndoneStep(document_.Redo());
}

void MainWindow::ShowUndoneStep(const DocumentChange& change) {
  if (!change.ChangedAnything())
    return;
  const Song& song = document_.CurrentSong();
  if (change.FileInfoChanged)
    fileInfoDialog_->SetLines(song.FileInfoLines);
  if (change.SongInfoChanged)
    songInfoDialog_->SetLines(song.SongInfoLines);
  if (const std::optional<int32_t> step = change.CursorStep()) {
    document_.SetEditCursor(*step);
    SetLyricBoxText(LyricAt(song, currentSinger_, *step));
    ShowStepOnPage(*step);
    return;
  }
  PageRepaint(RepaintForm::Full);
}

void MainWindow::ShowStepOnPage(int32_t step) {
  const int32_t first = FirstVisibleStep();
  const bool onPage = CursorColumnOnPage(first, step, PageSteps());
  if (!onPage) {
    // The scroll's own repaint draws the page, the cursor's column and the changed lyrics.
    hscroll1_->setValue(std::max(0, step - 2));
    if (FirstVisibleStep() != first)
      return;
  }
  PageRepaint(RepaintForm::Full);
}

void MainWindow::DocumentChanged(const DocumentChange& change) {
  if (change.Cause == ChangeCause::Open)
    bars_.reset();
  UpdateEditMenu();
  UpdateTitle();
}

void MainWindow::UpdateEditMenu() {
  if (undo_ == nullptr || redo_ == nullptr)
    return;
  // "Undo Add Lyric": the access letter on the command's first letter.
  undo_->setText(QStringLiteral("&") + QString::fromStdString(document_.UndoText()));
  redo_->setText(QStringLiteral("&") + QString::fromStdString(document_.RedoText()));
  undo_->setEnabled(document_.CanUndo());
  redo_->setEnabled(document_.CanRedo());
}

// "tune.kar[*] - Cantorelle Creator 1.0", where Qt shows the [*] as "*" while the song is
// modified; the program's name alone while no song is open.
void MainWindow::UpdateTitle() {
  const QString program = QStringLiteral("Cantorelle Creator 1.0");
  if (!document_.HasSong()) {
    setWindowTitle(program);
    setWindowModified(false);
    return;
  }
  const Song& song = document_.CurrentSong();
  const std::string& path = song.SavePath.empty() ? song.SourcePath : song.SavePath;
  // A literal "[*]" in the name would be taken for the mark: it is doubled, as Qt reads it.
  QString name = DisplayPath(QFileInfo(PathFromNative(path)).fileName());
  name.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
  setWindowTitle(name + QStringLiteral("[*] - ") + program);
  setWindowModified(document_.IsModified());
}

void MainWindow::ShowError(const Error& error) {
  const std::string_view title = MessageTitle(error.Kind);
  ShowMessage(this, QString::fromStdString(error.Message),
              QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())),
              MessageIconOf(error.Kind) == MessageIcon::Exclamation ? QMessageBox::Warning
                                                                    : QMessageBox::NoIcon);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (!ConfirmUnsavedChanges()) {
    event->ignore();
    return;
  }
  SendCloseOnce();
  if (keepsGeometry_)
    QSettings().setValue(QLatin1String(kGeometryKey), saveGeometry());
  tracksDialog_->hide();
  fileInfoDialog_->hide();
  songInfoDialog_->hide();
  event->accept();
}

void MainWindow::SendCloseOnce() {
  if (closeSent_)
    return;
  closeSent_ = true;
  device_.Run(SequencerCommand::Close);
}

void MainWindow::ExitClick() {
  close();
}

// ---- Options menu

void MainWindow::TransposeUpClick() {
  document_.SetOctaveShift(document_.CurrentSong().OctaveShift - 1);
  FitPictureToSong();
  PageRepaint(RepaintForm::NotesOnly);
}

void MainWindow::TransposeDownClick() {
  document_.SetOctaveShift(document_.CurrentSong().OctaveShift + 1);
  FitPictureToSong();
  PageRepaint(RepaintForm::NotesOnly);
}

void MainWindow::RefreshWindowClick() {
  PageRepaint(RepaintForm::Full);
}

void MainWindow::TrackViewClick() {
  tracksDialog_->exec();
  PageRepaint(RepaintForm::Plain);
}

// The dialogs open on the song's lines; only OK changes them, as one step (none when nothing
// changed).
void MainWindow::FileInfoClick() {
  fileInfoDialog_->SetLines(document_.CurrentSong().FileInfoLines);
  if (fileInfoDialog_->exec() == QDialog::Accepted)
    ApplyInfoEdit(SetFileInfo{fileInfoDialog_->Lines()});
  PageRepaint(RepaintForm::Plain);
}

void MainWindow::SongInfoClick() {
  songInfoDialog_->SetLines(document_.CurrentSong().SongInfoLines);
  if (songInfoDialog_->exec() == QDialog::Accepted)
    ApplyInfoEdit(SetSongInfo{songInfoDialog_->Lines()});
  PageRepaint(RepaintForm::Plain);
}

}  // namespace cantorelle
