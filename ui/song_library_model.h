#pragma once

// The songs of a library as a table: one row a song file, filled in as the checks come in. The
// rows are plain values in one vector, so that 100,000 of them cost a few tens of megabytes and
// a view asks only for the rows it shows.

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QString>
#include <vector>

#include "library/song_check.h"
#include "library/song_files.h"

namespace cantorelle {

// One row of the table, its texts ready to show: made on the checks' thread, so that the window
// only moves them into the model.
struct SongLibraryRow {
  QString Path;
  QString Shown;  // below the folder
  bool Checked = false;
  QString Title;
  QString Artist;
  qint64 Lyrics = 0;
  QString Encoding;
  QString Problems;  // the codes, comma-separated
  QString Messages;  // one line a problem, for the tooltip

  static SongLibraryRow Of(const library::SongFile& file);
  void FillIn(const library::SongCheck& check);
};

class SongLibraryModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { File, Title, Artist, Lyrics, Encoding, Problems, ColumnCount };
  // The role that holds the absolute path of a row's file.
  static constexpr int PathRole = Qt::UserRole + 1;
  // The role that is true for a row whose check found a problem.
  static constexpr int HasProblemsRole = Qt::UserRole + 2;

  explicit SongLibraryModel(QObject* parent = nullptr);

  // Starts over with these rows.
  void SetRows(std::vector<SongLibraryRow> rows);
  // Replaces the rows at the given numbers.
  void UpdateRows(std::vector<std::pair<std::size_t, SongLibraryRow>> rows);
  void Clear();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  std::vector<SongLibraryRow> rows_;
};

// The rows that match the search text (in the file, the title or the artist, in any case) and,
// with problems only, those with a problem.
class SongLibraryFilter : public QSortFilterProxyModel {
  Q_OBJECT

 public:
  explicit SongLibraryFilter(QObject* parent = nullptr);
  void SetSearch(const QString& text);
  void SetProblemsOnly(bool on);

 protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override;

 private:
  QString search_;
  bool problemsOnly_ = false;
};

}  // namespace cantorelle
