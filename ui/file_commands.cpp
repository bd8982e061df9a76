// File menu: Load MID File and Load KAR File (the load commands), and the window's file dialogs,
// its open of a song read in full and of a file given on the command line.
#include "ui/file_commands.h"

#include <unistd.h>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <array>
#include <cstdint>
#include <future>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "edit/song_load.h"
#include "kar/info_lines.h"
#include "lyrics/melody_track.h"
#include "model/singers.h"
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

// A file this large takes long enough to read that its progress dialog shows at once rather than
// after a half second of an empty staff.
constexpr qint64 kBigSongBytes = qint64{8} << 20;

// A failed read or load: the messages to show, in order.
using ReadFailure = std::vector<Error>;

// Everything a load takes from the file, read in full before anything of the open song changes.
struct LoadedFile {
  FileStamp stamp;  // what the file held when read, to notice later changes by other programs
  Song song;
  SongFindings found;  // on the worker too, as every open's
  // What the load noticed of the song (a duet opened with one singer), shown once it is open.
  std::vector<std::string> notices;
};

// Reads the file through the file module, which takes regular files of at most the song limit
// only, so that a pipe cannot block the window and a device or a huge file cannot exhaust it.
// A file that is there but cannot be read gives the module's reason first; a missing one only the
// generic message, as a failed load always gave.
bool ReadWholeFile(const std::string& native, std::vector<uint8_t>& bytes, FileStamp& stamp,
                   ReadFailure& failure) {
  Result<std::vector<uint8_t>> read = ReadFileBytes(native, kSongFileLimit, &stamp);
  if (!read) {
    Error generic = GenericLoadError(native);
    if (::access(native.c_str(), F_OK) == 0)
      failure.push_back(Error{ErrorKind::Io, read.Message()});
    else
      generic.Message += "\nThe file does not exist.";
    failure.push_back(std::move(generic));
    return false;
  }
  bytes = std::move(read.Value());
  return true;
}

// The load's generic message as the window shows it: its first line names the file as the user
// sees its name; the reason on the lines after it stays.
std::string DisplayedLoadError(const std::string& message, const QString& path) {
  const std::size_t lineEnd = message.find('\n');
  return "An error has occured while loading " + DisplayPath(path).toStdString() + "." +
         (lineEnd == std::string::npos ? std::string() : message.substr(lineEnd));
}

// The findings of the song beside its meter, however that was read.
SongFindings FindingsWithMeter(const Song& song, SongMeter meter) {
  const int32_t named = FirstSingerMelody(song);
  return SongFindings{std::move(meter), named != 0 ? named : PickMelodyTrack(song),
                      SongPitches(song)};
}

// The meter walks the file's bytes beside the song's reading, on a thread of its own; the bytes
// stay here until both have finished, then become the song's.
bool ReadSongAndMeter(const LoadRequest& request, std::vector<uint8_t> bytes, LoadedFile& loaded,
                      ReadFailure& failure) {
  const std::span<const uint8_t> view(bytes.data(), bytes.size());
  std::future<SongMeter> meter =
      std::async(std::launch::async, [view] { return ReadSongMeter(view); });
  Result<Song, LoadFailure> song = ReadSongOnly(view, request);
  SongMeter read = meter.get();
  if (!song) {
    failure = std::move(song.Error().Messages);
    return false;
  }
  loaded.song = std::move(song.Value());
  loaded.song.SourceBytes = std::move(bytes);  // the buffer itself: the readers' view stays valid
  loaded.found = FindingsWithMeter(loaded.song, std::move(read));
  return true;
}

// Runs on the load's worker thread: touches nothing of the window. The bytes go through the one
// load path; the song then owns them.
bool ReadSongFile(const LoadRequest& request, LoadedFile& loaded, ReadFailure& failure) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(request.Path, bytes, loaded.stamp, failure))
    return false;
  return ReadSongAndMeter(request, std::move(bytes), loaded, failure);
}

