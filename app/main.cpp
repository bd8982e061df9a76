// cantorelle: the karaoke lyric editor. "cantorelle [FILE]" opens a .mid or .kar file given on
// the command line as the matching Load command would.
#include <QApplication>
#include <QElapsedTimer>
#include <QObject>
#include <cstdio>
#include <vector>

#include "app/first_paint_report.h"
#include "model/error.h"
#include "platform/fluid_sequencer.h"
#include "platform/font_files.h"
#include "platform/karaoke_disc.h"
#include "platform/karaoke_video.h"
#include "platform/song_wav.h"
#include "platform/temporary_files.h"
#include "platform/transport_control.h"
#include "ui/export_commands.h"
#include "ui/file_names.h"
#include "ui/main_window.h"

namespace {

// The platform's notices and font problems, one line each on standard error: the window goes
// on without them.
void Say(const std::vector<cantorelle::Error>& errors) {
  for (const cantorelle::Error& error : errors)
    std::fprintf(stderr, "cantorelle: %s\n", error.Message.c_str());
}

}  // namespace

int main(int argc, char* argv[]) {
  QElapsedTimer sinceStart;
  sinceStart.start();
  // A save interrupted by SIGTERM, SIGINT or SIGHUP (a closed terminal) leaves no temporary
  // file beside its target.
  cantorelle::RemoveTemporaryFilesOnTermination();
  QApplication app(argc, argv);
  // The settings (the window's size and zoom, the options) live in ~/.config/Cantorelle/Cantorelle
  // Creator.conf.
  QApplication::setOrganizationName(QStringLiteral("Cantorelle"));
  QApplication::setApplicationName(QStringLiteral("Cantorelle Creator"));

  // The device reads CANTORELLE_SOUNDFONT itself (a soundfont it cannot load leaves it on its
  // silent clock, with a notice saying why); it must outlive the window.
  cantorelle::FluidSequencer device;
  const std::vector<cantorelle::Error> notices = device.TakeNotices();
  Say(notices);
  Say(cantorelle::CheckProgramFonts());
  auto* transport = new cantorelle::TransportControl(device);
  cantorelle::MainWindow window(device, transport);
  // The notices show in the status bar too, where a user who did not start the editor from a
  // terminal sees why the song is silent.
  const auto show = [&window](const std::vector<cantorelle::Error>& said) {
    if (!said.empty())
      window.ShowStatus(QString::fromStdString(said.back().Message));
  };
  show(notices);
  QObject::connect(&device, &cantorelle::FluidSequencer::NoticesWaiting, &device, [&device, show] {
    const std::vector<cantorelle::Error> said = device.TakeNotices();
    Say(said);
    show(said);
  });
  transport->SetListener(&window);
  // File > Export > UltraStar Song renders the song's audio with the sequencer's synthesizer.
  cantorelle::ExportCommands::Of(window)->SetWavRenderer(&cantorelle::RenderSongBytesToWav);
  // File > Export > Karaoke Video renders the preview's pictures with the synthesizer's sound.
  cantorelle::ExportCommands::Of(window)->SetVideoRenderer(&cantorelle::RenderKaraokeVideo);
  cantorelle::ExportCommands::Of(window)->SetDiscRenderer(&cantorelle::RenderKaraokeDisc);
  cantorelle::FirstPaintReport::WatchIfRequested(window.Picture1(), sinceStart);

  // The window opens where and as large as it was last closed.
  window.KeepGeometryInSettings();
  window.show();
  // The file's name is taken as the system's bytes: QApplication has removed its own options
  // from argv by now, and a name that is not valid UTF-8 still opens.
  if (argc > 1)
    window.OpenFromCommandLine(cantorelle::PathFromNative(argv[1]));
  if (cantorelle::FirstPaintReport::ExitRequested())
    return 0;
  return QApplication::exec();
}
