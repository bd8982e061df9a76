#include "ui/song_library_window.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>
#include <vector>

#include "library/batch_check.h"
#include "ui/song_library_model.h"

namespace cantorelle {
namespace {

constexpr const char* kFolderKey = "Library/Folder";

QString ProgressText(const library::CheckProgress& p) {
  return QObject::tr("%1 of %2 songs checked (%3 from the cache)...")
      .arg(QString::fromStdString(library::GroupedNumber(p.Done)),
           QString::fromStdString(library::GroupedNumber(p.Total)),
           QString::fromStdString(library::GroupedNumber(p.FromCache)));
}

using Rows = std::vector<std::pair<std::size_t, SongLibraryRow>>;

}  // namespace

SongLibraryWindow::SongLibraryWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("SongLibrary"));
  setWindowTitle(tr("Song Library"));
  resize(900, 600);

  model_ = new SongLibraryModel(this);
  filter_ = new SongLibraryFilter(this);
  filter_->setSourceModel(model_);

  folderBox_ = new QLineEdit(this);
  folderBox_->setReadOnly(true);
  folderBox_->setObjectName(QStringLiteral("LibraryFolder"));
  auto* choose = new QPushButton(tr("&Choose Folder..."), this);
  choose->setObjectName(QStringLiteral("ChooseLibraryFolder"));
  search_ = new QLineEdit(this);
  search_->setObjectName(QStringLiteral("LibrarySearch"));
  search_->setPlaceholderText(tr("Search titles, artists and files"));
  search_->setClearButtonEnabled(true);
  problemsOnly_ = new QCheckBox(tr("&Problems only"), this);
  problemsOnly_->setObjectName(QStringLiteral("LibraryProblemsOnly"));

  table_ = new QTableView(this);
  table_->setObjectName(QStringLiteral("LibraryTable"));
  table_->setModel(filter_);
  // Sorted when a header is clicked, not again at each row that comes in: re-sorting 100,000
  // rows a few times a second would stall the window.
  filter_->setDynamicSortFilter(false);
  table_->setSortingEnabled(true);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setWordWrap(false);
  table_->verticalHeader()->hide();
  // Rows of one height: the view then never measures 100,000 rows to lay them out.
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->setColumnWidth(SongLibraryModel::File, 260);
  table_->setColumnWidth(SongLibraryModel::Title, 180);
  table_->setColumnWidth(SongLibraryModel::Artist, 140);
  table_->setColumnWidth(SongLibraryModel::Lyrics, 60);
  table_->setColumnWidth(SongLibraryModel::Encoding, 100);

  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("LibraryStatus"));
  stop_ = new QPushButton(tr("&Stop"), this);
  stop_->setObjectName(QStringLiteral("LibraryStop"));
  stop_->setEnabled(false);

  auto* folderRow = new QHBoxLayout;
  folderRow->addWidget(new QLabel(tr("Folder:"), this));
  folderRow->addWidget(folderBox_, 1);
  folderRow->addWidget(choose);
  auto* filterRow = new QHBoxLayout;
  filterRow->addWidget(search_, 1);
  filterRow->addWidget(problemsOnly_);
  auto* statusRow = new QHBoxLayout;
  statusRow->addWidget(status_, 1);
  statusRow->addWidget(stop_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(folderRow);
  layout->addLayout(filterRow);
  layout->addWidget(table_, 1);
  layout->addLayout(statusRow);

  connect(choose, &QPushButton::clicked, this, &SongLibraryWindow::ChooseFolder);
  connect(search_, &QLineEdit::textChanged, filter_, &SongLibraryFilter::SetSearch);
  connect(problemsOnly_, &QCheckBox::toggled, filter_, &SongLibraryFilter::SetProblemsOnly);
  connect(table_, &QTableView::doubleClicked, this, &SongLibraryWindow::OpenRow);
  // Enter opens the current row too; "activated" is not used, since some styles activate on a
  // single click.
  table_->installEventFilter(this);
  connect(stop_, &QPushButton::clicked, this, &SongLibraryWindow::StopChecks);
}

SongLibraryWindow::~SongLibraryWindow() {
  StopChecks();
}

void SongLibraryWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (folder_.isEmpty()) {
    const QString stored = QSettings().value(QLatin1String(kFolderKey)).toString();
    if (!stored.isEmpty() && QDir(stored).exists()) {
      SetFolder(stored);
    } else {
      status_->setText(tr("Choose the folder of your songs."));
    }
  }
}

void SongLibraryWindow::ChooseFolder() {
  const QString chosen = QFileDialog::getExistingDirectory(
      this, tr("Song Library Folder"), folder_.isEmpty() ? QDir::homePath() : folder_);
  if (!chosen.isEmpty()) {
    SetFolder(chosen);
  }
}

void SongLibraryWindow::SetFolder(const QString& folder) {
  folder_ = QDir(folder).absolutePath();
  folderBox_->setText(QDir::toNativeSeparators(folder_));
  QSettings().setValue(QLatin1String(kFolderKey), folder_);
  StartChecks();
}

