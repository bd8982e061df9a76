// File menu: Save As and Save, and the question whether to save changed lyrics first.
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>

#include "kar/kar_writer.h"
#include "ui/busy_pointer.h"
#include "ui/main_window.h"
#include "ui/message_boxes.h"

namespace cantorelle {
namespace {

const QString kKaraokeFilter = QStringLiteral("Karaoke Files (*.KAR)");

// Writes the bytes through a temporary file beside the target that replaces it only once every
// byte is written, so a failed save leaves the old file whole. Returns the reason of a failure,
// or an empty string.
QString WriteWholeFile(const QString& path, const std::vector<uint8_t>& bytes) {
  BusyPointer busy;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return file.errorString();
  const auto size = static_cast<qint64>(bytes.size());
  if (file.write(reinterpret_cast<const char*>(bytes.data()), size) != size) {
    const QString reason = file.errorString();
    file.cancelWriting();
    return reason;
  }
  if (!file.commit())
    return file.errorString();
  return {};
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
  song_.SavePath = path.toStdString();
  return true;
}

bool Form1::Save() {
  if (song_.SavePath.empty())
    return SaveAs();
  if (!HasSongToSave())
    return false;
  return WriteSong(QString::fromStdString(song_.SavePath));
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
    ShowMessage(this, QStringLiteral("%1 was not saved.\n%2").arg(path, reason), title,
                QMessageBox::Warning);
    return false;
  }
  for (int i = 0; i < built->UhOhCount; ++i)
    ShowMessage(this, QStringLiteral("Uh oh."), title, QMessageBox::NoIcon);
  const QString error = WriteWholeFile(path, built->Bytes);
  if (!error.isEmpty()) {
    ShowMessage(this, QStringLiteral("%1 was not saved.\n%2").arg(path, error), title,
                QMessageBox::Warning);
    return false;
  }
  modified_ = false;
  return true;
}

// Nothing typed is lost without asking: before a load or the end of the program, changed lyrics
// or information lines of the open song may be saved. False means the command stops.
bool Form1::ConfirmUnsavedChanges() {
  if (!modified_ || song_.SourceBytes.empty())
    return true;
  const QString name = QFileInfo(QString::fromStdString(song_.SourcePath)).fileName();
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
