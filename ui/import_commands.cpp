// File > Import Song: the file read and imported on the load's worker thread, the Import Song
// dialog, and the imported song opened as Load MID File opens a song.
#include "ui/import_commands.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_store.h"
#include "songimport/song_import.h"
#include "ui/busy_pointer.h"
#include "ui/feature_commands.h"
#include "ui/file_names.h"
#include "ui/import_song_dialog.h"
#include "ui/load_progress.h"
#include "ui/main_window.h"
#include "ui/message_boxes.h"

namespace cantorelle {
namespace {

const QString kImportFilter = QStringLiteral(
    "MIDI, Karaoke and UltraStar Files (*.MID *.MIDI *.KAR *.SMF *.TXT);;"
    "MIDI and Karaoke Files (*.MID *.MIDI *.KAR *.SMF);;UltraStar Song Texts (*.TXT);;"
    "All Files (*)");
const QString kSongFilter =
    QStringLiteral("MIDI and Karaoke Files (*.MID *.MIDI *.KAR *.SMF);;All Files (*)");

// An UltraStar song text holds no music: its syllables go onto a MIDI song the user names.
bool IsSongTextPath(const QString& path) {
  return path.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive);
}

// One import's read, shared by the window thread and the worker that runs it: the worker touches
// nothing of the window.
struct ImportJob {
  std::string native;
  std::string shown;       // the file's name as the user sees it, for the import's messages
  std::string textNative;  // an UltraStar text whose syllables go onto the song; empty for none
  std::string textShown;
  FileStamp stamp;
  std::optional<songimport::ImportedSong> song;
  std::string failure;  // the message naming the file and why it was refused
};

// Reads the whole file through the file module, with the limits of every load (a regular file
// of at most the song limit), then imports it.
// The file's bytes, or nullopt with the job's failure naming the file and why.
std::optional<std::vector<uint8_t>> ReadForImport(ImportJob& job, const std::string& native,
                                                  const std::string& shown, FileStamp* stamp) {
  Result<std::vector<uint8_t>> bytes = ReadFileBytes(native, kSongFileLimit, stamp);
  if (!bytes) {
    // The module's message is "cannot read PATH: reason"; the message names the file itself.
    const std::string prefix = "cannot read " + native + ": ";
    const std::string& message = bytes.Message();
    job.failure = shown + " cannot be imported.\n" +
                  (message.starts_with(prefix) ? message.substr(prefix.size()) : message);
    return std::nullopt;
  }
  return std::move(bytes.Value());
}

void RunImport(ImportJob& job) {
  const auto bytes = ReadForImport(job, job.native, job.shown, &job.stamp);
  if (!bytes) {
    return;
  }
  Result<songimport::ImportedSong> imported = songimport::ImportSong(*bytes, job.shown);
  if (!imported) {
    job.failure = imported.Message();  // names the file as shown
    return;
  }
  if (!job.textNative.empty()) {
    FileStamp textStamp;
    const auto text = ReadForImport(job, job.textNative, job.textShown, &textStamp);
    if (!text) {
      return;
    }
    const auto placed = songimport::ImportSongText(imported.Value(), *text, job.textShown);
    if (!placed) {
      job.failure = placed.Message();
      return;
    }
  }
  job.song = std::move(imported.Value());
}

}  // namespace

ImportCommands::ImportCommands(MainWindow& window) : QObject(&window), window_(window) {
  setObjectName(QStringLiteral("ImportCommands"));
  QMenu* file = window.FileMenu();
  auto* action = new QAction(QStringLiteral("&Import Song..."), &window);
  action->setObjectName(QStringLiteral("ImportSong"));
  action->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
  // Right after Load KAR File: the three ways to open a song stand together.
  file->insertAction(EntryAfter(*file, QStringLiteral("LoadKAR")), action);
  window.AddWindowCommand(action);
  connect(action, &QAction::triggered, this, &ImportCommands::ImportSongClick);
}

void ImportCommands::ImportSongClick() {
  if (!window_.ConfirmUnsavedChangesFirst())
    return;
  const QString path = window_.AskFileToOpen(kImportFilter);
  if (path.isEmpty())
    return;
  ImportFile(path);
}

// Reads and imports the file on a worker thread while the window goes on painting (a progress
// dialog with Cancel shows should it take more than half a second). A refused file, a cancelled
// read or a cancelled dialog leaves the open song, its lyrics, dialogs and the sequencer as they
// were.
bool ImportCommands::ImportFile(const QString& path) {
  if (!IsSongTextPath(path))
    return ImportSongWithText(path, QString());
  const QString song = AskSongFor(path);
  return !song.isEmpty() && ImportSongWithText(song, path);
}

// The MIDI song for an UltraStar text: the dialog starts in the text's folder, on a song of the
// same name when there is one.
QString ImportCommands::AskSongFor(const QString& textPath) {
  const QFileInfo text(textPath);
  QFileDialog dialog(&window_, tr("Choose the MIDI Song for %1").arg(text.fileName()));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilter(kSongFilter);
  dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
  dialog.setDirectory(text.absolutePath());
  for (const char* suffix : {".kar", ".mid", ".KAR", ".MID"}) {
    const QString same =
        text.absolutePath() + QLatin1Char('/') + text.completeBaseName() + QLatin1String(suffix);
    if (QFileInfo::exists(same)) {
      dialog.selectFile(same);
      break;
    }
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return {};
  return dialog.selectedFiles().constFirst();
}

bool ImportCommands::ImportSongWithText(const QString& path, const QString& textPath) {
  auto job = std::make_shared<ImportJob>();
  job->native = NativePath(path);
  job->shown = DisplayPath(path).toStdString();
  if (!textPath.isEmpty()) {
    job->textNative = NativePath(textPath);
    job->textShown = DisplayPath(textPath).toStdString();
  }
  const QString title = QString::fromLatin1(kAppTitle);
  bool finished = false;
  {
    BusyPointer busy;
    finished = RunWithProgress(
        &window_,
        QStringLiteral("Importing ") + QDir::toNativeSeparators(path) + QStringLiteral("..."),
        [job] { RunImport(*job); });
  }
  if (!finished)
    return false;  // cancelled: the worker's result is dropped with the job
  if (!job->song) {
    ShowMessage(&window_, QString::fromStdString(job->failure), title, QMessageBox::Warning);
    return false;
  }
  std::optional<songimport::ImportedSong> chosen =
      ImportSongDialog::Run(&window_, std::move(*job->song));
  if (!chosen)
    return false;

  // The dialog showed the repairs and remarks; what the opening finds on its own (a line too
  // long for a karaoke file, a song the device cannot play) it says itself.
  Song song = std::move(chosen->Loaded);
  song.OctaveShift = window_.Document().CurrentSong().OctaveShift;
  window_.OpenReadSong(path, std::move(song), job->stamp, true, SongOpener::Import);
  return true;
}

}  // namespace cantorelle
