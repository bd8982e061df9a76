/*
 * Installs an event filter on a widget when an environment variable asks for it; the widget's
 * first paint event then queues a single printout of the elapsed milliseconds, optionally followed
 * by the program's exit.
 */
#include "app/first_paint_report.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <cstdio>

namespace cantorelle {

FirstPaintReport::FirstPaintReport(const QElapsedTimer& sinceStart, bool exitAfter, QObject* parent)
    : QObject(parent), sinceStart_(sinceStart), exitAfter_(exitAfter) {}

void FirstPaintReport::WatchIfRequested(QObject* picture, const QElapsedTimer& sinceStart) {
  const QByteArray mode = qgetenv("CANTORELLE_REPORT_FIRST_PAINT");
  if (mode.isEmpty() || picture == nullptr)
    return;
  // The picture is the report's parent, so Qt deletes the report along with it.
  auto* report = new FirstPaintReport(sinceStart, mode == "exit", picture);
  picture->installEventFilter(report);
}

bool FirstPaintReport::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Paint && !reported_) {
    // Set here, not in the timer's callback, so a second paint arriving before that runs queues no
    // second report.
    reported_ = true;
    // Reported once the paint has been handled, from the event loop.
    QTimer::singleShot(0, this, [this] {
      std::printf("first-paint-ms %.2f\n", static_cast<double>(sinceStart_.nsecsElapsed()) / 1e6);
      std::fflush(stdout);
      if (exitAfter_) {
        exitRequested_ = true;
        QCoreApplication::exit(0);
      }
    });
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace cantorelle
