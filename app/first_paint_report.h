#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QObject>

namespace cantorelle {

// With CANTORELLE_REPORT_FIRST_PAINT set, prints "first-paint-ms N" on stdout when the score
// picture is first painted, N counted from the program's start; with the value "exit" the
// program then ends. With the value "song" it goes on watching until the picture's own pixels
// show the song given on the command line (a grab of the picture, after a paint, differs from
// the empty staff it showed when the window was made), prints "song-shown-ms N" and ends. Used
// to measure the start-up time.
class FirstPaintReport : public QObject {
  Q_OBJECT

 public:
  // Watches the widget when the environment variable asks for it.
  static void WatchIfRequested(QObject* picture, const QElapsedTimer& sinceStart);
  // The report has asked the program to end. The first paint can come while a song given on
  // the command line is still loading, in the load's own event loop, before the main one runs:
  // the exit then ends only that loop, and the program must not enter the main one.
  static bool ExitRequested() { return exitRequested_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  FirstPaintReport(const QElapsedTimer& sinceStart, bool exitAfter, QObject* parent);
  void Exit();
  // After a paint: whether the picture now shows more than the empty staff.
  bool ShowsTheSong() const;

  QElapsedTimer sinceStart_;
  bool exitAfter_;
  bool reported_ = false;
  bool watchSong_ = false;
  bool songReported_ = false;
  mutable bool grabbing_ = false;
  QImage emptyStaff_;
  static inline bool exitRequested_ = false;
};

}  // namespace cantorelle
