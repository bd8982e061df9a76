#pragma once

#include <QCursor>
#include <QGuiApplication>

namespace cantorelle {

// The arrow with hourglass while a file is read or written; the default pointer again when the
// guard goes out of scope, whichever way the work ends.
class BusyPointer {
 public:
  BusyPointer() { QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor)); }
  ~BusyPointer() { QGuiApplication::restoreOverrideCursor(); }
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;
};

}  // namespace cantorelle
