// File menu: Save As (with the choice of the text encoding and of lyric events) and Save, and
// the question whether to save changed lyrics first.
#include "ui/save_file.h"

#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <algorithm>
#include <optional>
#include <span>
#include <string>

#include "edit/song_document.h"
#include "edit/song_save.h"
#include "platform/file_store.h"
#include "ui/busy_pointer.h"
#include "ui/file_names.h"
#include "ui/message_boxes.h"

namespace cantorelle {
namespace {

const QString kKaraokeFilter = QStringLiteral("Karaoke Files (*.KAR)");

// Writes the bytes through the file module: a temporary file beside the target, every byte
// written, synced and closed, then renamed over the target; a failure at any step leaves the old
// file as it was. The failure carries the system's reason; the stamp of the written file is
// stored in stamp.
Result<Done> WriteWholeFile(const std::string& native, std::span<const uint8_t> bytes,
                            FileStamp& stamp) {
  BusyPointer busy;
  const Result<Done> written = WriteFileAtomically(native, bytes, &stamp);
  if (written)
    return Done{};
  // The window names the file itself: the failure keeps only the reason.
  return Result<Done>::Failure(ErrorKind::Io, WriteFailureReason(written.Message(), native));
}

// The row that Save As adds below the file dialog's name and type boxes: the encoding of the
// file's texts (windows-1252, which every karaoke player reads; the song's own, as imported;
// UTF-8) and whether the file also carries a track of lyric events, for players that read only
// those. Both start as the song has them.
class SaveOptionsRow {
 public:
  SaveOptionsRow(QFileDialog& dialog, const Song& song) {
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    encoding_ = new QComboBox(&dialog);
    encoding_->setObjectName(QStringLiteral("TextEncodingBox"));
    for (const std::string& name : SaveAsEncodings(song))
      encoding_->addItem(QString::fromStdString(name));
    encoding_->setCurrentIndex(
        std::max(0, encoding_->findText(QString::fromStdString(song.TextEncoding))));
    lyricEvents_ = new QCheckBox(QStringLiteral("Also write lyric events"), &dialog);
    lyricEvents_->setObjectName(QStringLiteral("LyricEventsBox"));
    lyricEvents_->setChecked(song.WritesLyricEvents);
    auto* label = new QLabel(QStringLiteral("Text &encoding:"), &dialog);
    label->setBuddy(encoding_);
    if (grid != nullptr) {
      const int row = grid->rowCount();
      grid->addWidget(label, row, 0);
      grid->addWidget(encoding_, row, 1);
      grid->addWidget(lyricEvents_, row + 1, 1);
    } else if (QLayout* layout = dialog.layout()) {
      layout->addWidget(label);
      layout->addWidget(encoding_);
      layout->addWidget(lyricEvents_);
    }
  }

  SaveChoices Choices() const {
    return SaveChoices{encoding_->currentText().toStdString(), lyricEvents_->isChecked()};
  }

