/*
 * Holds a library's songs as table rows and narrows them by a search text and a problems-only
 * switch. A row starts with its file's path alone, is filled in from that file's check, and then
 * replaces the row of the same number in the model. Views read the cells through data(), and the
 * filter reads the same cells and the problem role through the source model's indexes. Row numbers
 * given to the model are its own, not those of a sorted or filtered view.
 */
#include "ui/song_library_model.h"

#include <QDir>
#include <QStringList>

namespace cantorelle {

SongLibraryModel::SongLibraryModel(QObject* parent) : QAbstractTableModel(parent) {}

SongLibraryRow SongLibraryRow::Of(const library::SongFile& file) {
  SongLibraryRow row;
  row.Path = QString::fromStdString(file.Path);
  row.Shown = QDir::toNativeSeparators(QString::fromStdString(file.Relative));
  return row;
}

// Every text is replaced, not added to, so a row can be filled in again when a later check of the
// same file knows more. Codes and messages keep the order of the problems, and a code found twice
// is listed twice.
void SongLibraryRow::FillIn(const library::SongCheck& check) {
  Checked = true;
  Title = QString::fromStdString(check.Title);
  Artist = QString::fromStdString(check.Artist);
  Lyrics = check.Lyrics;
  Encoding = QString::fromStdString(check.Encoding);
  QStringList codes;
  QStringList messages;
  for (const library::Problem& p : check.Problems) {
    codes << QString::fromStdString(p.Code);
    messages << QString::fromStdString(p.Code + ": " + p.Message);
  }
  Problems = codes.join(QStringLiteral(", "));
  Messages = messages.join(QLatin1Char('\n'));
}

void SongLibraryModel::SetRows(std::vector<SongLibraryRow> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

// The row count stays the same, so no reset is needed and views keep their selection. One signal
// spans the lowest to the highest row replaced: updates to rows 3 and 7 announce 3 to 7, unchanged
// ones included.
void SongLibraryModel::UpdateRows(std::vector<std::pair<std::size_t, SongLibraryRow>> rows) {
  std::size_t first = rows_.size();
  std::size_t last = 0;
  for (auto& [index, row] : rows) {
    // A number past the end is skipped, since the table may hold fewer rows than the batch
    // expects.
    if (index >= rows_.size()) {
      continue;
    }
    rows_[index] = std::move(row);
    first = std::min(first, index);
    last = std::max(last, index);
  }
  if (first <= last) {
    emit dataChanged(createIndex(static_cast<int>(first), 0),
                     createIndex(static_cast<int>(last), ColumnCount - 1));
  }
}

void SongLibraryModel::Clear() {
  beginResetModel();
  rows_.clear();
  endResetModel();
}

int SongLibraryModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int SongLibraryModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant SongLibraryModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) {
    return {};
  }
  const SongLibraryRow& row = rows_[static_cast<std::size_t>(index.row())];
  if (role == PathRole) {
    return row.Path;
  }
  // An unchecked row answers false here, although its Problems cell shows a text.
  if (role == HasProblemsRole) {
    return !row.Problems.isEmpty();
  }
  if (role == Qt::ToolTipRole) {
    return index.column() == Problems && !row.Messages.isEmpty() ? QVariant(row.Messages)
                                                                 : QVariant(row.Path);
  }
  if (role != Qt::DisplayRole) {
    return {};
  }
  switch (index.column()) {
    case File:
      return row.Shown;
    case Title:
      return row.Title;
    case Artist:
      return row.Artist;
    case Lyrics:
      // Blank until checked, so that 0 means a song without lyrics; kept as a number, so that 9
      // sorts before 10.
      return row.Checked ? QVariant(row.Lyrics) : QVariant();
    case Encoding:
      return row.Encoding;
    case Problems:
      return row.Checked ? row.Problems : tr("checking...");
    default:
      return {};
  }
}

QVariant SongLibraryModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  switch (section) {
    case File:
      return tr("File");
    case Title:
      return tr("Title");
    case Artist:
      return tr("Artist");
    case Lyrics:
      return tr("Lyrics");
    case Encoding:
      return tr("Encoding");
    case Problems:
      return tr("Problems");
    default:
      return {};
  }
}

SongLibraryFilter::SongLibraryFilter(QObject* parent) : QSortFilterProxyModel(parent) {
  setSortCaseSensitivity(Qt::CaseInsensitive);
}

void SongLibraryFilter::SetSearch(const QString& text) {
  // A search of spaces alone becomes empty and so matches every row.
  search_ = text.trimmed();
  invalidateFilter();
}

void SongLibraryFilter::SetProblemsOnly(bool on) {
  problemsOnly_ = on;
  invalidateFilter();
}

bool SongLibraryFilter::filterAcceptsRow(int row, const QModelIndex& parent) const {
  const QAbstractItemModel* model = sourceModel();
  if (problemsOnly_ &&
      !model->index(row, 0, parent).data(SongLibraryModel::HasProblemsRole).toBool()) {
    return false;
  }
  if (search_.isEmpty()) {
    return true;
  }
  for (const int column :
       {SongLibraryModel::File, SongLibraryModel::Title, SongLibraryModel::Artist}) {
    if (model->index(row, column, parent)
            .data()
            .toString()
            .contains(search_, Qt::CaseInsensitive)) {
      return true;
    }
  }
  return false;
}

}  // namespace cantorelle
