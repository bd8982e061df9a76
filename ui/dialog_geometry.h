#pragma once

#include <QDialog>
#include <QFont>
#include <QRect>
#include <QWidget>

#include "score/surface.h"

namespace cantorelle {

// The dialogs are laid out in twips, kTwipsPerPixel to a pixel at 96 dpi.

inline QRect TwipRect(int x, int y, int width, int height) {
  return QRect(x / kTwipsPerPixel, y / kTwipsPerPixel, width / kTwipsPerPixel,
               height / kTwipsPerPixel);
}

inline void PlaceInTwips(QWidget* widget, int x, int y, int width, int height) {
  widget->setGeometry(TwipRect(x, y, width, height));
}

// A fixed dialog frame with a caption and a close box but no minimise or maximise button, modal,
// at its place on the screen. The frame's size is the dialog's own size; the window system adds
// its border around it.
inline void SetUpDialogFrame(QDialog* dialog, const char* caption, int x, int y, int width,
                             int height) {
  dialog->setWindowTitle(QString::fromUtf8(caption));
  dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  dialog->setModal(true);
  // The small dialog font that the twip layout was made for.
  QFont font = dialog->font();
  font.setPointSize(8);
  dialog->setFont(font);
  const QRect frame = TwipRect(x, y, width, height);
  dialog->setFixedSize(frame.size());
  dialog->move(frame.topLeft());
}

}  // namespace cantorelle
