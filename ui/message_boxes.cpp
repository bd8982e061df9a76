/*
 * Asks the user something in a modal message box and gives the answer back as a standard button.
 * Each box lives on the stack and exec() blocks until it is closed, so callers can act on the
 * result at once.
 */
#include "ui/message_boxes.h"

#include <QAbstractButton>

namespace cantorelle {

void ShowMessage(QWidget* parent, const QString& text, const QString& title,
                 QMessageBox::Icon icon) {
  QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
  box.exec();
}

QMessageBox::StandardButton AskToSaveChanges(QWidget* parent, const QString& songName) {
  QMessageBox box(QMessageBox::Warning, QString::fromLatin1(kAppTitle),
                  QStringLiteral("The lyrics or information of %1 have changed.\n"
                                 "Do you want to save the changes?")
                      .arg(songName),
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
  box.setDefaultButton(QMessageBox::Save);
  // Escape and closing the box count as Cancel, so neither can discard the changes.
  box.setEscapeButton(QMessageBox::Cancel);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

QMessageBox::StandardButton AskToReplaceChangedFile(QWidget* parent, const QString& path) {
  QMessageBox box(QMessageBox::Warning, QString::fromLatin1(kAppTitle),
                  QStringLiteral("%1 has been changed by another program since it was opened or "
                                 "last saved here.\nOverwrite it with this song, save this song "
                                 "under another name, or cancel?")
                      .arg(path),
                  QMessageBox::Save | QMessageBox::SaveAll | QMessageBox::Cancel, parent);
  // Only the captions change: the box still returns Save for "Overwrite" and SaveAll for "Save
  // As...", and callers must test for those values.
  box.button(QMessageBox::Save)->setText(QStringLiteral("&Overwrite"));
  box.button(QMessageBox::SaveAll)->setText(QStringLiteral("Save &As..."));
  // Enter cancels here, so replacing the file takes a deliberate choice.
  box.setDefaultButton(QMessageBox::Cancel);
  box.setEscapeButton(QMessageBox::Cancel);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace cantorelle
