#pragma once

#include <QElapsedTimer>
#include <QObject>

namespace cantorelle {

// With CANTORELLE_REPORT_FIRST_PAINT set, prints "first-paint-ms N" on stdout when the score
// picture is first painted, N counted from the program's start; with the value "exit" the
// program then ends. Used to measure the start-up time.
class FirstPaintReport : public QObject {
  Q_OBJECT

 public:
  // Watches the widget when the environment variable asks for it.
  static void WatchIfRequested(QObject* picture, const QElapsedTimer& sinceStart);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  FirstPaintReport(const QElapsedTimer& sinceStart, bool exitAfter, QObject* parent);

  QElapsedTimer sinceStart_;
  bool exitAfter_;
  bool reported_ = false;
};

}  // namespace cantorelle