 private:
  QComboBox* encoding_ = nullptr;
  QCheckBox* lyricEvents_ = nullptr;
};

// The name Save As proposes: the song's own name with the .kar extension, in the song's folder
// (song.mid gives song.kar), so that one Enter never proposes to replace the MIDI file the song
// came from with a karaoke file.
QString ProposedSavePath(const Song& song) {
  const std::string& from = song.SavePath.empty() ? song.SourcePath : song.SavePath;
  if (from.empty())
    return {};
  const QFileInfo file(PathFromNative(from));
  return file.dir().filePath(file.completeBaseName() + QStringLiteral(".kar"));
}

}  // namespace

QString SaveCommands::AskSavePath(SaveChoices& choices) {
  QFileDialog dialog(&window_);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(kKaraokeFilter);
  // A name typed without an extension is used as typed; replacing a file is asked first.
  dialog.setDefaultSuffix(QString());
  // Qt's own dialog, whose layout takes the options row.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  const SaveOptionsRow options(dialog, host_.Document().CurrentSong());
  const QString path = host_.AskPath(dialog, ProposedSavePath(host_.Document().CurrentSong()));
  if (!path.isEmpty())
    choices = options.Choices();
  return path;
}

bool SaveCommands::HasSongToSave() {
  if (host_.Document().HasSong())
    return true;
  host_.ShowError(Error{ErrorKind::General, kNoSongToSaveMessage});
  return false;
}

bool SaveCommands::SaveAs() {
  if (!HasSongToSave())
    return false;
  SaveChoices choices;
  const QString path = AskSavePath(choices);
  return !path.isEmpty() && WriteSong(path, choices);
}

bool SaveCommands::Save() {
  const std::string savePath = host_.Document().CurrentSong().SavePath;
  if (savePath.empty())
    return SaveAs();
  if (!HasSongToSave())
    return false;
  switch (AskIfChangedOnDisk(savePath)) {
    case ChangedFileAnswer::Overwrite:
      return WriteSong(PathFromNative(savePath));
    case ChangedFileAnswer::SaveAs:
      return SaveAs();
    case ChangedFileAnswer::Cancel:
      break;
  }
  return false;
}

void SaveCommands::RememberDiskFile(const std::string& native, const FileStamp& stamp) {
  diskFile_ = native;
  diskStamp_ = stamp;
}

// Another program, or a second window on the same file, may have replaced the file since this
// window read or wrote it: replacing it then would silently drop those changes, so the user
// chooses. A file that is gone, or one this window never read, has nothing to lose; one that is
// there but cannot be read any more (a pipe in its place, a file grown past the limit) has
// changed.
SaveCommands::ChangedFileAnswer SaveCommands::AskIfChangedOnDisk(const std::string& native) {
  if (native != diskFile_)
    return ChangedFileAnswer::Overwrite;
  const std::optional<FileStamp> now = [&] {
    BusyPointer busy;
    return StampOfFile(native);
  }();
  if (now ? *now == diskStamp_ : ::access(native.c_str(), F_OK) != 0)
    return ChangedFileAnswer::Overwrite;
  switch (AskToReplaceChangedFile(&window_, DisplayPath(PathFromNative(native)))) {
    case QMessageBox::Save:
      return ChangedFileAnswer::Overwrite;
    case QMessageBox::SaveAll:
      return ChangedFileAnswer::SaveAs;
    default:
      return ChangedFileAnswer::Cancel;
  }
}

// The one save path: the writer's bytes for the document's song, written atomically; the
// document is saved (unmodified, saved at path) once they are on disk.
bool SaveCommands::WriteSong(const QString& path, const SaveChoices& choices) {
  const QString title = QString::fromLatin1(kAppTitle);
  const std::string native = NativePath(path);
  FileStamp stamp;
  const Result<Done> saved = SaveDocument(
      host_.Document(), native,
      [&stamp](const std::string& target, std::span<const uint8_t> bytes) {
        return WriteWholeFile(target, bytes, stamp);
      },
      [this, &title](int uhOhs) {
        for (int i = 0; i < uhOhs; ++i)
          ShowMessage(&window_, QStringLiteral("Uh oh."), title, QMessageBox::NoIcon);
      },
      choices);
  if (!saved) {
    const std::string reason =
        HasMessage(saved.Error()) ? saved.Message() : std::string("The song cannot be written.");
    host_.ShowError(Error{
        saved.Error().Kind == ErrorKind::Unexplained ? ErrorKind::General : saved.Error().Kind,
        DisplayPath(path).toStdString() + " was not saved.\n" + reason});
    return false;
  }
  RememberDiskFile(native, stamp);
  host_.RememberSong(path, SongOpener::KaraokeFile);
  return true;
}

// Nothing typed is lost without asking: before a load or the end of the program, changed lyrics
// or information lines of the open song may be saved. False means the command stops.
bool SaveCommands::ConfirmUnsavedChanges() {
  if (!host_.Document().IsModified() || !host_.Document().HasSong())
    return true;
  const QString name =
      DisplayPath(QFileInfo(PathFromNative(host_.Document().CurrentSong().SourcePath)).fileName());
  switch (AskToSaveChanges(&window_, name)) {
    case QMessageBox::Save:
      return Save();
    case QMessageBox::Discard:
      return true;
    default:
      return false;
  }
}

}  // namespace cantorelle
