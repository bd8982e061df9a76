#include "ui/karaoke_preview_window.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>

namespace cantorelle {

KaraokePreviewWindow::KaraokePreviewWindow(const KaraokePreviewSource& source, QWidget* parent)
    : QWidget(parent, Qt::Window), source_(source) {
  setWindowTitle(tr("Karaoke Preview"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(320, 180);
  resize(960, 540);
  Refresh();
}

void KaraokePreviewWindow::Refresh() {
  const uint64_t revision = source_.Revision();
  if (revision_ != revision) {
    revision_ = revision;
    lines_ = MakeSingerLines(source_.Lanes());
    title_ = source_.Title();
    picture_.SetSong(lines_, title_);
  }
  KaraokePreviewState state = MakePreviewState(lines_, source_.Tempo(), title_, source_.Position());
  if (state == state_ && !EnsureLayout()) {
    return;
  }
  state_ = std::move(state);
  const KaraokePreviewState before = picture_.State();
  if (EnsureLayout()) {
    update();
  } else {
    update(picture_.ChangedRegion(before));
  }
}

bool KaraokePreviewWindow::EnsureLayout() {
  return picture_.Show(state_, size(), devicePixelRatio());
}

std::vector<QRectF> KaraokePreviewWindow::SyllableRects(std::size_t line, std::size_t syllable) {
  EnsureLayout();
  return picture_.SyllableRects(line, syllable);
}

std::optional<QRectF> KaraokePreviewWindow::TitleRect() {
  EnsureLayout();
  return picture_.TitleRect();
}

double KaraokePreviewWindow::TextPixelSize() {
  EnsureLayout();
  return picture_.PixelSize();
}

void KaraokePreviewWindow::paintEvent(QPaintEvent* event) {
  EnsureLayout();
  QPainter painter(this);
  picture_.Paint(painter, event->rect());
}

void KaraokePreviewWindow::SetKeyTarget(QWidget* window) {
  keyTarget_ = window;
}

bool KaraokePreviewWindow::event(QEvent* event) {
  // A key that is a shortcut of the main window's commands is not one the preview keeps: it
  // comes as a key press, which PassOn hands over.
  if (event->type() == QEvent::ShortcutOverride && keyTarget_ != nullptr) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_F11 && key->key() != Qt::Key_Escape) {
      event->accept();
      return true;
    }
  }
  return QWidget::event(event);
}

void KaraokePreviewWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F11) {
    setWindowState(windowState() ^ Qt::WindowFullScreen);
    return;
  }
  if (event->key() == Qt::Key_Escape && isFullScreen()) {
    setWindowState(windowState() & ~Qt::WindowFullScreen);
    return;
  }
  if (!PassOn(event))
    QWidget::keyPressEvent(event);
}

// The key goes to the main window first, as if typed there (so that a tap session takes Space,
// and the window's own keys work); one it leaves unaccepted runs the main window's command with
// that shortcut.
bool KaraokePreviewWindow::PassOn(QKeyEvent* event) {
  if (keyTarget_ == nullptr)
    return false;
  QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(),
                 event->isAutoRepeat(), ushort(event->count()));
  QCoreApplication::sendEvent(keyTarget_, &copy);
  if (copy.isAccepted())
    return true;
  const QKeySequence pressed(event->keyCombination());
  for (QAction* action : keyTarget_->findChildren<QAction*>()) {
    if (action->isEnabled() && action->shortcuts().contains(pressed)) {
      action->trigger();
      return true;
    }
  }
  return false;
}

}  // namespace cantorelle
