// cantorelle-kar-video: the export of a karaoke video in a program of its own. The painting
// (Qt's GUI library, on its offscreen platform: no display is needed) and FFmpeg's encoders
// would slow every start of cantorelle-kar; cantorelle-kar starts this program only for
// "export --mp4".
#include <QGuiApplication>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/console.h"
#include "cli/video_command.h"
#include "platform/temporary_files.h"

int main(int argc, char** argv) {
  // A video being written is not left behind half-done when the render is interrupted.
  cantorelle::RemoveTemporaryFilesOnTermination();
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's notes (such as a missing XDG_RUNTIME_DIR) are not the tool's messages.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
      if (type == QtCriticalMsg || type == QtFatalMsg) {
        cantorelle::PrintError(text.toStdString());
      }
    });
    int qtArgc = 1;
    QGuiApplication application(qtArgc, argv);
    return cantorelle::RunVideoExportCommand(args);
  } catch (const std::bad_alloc&) {
    cantorelle::PrintError("out of memory");
  } catch (const std::exception& e) {
    cantorelle::PrintError(std::string("internal error: ") + e.what());
  }
  return cantorelle::kExitFailure;
}
