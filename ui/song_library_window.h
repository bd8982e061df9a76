#pragma once

// File > Song Library: the songs under a folder in a table (file, title, artist, lyrics,
// encoding, problems), filled in the background by the library's checks and their cache,
// sortable by each column and filtered by a search text and "problems only". A double click
// asks the editor to open the song.

#include <QString>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "library/batch_check.h"
#include "ui/song_library_model.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace cantorelle {

class SongLibraryWindow : public QWidget {
  Q_OBJECT

 public:
  explicit SongLibraryWindow(QWidget* parent = nullptr);
  ~SongLibraryWindow() override;

  // Shows the songs under folder, remembered as the folder of the next start.
  void SetFolder(const QString& folder);
  QString Folder() const { return folder_; }
  // Whether the background check of the folder is still running.
  bool Checking() const { return checking_; }

  QTableView* Table() const { return table_; }
  QLineEdit* SearchBox() const { return search_; }
  QCheckBox* ProblemsOnly() const { return problemsOnly_; }
  QLabel* Status() const { return status_; }

 signals:
  // The user asked to open the song at path (a double click or Enter on its row).
  void OpenRequested(const QString& path);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ChooseFolder();
  void StartChecks();
  // On the checks' thread: the run, its results posted to the window.
  void RunChecks(uint64_t generation, const library::CheckOptions& options,
                 const std::string& root);
  void ShowRows(std::vector<SongLibraryRow> rows);
  void StopChecks();
  void OpenRow(const QModelIndex& index);

  SongLibraryModel* model_ = nullptr;
  SongLibraryFilter* filter_ = nullptr;
  QLineEdit* folderBox_ = nullptr;
  QLineEdit* search_ = nullptr;
  QCheckBox* problemsOnly_ = nullptr;
  QTableView* table_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* stop_ = nullptr;

  QString folder_;
  bool checking_ = false;
  uint64_t generation_ = 0;  // of the run whose results the window shows
  std::unique_ptr<std::atomic<bool>> cancel_;
  std::thread worker_;
};

}  // namespace cantorelle
