#pragma once

// Help > About: the program's name and version, and the libraries and data files it is built
// with, each with its version where the build knows it and its licence.

#include <QDialog>
#include <QString>
#include <QTableWidget>
#include <vector>

namespace cantorelle {

struct UsedLibrary {
  QString Name;
  QString Version;  // empty when the build does not know it
  QString Licence;
  QString Use;  // what the program takes from it
};

// Every library the programs link, then the fonts and the soundfont they load.
std::vector<UsedLibrary> UsedLibraries();

class AboutDialog : public QDialog {
  Q_OBJECT

 public:
  explicit AboutDialog(QWidget* parent = nullptr);

  QTableWidget* Libraries() const { return libraries_; }

 private:
  QTableWidget* libraries_ = nullptr;
};

}  // namespace cantorelle
