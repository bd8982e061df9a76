// Song Library window benchmark, on the offscreen platform: a generated library of 5,000 songs
// is checked once into a cache of its own, then the window is given the folder.
//   - the first rows (checked, from the cache) show within 0.5 s of choosing the folder;
//   - while the table fills, the window's event loop never stalls for more than 0.1 s (a timer
//     of 5 ms notes the longest gap), so the window stays responsive.
//
// bench_library_window [--songs N] [--small]
//   N songs (default 5000); --small: songs of their melody alone, for a library of 100,000.
#include <stdlib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "bench/library/generated_library.h"
#include "library/batch_check.h"
#include "ui/song_library_model.h"
#include "ui/song_library_window.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  int songs = 5000;
  bool small = false;  // --small: songs of the melody alone, so that 100,000 fit in 600 MB
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--songs") == 0 && i + 1 < argc) {
      songs = std::atoi(argv[i + 1]);
    } else if (std::strcmp(argv[i], "--small") == 0) {
      small = true;
    }
  }
  std::string pattern = (fs::temp_directory_path() / "cantorelle-bench-window-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path base = pattern;
  setenv("XDG_CACHE_HOME", (base / "cache").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (base / "config").c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const fs::path library = base / "library";
  if (small) {
    cantorelle::bench::GenerateLibrary(library, songs, 0, 0);
  } else {
    cantorelle::bench::GenerateLibrary(library, songs);
  }
  cantorelle::library::RunChecks({library.string()}, {});  // fills the cache

  QApplication app(argc, argv);
  QCoreApplication::setOrganizationName(QStringLiteral("CantorelleBench"));
  cantorelle::SongLibraryWindow window;
  window.show();
  QElapsedTimer clock;
  qint64 firstRows = -1;
  qint64 longestGap = 0;
  qint64 lastTick = 0;
  QTimer tick;
  tick.setInterval(5);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    longestGap = std::max(longestGap, now - lastTick);
    lastTick = now;
    const QAbstractItemModel* model = window.Table()->model();
    if (firstRows < 0 && model->rowCount() > 0 &&
        model->index(0, cantorelle::SongLibraryModel::Encoding).data().toString().size() > 0) {
      firstRows = now;
    }
    if (!window.Checking() && firstRows >= 0) {
      app.quit();
    }
  });
  clock.start();
  tick.start();
  window.SetFolder(QString::fromStdString(library.string()));
  app.exec();
  const qint64 total = clock.elapsed();
  fs::remove_all(base);
  const bool fast = firstRows >= 0 && firstRows <= 500;
  const bool responsive = longestGap <= 100;
  std::printf("%d songs from the cache: first rows after %lld ms (goal 500 ms) %s\n", songs,
              static_cast<long long>(firstRows), fast ? "ok" : "MISSED");
  std::printf("all rows after %lld ms; longest pause of the event loop %lld ms (goal 100 ms) %s\n",
              static_cast<long long>(total), static_cast<long long>(longestGap),
              responsive ? "ok" : "MISSED");
  return fast && responsive ? 0 : 1;
}
