#include "ui/message_boxes.h"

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
  box.setEscapeButton(QMessageBox::Cancel);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace cantorelle