// One load's read, shared by the window thread and the worker that runs it.
struct ReadJob {
  LoadedFile loaded;
  ReadFailure failure;
  bool ok = false;
};

}  // namespace

SongFindings FindSongFindings(const Song& song) {
  return FindingsWithMeter(song, ReadSongMeter(song.SourceBytes));
}

QString MainWindow::AskOpenPath(const QString& filter) {
  QFileDialog dialog(this);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilter(filter);
  return AskPath(dialog);
}

// Runs one of the three file dialogs: Qt's own dialog, so that it behaves the same everywhere,
// starting at the proposed path where one is given, else at the path chosen last in any of them.
// Empty when cancelled.
QString MainWindow::AskPath(QFileDialog& dialog, const QString& proposed) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // "*.MID" also lists song.mid: the file system's names are matched without regard to case.
  dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
  if (!proposed.isEmpty())
    dialog.selectFile(proposed);
  else if (!lastDialogPath_.isEmpty())
    dialog.selectFile(lastDialogPath_);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return {};
  lastDialogPath_ = dialog.selectedFiles().constFirst();
  return lastDialogPath_;
}

void MainWindow::LoadMidClick() {
  loading_.LoadCommand(false);
}

void MainWindow::LoadKarClick() {
  loading_.LoadCommand(true);
}

void LoadCommands::LoadCommand(bool kar) {
  if (!host_.ConfirmUnsavedChanges())
    return;
  const QString path = host_.AskFileToOpen(kar ? kKaraokeFilter : kMidiFilter);
  if (path.isEmpty())
    return;
  LoadFile(path, kar);
}

bool MainWindow::OpenFromCommandLine(const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  return LoadSongFile(absolute, absolute.endsWith(QStringLiteral(".kar"), Qt::CaseInsensitive));
}

bool MainWindow::LoadSongFile(const QString& path, bool kar) {
  lastDialogPath_ = path;
  return LoadFile(path, kar);
}

void MainWindow::RememberSong(const QString& path, SongOpener opener) {
  emit songRemembered(QFileInfo(path).absoluteFilePath(), opener);
}

// Reads the whole file and runs the readers first, on a worker thread while the window goes on
// painting (a progress dialog with Cancel shows should it take more than half a second): a file
// that fails to load, or a load cancelled, leaves the open song, its lyrics, information lines,
// track boxes, paths and the sequencer as they were.
bool LoadCommands::LoadFile(const QString& path, bool kar) {
  auto job = std::make_shared<ReadJob>();
  const LoadRequest request{NativePath(path), kar, host_.CurrentSong().OctaveShift,
                            &job->loaded.notices};
  bool finished = false;
  {
    BusyPointer busy;
    finished = RunWithProgress(
        &window_,
        QStringLiteral("Loading ") + QDir::toNativeSeparators(path) + QStringLiteral("..."),
        [job, request, before = beforeReadForTests_] {
          if (before)
            before();
          job->ok = ReadSongFile(request, job->loaded, job->failure);
        },
        QFileInfo(path).size() >= kBigSongBytes);
  }
  if (!finished)
    return false;  // cancelled: the worker's result is dropped with the job
  if (!job->ok) {
    for (const Error& error : job->failure) {
      // The load's own message names the file as the user sees its name.
      if (error.Kind == ErrorKind::Load)
        host_.ShowError(Error{ErrorKind::Load, DisplayedLoadError(error.Message, path)});
      else if (HasMessage(error))
        host_.ShowError(error);
    }
    return false;
  }
  host_.OpenReadSong(path, std::move(job->loaded.song), job->loaded.stamp, kar, std::nullopt,
                     std::move(job->loaded.found));
  for (const std::string& notice : job->loaded.notices)
    ShowMessage(&window_, QString::fromStdString(notice), QString::fromLatin1(kAppTitle),
                QMessageBox::Warning);
  return true;
}

