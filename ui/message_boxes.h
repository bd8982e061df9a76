#pragma once

#include <QMessageBox>
#include <QString>
#include <QWidget>

namespace cantorelle {

// The title of every message box that names no title of its own.
inline constexpr const char* kAppTitle = "Cantorelle Creator";

// A modal message box with an OK button and the given icon (Warning is the exclamation mark,
// NoIcon none).
void ShowMessage(QWidget* parent, const QString& text, const QString& title,
                 QMessageBox::Icon icon);

// Asks whether the changed lyrics and information of the named song are to be saved first:
// Save, Discard or Cancel.
QMessageBox::StandardButton AskToSaveChanges(QWidget* parent, const QString& songName);

// The file the window is about to replace was changed on disk by another program since the
// window read or wrote it: Overwrite (QMessageBox::Save), Save As (QMessageBox::SaveAll) or
// Cancel.
QMessageBox::StandardButton AskToReplaceChangedFile(QWidget* parent, const QString& path);

}  // namespace cantorelle
