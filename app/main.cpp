// cantorelle: the karaoke lyric editor. "cantorelle [FILE]" opens a .mid or .kar file given on
// the command line as the matching Load command would.
#include <QApplication>
#include <QElapsedTimer>
#include <QStringList>

#include "app/first_paint_report.h"
#include "platform/fluid_sequencer.h"
#include "platform/transport_control.h"
#include "ui/main_window.h"

int main(int argc, char* argv[]) {
  QElapsedTimer sinceStart;
  sinceStart.start();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Cantorelle Creator"));

  // The device reads CANTORELLE_SOUNDFONT itself; it must outlive the window.
  cantorelle::FluidSequencer device;
  auto* transport = new cantorelle::TransportControl(device);
  cantorelle::Form1 window(device, transport);
  transport->SetListener(&window);
  cantorelle::FirstPaintReport::WatchIfRequested(window.Picture1(), sinceStart);

  window.show();
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() > 1)
    window.OpenFromCommandLine(arguments.at(1));
  return QApplication::exec();
}
