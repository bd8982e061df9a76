#include "ui/load_progress.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QWindow>
#include <memory>
#include <mutex>
#include <thread>

namespace cantorelle {
namespace {

constexpr int kShowAfterMs = 500;

int worksRunning = 0;  // on the window thread only

struct WorkRunning {
  WorkRunning() { ++worksRunning; }
  ~WorkRunning() { --worksRunning; }
  WorkRunning(const WorkRunning&) = delete;
  WorkRunning& operator=(const WorkRunning&) = delete;
};

// While the work runs, the user's input reaches only the progress dialog: a click or a key for
// the window would start a command in the middle of the load.
class InputHold : public QObject {
 public:
  explicit InputHold(QProgressDialog* dialog) : dialog_(dialog) { qApp->installEventFilter(this); }
  ~InputHold() override { qApp->removeEventFilter(this); }
  InputHold(const InputHold&) = delete;
  InputHold& operator=(const InputHold&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::Wheel:
      case QEvent::Close:
        return !InDialog(watched);
      default:
        return false;
    }
  }

 private:
  // The platform delivers a click or a key to the dialog's window first, which then passes it to
  // the widget under the pointer or with the focus: both are the dialog's.
  bool InDialog(QObject* object) const {
    if (object != nullptr && object == dialog_->windowHandle())
      return true;
    for (; object != nullptr; object = object->parent()) {
      if (object == dialog_)
        return true;
    }
    return false;
  }

  QProgressDialog* dialog_;
};

// What the worker and the window thread share: the loop to wake when the work is done, cleared
// by the window thread before the loop goes away.
struct Handoff {
  std::mutex mutex;
  QPointer<QEventLoop> loop;
  bool done = false;
};

}  // namespace

bool RunWithProgress(QWidget* window, const QString& label, std::function<void()> work,
                     bool showAtOnce) {
  const WorkRunning running;
  QEventLoop loop;
  auto handoff = std::make_shared<Handoff>();
  handoff->loop = &loop;

  QProgressDialog dialog(label, QStringLiteral("Cancel"), 0, 0, window);
  dialog.setWindowTitle(window->windowTitle());
  dialog.setWindowModality(Qt::WindowModal);
  dialog.setMinimumDuration(kShowAfterMs);
  dialog.setAutoClose(false);
  dialog.setAutoReset(false);
  dialog.setValue(0);  // starts the dialog's own timer that shows it after the minimum duration
  if (showAtOnce)
    dialog.show();
  bool cancelled = false;
  QObject::connect(&dialog, &QProgressDialog::canceled, &loop, [&] {
    cancelled = true;
    loop.quit();
  });
  InputHold hold(&dialog);

  std::thread([handoff, work = std::move(work)] {
    work();
    std::lock_guard lock(handoff->mutex);
    handoff->done = true;
    if (handoff->loop)
      QMetaObject::invokeMethod(handoff->loop.data(), &QEventLoop::quit, Qt::QueuedConnection);
  }).detach();

  {
    std::lock_guard lock(handoff->mutex);
    if (handoff->done)
      return true;
  }
  loop.exec();
  std::lock_guard lock(handoff->mutex);
  handoff->loop = nullptr;
  return handoff->done && !cancelled;
}

bool WorkInProgress() {
  return worksRunning > 0;
}

}  // namespace cantorelle