// A song read in full opens: the document, the information dialogs, the track boxes, the
// sequencer and the first page change only now.
void MainWindow::OpenReadSong(const QString& path, Song read, const FileStamp& stamp,
                              bool drawLyrics, std::optional<SongOpener> opener,
                              SongFindings found) {
  // Taken before the document's observers hear of the open, so that none of them finds the
  // findings of the song before.
  meter_ = std::move(found.Meter);
  pitches_ = std::move(found.Pitches);
  document_.Open(std::move(read), found.MelodyTrack);
  saving_.RememberDiskFile(NativePath(path), stamp);
  RememberSong(path, opener.value_or(drawLyrics ? SongOpener::KaraokeFile : SongOpener::MidiFile));
  // The dialogs show, and a save writes, what the song holds: a line longer than a karaoke file
  // stores is cut now, as an edit the user can see and take back, rather than kept whole and
  // refused at the save.
  std::array<std::string, 2> fileInfo = document_.CurrentSong().FileInfoLines;
  std::array<std::string, 3> songInfo = document_.CurrentSong().SongInfoLines;
  const std::vector<std::string> cutLines = CutLongInfoLines(fileInfo, songInfo);
  if (!cutLines.empty()) {
    document_.Apply(SetFileInfo{fileInfo});
    document_.Apply(SetSongInfo{songInfo});
  }
  const Song& song = document_.CurrentSong();
  fileInfoDialog_->SetLines(song.FileInfoLines);
  songInfoDialog_->SetLines(song.SongInfoLines);
  // The track boxes belong to the song: its tracks are shown (its drum tracks hidden, when the
  // View option says so), the track numbers it does not have greyed. The page is painted once,
  // below.
  settingTrackBoxes_ = true;
  for (int t = 1; t <= 16; ++t)
    tracksDialog_->SetTrackBoxValue(t, InitialTrackBox(song, t, hidesDrums_));
  settingTrackBoxes_ = false;
  tracksDialog_->DescribeTracks(song);

  OpenInDevice();
  FitPictureToSong();
  hscroll1_->setRange(0, song.Length);
  hscroll1_->setSingleStep(1);
  hscroll1_->setPageStep(PageTurnSteps(PageSteps()));
  hscroll1_->setValue(0);
  PaintLoadedPage(drawLyrics);
  // The lyric box shows the edit cursor's lyric, never text left from the previous song, which
  // the next Enter would store into the new one.
  SetLyricBoxText(LyricAt(song, song.Lyrics.Current));
  if (!cutLines.empty())
    ReportCutInfoLines(path, cutLines);
  if (!device_.CanPlay()) {
    const Error& why = device_.OpenError();
    ShowError(Error{why.Kind == ErrorKind::Unexplained ? ErrorKind::General : why.Kind,
                    DisplayPath(path).toStdString() + " cannot be played.\n" +
                        (HasMessage(why) ? why.Message : "The sequencer cannot open it.")});
  }
}

// The device plays the bytes the document holds, never the file again: a file replaced or
// removed since the load cannot make it play another song, or none.
void MainWindow::OpenInDevice() {
  device_.Run(SequencerCommand::Close);
  device_.SetKnownLength(document_.CurrentSong().Length);
  device_.SetDeviceType("Sequencer");
  device_.Open(document_.CurrentSong().SourceBytes);
  device_.SetTimeFormat(kTimeFormatSongPointer);
  device_.SetUpdateInterval(0);
}

void MainWindow::ReportCutInfoLines(const QString& path, const std::vector<std::string>& lines) {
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

// The first page of a freshly loaded song: staff, notes, the lyric row of a karaoke file, and
// the edit cursor at step 0 in light red.
void MainWindow::PaintLoadedPage(bool kar) {
  ScoreContext ctx = Score();
  DrawPageGround(ctx, 0);
  DrawNotes(ctx, 0);
  if (kar)
    DrawLyrics(ctx, 0);
  DrawColumnIn(kLightRed, 0);
  ShowPicture();
}

}  // namespace cantorelle
