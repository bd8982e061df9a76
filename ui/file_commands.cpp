// File menu: Load MID File and Load KAR File, the file dialogs, and opening a file given on the
// command line.
#include <unistd.h>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kar/info_lines.h"
#include "kar/kar_reader.h"
#include "model/midi_reader.h"
#include "platform/file_store.h"
#include "score/drawing_passes.h"
#include "score/score_layout.h"
#include "ui/busy_pointer.h"
#include "ui/file_names.h"
#include "ui/load_progress.h"
#include "ui/main_window.h"
#include "ui/message_boxes.h"
#include "ui/page_repaint.h"

namespace cantorelle {
namespace {

const QString kMidiFilter = QStringLiteral("MIDI Files (*.MID)");
const QString kKaraokeFilter = QStringLiteral("Karaoke Files (*.KAR)");

// Everything a load takes from the file, read in full before anything of the open song changes.
struct LoadedFile {
  std::vector<uint8_t> bytes;
  FileStamp stamp;  // what the file held when read, to notice later changes by other programs
  MidiLayer midi;
  KarLayer kar;
};

// A failed read: the reader's own message (possibly empty) and the title of its message box.
struct ReadFailure {
  std::string message;
  QString title = QString::fromLatin1(kAppTitle);
};

// Reads the file through the file module, which takes regular files of at most the song limit
// only, so that a pipe cannot block the window and a device or a huge file cannot exhaust it.
// A file that is there but cannot be read gives the module's reason first; a missing one only the
// generic message, as a failed load always gave.
bool ReadWholeFile(const QString& path, LoadedFile& loaded, ReadFailure& failure) {
  const std::string native = NativePath(path);
  Result<std::vector<uint8_t>> read = ReadFileBytes(native, kSongFileLimit, &loaded.stamp);
  if (!read) {
    if (::access(native.c_str(), F_OK) == 0)
      failure.message = read.Message();
    return false;
  }
  loaded.bytes = std::move(read.Value());
  return true;
}

// Runs on the load's worker thread: touches nothing of the window.
bool ReadSongFile(const QString& path, bool kar, LoadedFile& loaded, ReadFailure& failure) {
  if (!ReadWholeFile(path, loaded, failure))
    return false;
  const std::string name = NativePath(path);
  Result<MidiLayer> midi = LoadMidiFile(loaded.bytes, name, kar);
  if (!midi) {
    failure.message = midi.Message();
    return false;
  }
  loaded.midi = std::move(midi.Value());
  if (kar) {
    Result<KarLayer> layer =
        LoadKarLyrics(loaded.bytes, name, loaded.midi.Division, loaded.midi.Length);
    if (!layer) {
      failure.message = layer.Message();
      failure.title = QString::fromStdString(KarMessageTitle(layer.Message()));
      return false;
    }
    loaded.kar = std::move(layer.Value());
  }
  return true;
}

// The new song: everything but the octave shift comes from the file.
Song SongFrom(LoadedFile& loaded, const std::string& path, bool kar, int32_t octaveShift) {
  Song song;
  song.OctaveShift = octaveShift;
  song.TrackCount = loaded.midi.TrackCount;
  song.Division = loaded.midi.Division;
  song.Tracks = std::move(loaded.midi.Tracks);
  song.Length = loaded.midi.Length;
  const auto steps = static_cast<size_t>(std::max<int32_t>(song.Length, 0)) + 1;
  song.Lyrics.Text = std::move(loaded.kar.Lyrics);
  song.Lyrics.Text.resize(steps);
  song.Lyrics.Current = 0;
  song.SourcePath = path;
  song.SourceIsKar = kar;
  song.SavePath = kar ? path : std::string();
  song.FileInfoLines = loaded.kar.FileInfoLines;
  song.SongInfoLines = loaded.kar.SongInfoLines;
  song.SourceBytes = std::move(loaded.bytes);
  return song;
}

// One load's read, shared by the window thread and the worker that runs it.
struct ReadJob {
  LoadedFile loaded;
  ReadFailure failure;
  bool ok = false;
};

}  // namespace

QString Form1::AskOpenPath(const QString& filter) {
  QFileDialog dialog(this);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilter(filter);
  return AskPath(dialog);
}

// Runs one of the three file dialogs: Qt's own dialog, so that it behaves the same everywhere,
// starting at the path chosen last in any of them. Empty when cancelled.
QString Form1::AskPath(QFileDialog& dialog) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // "*.MID" also lists song.mid: the file system's names are matched without regard to case.
  dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
  if (!lastDialogPath_.isEmpty())
    dialog.selectFile(lastDialogPath_);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return {};
  lastDialogPath_ = dialog.selectedFiles().constFirst();
  return lastDialogPath_;
}

void Form1::LoadMidClick() {
  LoadCommand(false);
}

