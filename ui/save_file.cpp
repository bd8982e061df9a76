// File menu: Save As and Save, and the question whether to save changed lyrics first.
#include <unistd.h>

#include <QFileDialog>
#include <QFileInfo>
#include <optional>
#include <string>

#include "kar/kar_writer.h"
#include "platform/file_store.h"
#include "ui/busy_pointer.h"
#include "ui/file_names.h"
#include "ui/main_window.h"
#include "ui/message_boxes.h"

namespace cantorelle {
namespace {

const QString kKaraokeFilter = QStringLiteral("Karaoke Files (*.KAR)");

// Writes the bytes through the file module: a temporary file beside the target, every byte
// written, synced and closed, then renamed over the target; a failure at any step leaves the old
// file as it was. Returns the system's reason of a failure, or an empty string; the stamp of the
// written file is stored in stamp.
QString WriteWholeFile(const std::string& native, const std::vector<uint8_t>& bytes,
                       FileStamp& stamp) {
  BusyPointer busy;
  const std::string error = WriteFileAtomically(native, bytes, &stamp);
  // The module's message is "cannot write PATH: reason"; the window names the file itself.
  const std::string prefix = "cannot write " + native + ": ";
  return QString::fromStdString(error.starts_with(prefix) ? error.substr(prefix.size()) : error);
}

}  // namespace

QString Form1::AskSavePath() {
  QFileDialog dialog(this);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(kKaraokeFilter);
  // A name typed without an extension is used as typed; replacing a file is asked first.
  dialog.setDefaultSuffix(QString());
  return AskPath(dialog);
}

void Form1::SaveAsClick() {
  SaveAs();
}

void Form1::SaveClick() {
  Save();
}

bool Form1::HasSongToSave() {
  if (!song_.SourceBytes.empty())
    return true;
  ShowMessage(this, QStringLiteral("There is no song to save. Load a MIDI or karaoke file first."),
              QString::fromLatin1(kAppTitle), QMessageBox::Warning);
  return false;
}

bool Form1::SaveAs() {
  if (!HasSongToSave())
    return false;
  const QString path = AskSavePath();
  if (path.isEmpty() || !WriteSong(path))
    return false;
  song_.SavePath = NativePath(path);
  return true;
}

bool Form1::Save() {
  if (song_.SavePath.empty())
    return SaveAs();
  if (!HasSongToSave())
    return false;
  switch (AskIfChangedOnDisk(song_.SavePath)) {
    case ChangedFileAnswer::Overwrite:
      return WriteSong(PathFromNative(song_.SavePath));
    case ChangedFileAnswer::SaveAs:
      return SaveAs();
    case ChangedFileAnswer::Cancel:
      break;
  }
  return false;
}

void Form1::RememberDiskFile(const std::string& native, const FileStamp& stamp) {
  diskFile_ = native;
  diskStamp_ = stamp;
}

// Another program, or a second window on the same file, may have replaced the file since this
// window read or wrote it: replacing it then would silently drop those changes, so the user
// chooses. A file that is gone, or one this window never read, has nothing to lose; one that is
// there but cannot be read any more (a pipe in its place, a file grown past the limit) has
// changed.
Form1::ChangedFileAnswer Form1::AskIfChangedOnDisk(const std::string& native) {
  if (native != diskFile_)
    return ChangedFileAnswer::Overwrite;
  const std::optional<FileStamp> now = [&] {
    BusyPointer busy;
    return StampOfFile(native);
  }();
  if (now ? *now == diskStamp_ : ::access(native.c_str(), F_OK) != 0)
    return ChangedFileAnswer::Overwrite;
  switch (AskToReplaceChangedFile(this, DisplayPath(PathFromNative(native)))) {
    case QMessageBox::Save:
      return ChangedFileAnswer::Overwrite;
    case QMessageBox::SaveAll:
      return ChangedFileAnswer::SaveAs;
    default:
      return ChangedFileAnswer::Cancel;
  }
}

bool Form1::WriteSong(const QString& path) {
  Result<KarSaveOutput> built = [this] {
    BusyPointer busy;
    return SaveKarFile(SaveInputOf(song_));
  }();
  const QString title = QString::fromLatin1(kAppTitle);
  if (!built) {
    const QString reason = built.Message().empty() ? QStringLiteral("The song cannot be written.")
                                                   : QString::fromStdString(built.Message());
    ShowMessage(this, QStringLiteral("%1 was not saved.\n%2").arg(DisplayPath(path), reason), title,
                QMessageBox::Warning);
    return false;
  }
  for (int i = 0; i < built->UhOhCount; ++i)
    ShowMessage(this, QStringLiteral("Uh oh."), title, QMessageBox::NoIcon);
  const std::string native = NativePath(path);
  FileStamp stamp;
  const QString error = WriteWholeFile(native, built->Bytes, stamp);
  if (!error.isEmpty()) {
    ShowMessage(this, QStringLiteral("%1 was not saved.\n%2").arg(DisplayPath(path), error), title,
                QMessageBox::Warning);
    return false;
  }
  RememberDiskFile(native, stamp);
  modified_ = false;
  return true;
}

// Nothing typed is lost without asking: before a load or the end of the program, changed lyrics
// or information lines of the open song may be saved. False means the command stops.
bool Form1::ConfirmUnsavedChanges() {
  if (!modified_ || song_.SourceBytes.empty())
    return true;
  const QString name = DisplayPath(QFileInfo(PathFromNative(song_.SourcePath)).fileName());
  switch (AskToSaveChanges(this, name)) {
    case QMessageBox::Save:
      return Save();
    case QMessageBox::Discard:
      return true;
    default:
      return false;
  }
}

}  // namespace cantorelle
