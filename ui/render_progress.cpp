/*
 * Runs a render on a second thread while a local event loop keeps the window painting. The worker
 * stores its counts in shared atomics, and a timer on the window thread polls them to update the
 * dialog. Cancel sets a flag that makes the worker's next report return false. The loop ends once
 * the worker has finished, and the thread is joined before the function returns.
 */
#include "ui/render_progress.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <atomic>
#include <memory>
#include <thread>

namespace cantorelle {
namespace {

constexpr int kRefreshMs = 100;

// What the worker and the window thread share.
struct RenderShare {
  std::atomic<int64_t> done{0};
  std::atomic<int64_t> total{0};
  std::atomic<bool> stop{false};
  std::atomic<bool> finished{false};
};

QString TimeLeft(double seconds) {
  const auto whole = static_cast<long long>(seconds + 0.5);
  return QString::asprintf("%lld:%02lld", whole / 60, whole % 60);
}

}  // namespace

bool RunRenderWithProgress(QWidget* window, const QString& label,
                           std::function<void(const RenderReport&)> render, RenderCount count) {
  auto share = std::make_shared<RenderShare>();
  QProgressDialog dialog(label, QObject::tr("Cancel"), 0, 1, window);
  dialog.setWindowTitle(window->windowTitle());
  dialog.setWindowModality(Qt::WindowModal);
  dialog.setMinimumDuration(0);
  // Left on, these two would reset and hide the dialog when the value reaches the maximum, which
  // can be before the worker has ended.
  dialog.setAutoClose(false);
  dialog.setAutoReset(false);
  dialog.setMinimumWidth(420);
  dialog.setValue(0);

  QEventLoop loop;
  QElapsedTimer clock;
  clock.start();
  bool cancelled = false;
  QObject::connect(&dialog, &QProgressDialog::canceled, &loop, [&] {
    // The render stops at its next frame; the dialog stays until it has.
    cancelled = true;
    share->stop = true;
    dialog.setLabelText(QObject::tr("Cancelling..."));
    // The button that was pressed goes once its click is over.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.setCancelButton(nullptr); });
    // QProgressDialog hides itself when it is cancelled, so it is shown again for the wait.
    dialog.show();
  });
  QTimer refresh;
  refresh.setInterval(kRefreshMs);
  QObject::connect(&refresh, &QTimer::timeout, &loop, [&] {
    // Tested before cancelled, since a cancelled render must end the loop too.
    if (share->finished) {
      loop.quit();
      return;
    }
    // The worker stores done before total, so a positive total read first means that done is set
    // as well.
    const int64_t total = share->total;
    const int64_t done = share->done;
    if (cancelled || total <= 0)
      return;
    dialog.setMaximum(int(std::min<int64_t>(total, 1 << 30)));
    dialog.setValue(int(std::min<int64_t>(done, 1 << 30)));
    QString text =
        label + QLatin1Char('\n') +
        (count == RenderCount::Frames ? QObject::tr("Frame %1 of %2").arg(done).arg(total)
                                      : QObject::tr("%1% done").arg(done * 100 / total));
    if (done > 0) {
      // 30 s for 100 of 400 frames leaves 30 * 300 / 100 = 90 s, shown as "1:30".
      const double left = clock.elapsed() / 1000.0 * double(total - done) / double(done);
      text += QStringLiteral(", ") + QObject::tr("%1 left").arg(TimeLeft(left));
    }
    dialog.setLabelText(text);
  });
  refresh.start();

  std::thread worker([share, render = std::move(render)] {
    render([share](int64_t done, int64_t total) {
      share->done = done;
      share->total = total;
      return !share->stop.load();
    });
    share->finished = true;
  });
  loop.exec();
  worker.join();
  return !cancelled;
}

}  // namespace cantorelle