void Form1::LoadKarClick() {
  LoadCommand(true);
}

void Form1::LoadCommand(bool kar) {
  if (!ConfirmUnsavedChanges())
    return;
  const QString path = AskOpenPath(kar ? kKaraokeFilter : kMidiFilter);
  if (path.isEmpty())
    return;
  LoadFile(path, kar);
}

bool Form1::OpenFromCommandLine(const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  lastDialogPath_ = absolute;
  return LoadFile(absolute, absolute.endsWith(QStringLiteral(".kar"), Qt::CaseInsensitive));
}

// Reads the whole file and runs the readers first, on a worker thread while the window goes on
// painting (a progress dialog with Cancel shows should it take more than half a second): a file
// that fails to load, or a load cancelled, leaves the open song, its lyrics, information lines,
// track boxes, paths and the sequencer as they were.
bool Form1::LoadFile(const QString& path, bool kar) {
  auto job = std::make_shared<ReadJob>();
  bool finished = false;
  {
    BusyPointer busy;
    finished = RunWithProgress(
        this, QStringLiteral("Loading ") + QDir::toNativeSeparators(path) + QStringLiteral("..."),
        [job, path, kar, before = beforeReadForTests_] {
          if (before)
            before();
          job->ok = ReadSongFile(path, kar, job->loaded, job->failure);
        });
  }
  if (!finished)
    return false;  // cancelled: the worker's result is dropped with the job
  LoadedFile& loaded = job->loaded;
  if (!job->ok) {
    ReportLoadFailure(path, job->failure.message, job->failure.title);
    return false;
  }
  const std::string name = NativePath(path);
  song_ = SongFrom(loaded, name, kar, song_.OctaveShift);
  RememberDiskFile(name, loaded.stamp);
  // The dialogs show, and a save writes, what the song holds: a line longer than a karaoke file
  // stores is cut now, and the user told, rather than kept whole and refused at the save.
  const std::vector<std::string> cutLines =
      CutLongInfoLines(song_.FileInfoLines, song_.SongInfoLines);
  modified_ = !cutLines.empty();
  form3_->SetLines(song_.FileInfoLines);
  form4_->SetLines(song_.SongInfoLines);
  // Track numbers the song does not have are greyed; the page is painted once, below.
  settingTrackBoxes_ = true;
  for (int t = song_.TrackCount + 1; t <= 16; ++t)
    form2_->SetTrackBoxValue(t, 2);
  settingTrackBoxes_ = false;

  device_.SetCommand("Close");
  device_.SetFileName(name);
  device_.SetDeviceType("Sequencer");
  device_.SetCommand("Open");
  device_.SetTimeFormat(kTimeFormatSongPointer);
  device_.SetUpdateInterval(0);

  hscroll1_->setRange(0, song_.Length);
  hscroll1_->setSingleStep(1);
  hscroll1_->setPageStep(12);
  hscroll1_->setValue(0);
  PaintLoadedPage(kar);
  // The lyric box shows the edit cursor's lyric, never text left from the previous song, which
  // the next Enter would store into the new one.
  SetLyricBoxText(LyricAt(song_, song_.Lyrics.Current));
  if (!cutLines.empty())
    ReportCutInfoLines(path, cutLines);
  return true;
}

void Form1::ReportCutInfoLines(const QString& path, const std::vector<std::string>& lines) {
  QStringList names;
  for (const std::string& line : lines)
    names << QString::fromStdString(line);
  ShowMessage(this,
              QStringLiteral("%1 of %2 has more than %3 characters, more than a karaoke file can "
                             "store. The song keeps the first %3, and a save writes them.")
                  .arg(names.join(QStringLiteral(", ")), DisplayPath(path))
                  .arg(kInfoLineMaxCharacters),
              QString::fromLatin1(kAppTitle), QMessageBox::Warning);
}

void Form1::ReportLoadFailure(const QString& path, const std::string& readerMessage,
                              const QString& readerTitle) {
  if (!readerMessage.empty())
    ShowMessage(this, QString::fromStdString(readerMessage), readerTitle, QMessageBox::Warning);
  ShowMessage(this,
              QStringLiteral("An error has occured while loading ") + DisplayPath(path) +
                  QStringLiteral("."),
              QString::fromLatin1(kAppTitle), QMessageBox::Warning);
}

// The first page of a freshly loaded song: staff, notes, the lyric row of a karaoke file, and
// the edit cursor at step 0 in light red.
void Form1::PaintLoadedPage(bool kar) {
  ScoreContext ctx = Score();
  ctx.picture.Clear();
  DrawStaff(ctx.picture);
  DrawNotes(ctx, 0);
  if (kar)
    DrawLyrics(ctx, 0);
  DrawColumnIn(kLightRed, 0);
  ShowPicture();
}

}  // namespace cantorelle