// The checks run on a thread of their own (and the pool below it); what they find comes to the
// window as queued calls, a few times a second, each carrying the run it belongs to so that
// the results of a run given up for another folder are dropped. The rows' texts are made on
// that thread, in the table's first order (by file, in any case), so that the window only
// moves them in: a folder of 100,000 songs neither sorts nor converts on the window's thread.
void SongLibraryWindow::StartChecks() {
  StopChecks();
  model_->Clear();
  const uint64_t generation = ++generation_;
  cancel_ = std::make_unique<std::atomic<bool>>(false);
  checking_ = true;
  stop_->setEnabled(true);
  status_->setText(tr("Looking for songs..."));

  library::CheckOptions options;
  options.Cancel = cancel_.get();
  const std::string root = QDir::toNativeSeparators(folder_).toStdString();
  worker_ =
      std::thread([this, generation, options, root] { RunChecks(generation, options, root); });
}

void SongLibraryWindow::RunChecks(uint64_t generation, const library::CheckOptions& options,
                                  const std::string& root) {
  std::vector<std::size_t> rowOf;  // the table row of each of the run's files
  std::vector<SongLibraryRow> shown;
  const auto post = [this, generation](auto work) {
    QMetaObject::invokeMethod(
        this,
        [this, generation, work = std::move(work)]() mutable {
          if (generation == generation_) {
            work();
          }
        },
        Qt::QueuedConnection);
  };
  const auto rowsOf = [&](const std::vector<std::size_t>& ready,
                          const std::vector<library::SongCheck>& checks) {
    Rows rows;
    rows.reserve(ready.size());
    for (const std::size_t i : ready) {
      SongLibraryRow& row = shown[rowOf[i]];
      row.FillIn(checks[i]);
      rows.emplace_back(rowOf[i], row);
    }
    return rows;
  };
  library::CheckListener listener;
  listener.Listed = [&](const std::vector<library::SongFile>& files) {
    std::vector<std::size_t> order(files.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
      order[i] = i;
      shown.push_back(SongLibraryRow::Of(files[i]));
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return shown[a].Shown.compare(shown[b].Shown, Qt::CaseInsensitive) < 0;
    });
    std::vector<SongLibraryRow> sorted;
    sorted.reserve(order.size());
    rowOf.assign(order.size(), 0);
    for (std::size_t row = 0; row < order.size(); ++row) {
      rowOf[order[row]] = row;
      sorted.push_back(shown[order[row]]);
    }
    shown = sorted;
    post([this, rows = std::move(sorted)]() mutable { ShowRows(std::move(rows)); });
  };
  listener.Ready = [&](const std::vector<std::size_t>& ready,
                       const std::vector<library::SongCheck>& checks) {
    post([this, rows = rowsOf(ready, checks)]() mutable { model_->UpdateRows(std::move(rows)); });
  };
  listener.Progress = [&](const library::CheckProgress& progress) {
    post([this, text = ProgressText(progress)] {
      if (checking_) {
        status_->setText(text);
      }
    });
  };
  const library::CheckRun run = library::RunChecks({root}, options, listener);
  QString summary = QString::fromStdString(library::SummaryLine(library::Summarize(run)));
  if (!run.Found.Failures.empty()) {
    summary += QLatin1Char('\n') + QString::fromStdString(run.Found.Failures.front());
  }
  // The duplicates are known only now, across the whole folder.
  Rows all;
  if (!run.Cancelled) {
    std::vector<std::size_t> every(run.Checks.size());
    for (std::size_t i = 0; i < every.size(); ++i) {
      every[i] = i;
    }
    all = rowsOf(every, run.Checks);
  }
  post([this, rows = std::move(all), cancelled = run.Cancelled, summary]() mutable {
    model_->UpdateRows(std::move(rows));
    filter_->invalidate();  // the filters and the order see the finished rows
    checking_ = false;
    stop_->setEnabled(false);
    status_->setText(cancelled ? tr("Stopped.") + QLatin1Char(' ') + summary : summary);
  });
}

// The rows come in the table's first order, by file: the table shows them as they are, with
// the File header marked, and sorts only when a header is clicked.
void SongLibraryWindow::ShowRows(std::vector<SongLibraryRow> rows) {
  filter_->sort(-1);
  model_->SetRows(std::move(rows));
  QHeaderView* header = table_->horizontalHeader();
  const QSignalBlocker quiet(header);
  header->setSortIndicator(SongLibraryModel::File, Qt::AscendingOrder);
}

void SongLibraryWindow::StopChecks() {
  if (cancel_) {
    cancel_->store(true);
  }
  if (worker_.joinable()) {
    worker_.join();
  }
}

bool SongLibraryWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == table_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      OpenRow(table_->currentIndex());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void SongLibraryWindow::OpenRow(const QModelIndex& index) {
  if (!index.isValid()) {
    return;
  }
  const QString path = index.data(SongLibraryModel::PathRole).toString();
  if (!path.isEmpty()) {
    emit OpenRequested(path);
  }
}

}  // namespace cantorelle
