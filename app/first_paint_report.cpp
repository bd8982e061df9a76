#include "app/first_paint_report.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace cantorelle {

FirstPaintReport::FirstPaintReport(const QElapsedTimer& sinceStart, bool exitAfter, QObject* parent)
    : QObject(parent), sinceStart_(sinceStart), exitAfter_(exitAfter) {}

void FirstPaintReport::WatchIfRequested(QObject* picture, const QElapsedTimer& sinceStart) {
  const QByteArray mode = qgetenv("CANTORELLE_REPORT_FIRST_PAINT");
  if (mode.isEmpty() || picture == nullptr)
    return;
  auto* report = new FirstPaintReport(sinceStart, mode == "exit", picture);
  if (mode == "song") {
    auto* widget = qobject_cast<QWidget*>(picture);
    if (widget == nullptr)
      return;
    report->watchSong_ = true;
    report->grabbing_ = true;
    report->emptyStaff_ = widget->grab().toImage();
    report->grabbing_ = false;
  }
  picture->installEventFilter(report);
}

bool FirstPaintReport::ShowsTheSong() const {
  auto* widget = qobject_cast<QWidget*>(parent());
  if (widget == nullptr)
    return false;
  // A window opened larger than it was made shows more staff: the part it was made with counts.
  // The grab paints the picture once more, which is no paint of the window's own.
  grabbing_ = true;
  const QImage now = widget->grab().toImage().copy(emptyStaff_.rect());
  grabbing_ = false;
  return now != emptyStaff_;
}

void FirstPaintReport::Exit() {
  exitRequested_ = true;
  QCoreApplication::exit(0);
}

bool FirstPaintReport::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Paint && !reported_) {
    reported_ = true;
    // Reported once the paint has been handled, from the event loop.
    QTimer::singleShot(0, this, [this] {
      std::printf("first-paint-ms %.2f\n", static_cast<double>(sinceStart_.nsecsElapsed()) / 1e6);
      std::fflush(stdout);
      if (exitAfter_)
        Exit();
    });
  }
  if (event->type() == QEvent::Paint && watchSong_ && !songReported_ && !grabbing_) {
    QTimer::singleShot(0, this, [this] {
      if (songReported_ || !ShowsTheSong())
        return;
      songReported_ = true;
      std::printf("song-shown-ms %.2f\n", static_cast<double>(sinceStart_.nsecsElapsed()) / 1e6);
      std::fflush(stdout);
      Exit();
    });
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace cantorelle
