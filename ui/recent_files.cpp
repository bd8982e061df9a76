/*
 * Keeps a short list of songs in the settings and shows it as a submenu of the File menu. The free
 * functions each read or rewrite the whole list through a QSettings of their own, so a change
 * starts from what the settings hold then, not from a copy kept in memory. RecentFilesCommands
 * adds a song when SongOpening reports one and rebuilds its entries from the settings. A chosen
 * entry goes through Open, which checks the file, asks about unsaved changes and hands the path to
 * the opener stored with it.
 */
#include "ui/recent_files.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>
#include <QWidget>
#include <algorithm>
#include <map>

#include "ui/command_places.h"
#include "ui/feature_commands.h"
#include "ui/file_names.h"
#include "ui/import_commands.h"
#include "ui/message_boxes.h"

namespace cantorelle {
namespace {

constexpr const char* kArrayKey = "RecentSongs";
constexpr const char* kPathKey = "path";
constexpr const char* kOpenerKey = "opener";

// The openers as the settings name them.
QString OpenerName(SongOpener opener) {
  // These words are stored on disk and read back by OpenerNamed, so the two must change together;
  // a word that one of them no longer knows turns into Import at the next reading.
  switch (opener) {
    case SongOpener::MidiFile:
      return QStringLiteral("mid");
    case SongOpener::KaraokeFile:
      return QStringLiteral("kar");
    case SongOpener::Import:
      return QStringLiteral("import");
  }
  return QStringLiteral("kar");
}

// A name the settings do not know (written by a later version) opens through Import Song, which
// reads every kind of MIDI file.
SongOpener OpenerNamed(const QString& name) {
  if (name == QLatin1String("mid"))
    return SongOpener::MidiFile;
  if (name == QLatin1String("kar"))
    return SongOpener::KaraokeFile;
  return SongOpener::Import;
}

void WriteRecentSongs(const std::vector<RecentSong>& songs) {
  QSettings settings;
  // The size is written outright, so an empty list is stored as size 0 and a shorter one ends
  // where it should when read back.
  settings.beginWriteArray(QLatin1String(kArrayKey), static_cast<int>(songs.size()));
  for (size_t i = 0; i < songs.size(); ++i) {
    settings.setArrayIndex(static_cast<int>(i));
    settings.setValue(QLatin1String(kPathKey), songs[i].Path);
    settings.setValue(QLatin1String(kOpenerKey), OpenerName(songs[i].Opener));
  }
  settings.endArray();
}

// Compares the cleaned path text without touching the disk, so it also works for a file that is
// gone: "/a/../b.kar" and "/b.kar" are the same.
bool SameFile(const QString& a, const QString& b) {
  return QDir::cleanPath(a) == QDir::cleanPath(b);
}

// "&3 song.kar": the number is the entry's access key; a file name's own "&" stays a character.
// Two entries of the same name in different folders show their folders too.
QString EntryText(int number, const QString& path, bool nameTwice) {
  const QFileInfo file(path);
  // Both values go into one arg call, so a "%2" within a file name is not taken for a placeholder.
  QString shown = nameTwice ? QStringLiteral("%1 (%2)").arg(
                                  file.fileName(), QDir::toNativeSeparators(file.absolutePath()))
                            : file.fileName();
  // Doubled before the key is put in front, or the key's own "&" would be doubled too. Number 3
  // with "a&b.kar" gives "&3 a&&b.kar".
  shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
  // The tenth entry reads "10" with 0 as its access key, since 1 already belongs to the first.
  const QString key = number < 10 ? QStringLiteral("&%1").arg(number) : QStringLiteral("1&0");
  return key + QLatin1Char(' ') + shown;
}

}  // namespace

std::vector<RecentSong> ReadRecentSongs() {
  QSettings settings;
  const int size = settings.beginReadArray(QLatin1String(kArrayKey));
  std::vector<RecentSong> songs;
  // The limit counts the songs kept, not the indexes read, so an entry skipped for its empty path
  // takes no place from a later one.
  for (int i = 0; i < size && static_cast<int>(songs.size()) < kMostRecentSongs; ++i) {
    settings.setArrayIndex(i);
    const QString path = settings.value(QLatin1String(kPathKey)).toString();
    if (!path.isEmpty())
      songs.push_back({path, OpenerNamed(settings.value(QLatin1String(kOpenerKey)).toString())});
  }
  settings.endArray();
  return songs;
}

void AddRecentSong(const RecentSong& song) {
  std::vector<RecentSong> songs = ReadRecentSongs();
  // Erasing before inserting moves a known song to the front with its new opener, instead of
  // listing it twice.
  std::erase_if(songs, [&](const RecentSong& old) { return SameFile(old.Path, song.Path); });
  songs.insert(songs.begin(), song);
  if (songs.size() > static_cast<size_t>(kMostRecentSongs))
    songs.resize(kMostRecentSongs);
  WriteRecentSongs(songs);
}

void RemoveRecentSong(const QString& path) {
  std::vector<RecentSong> songs = ReadRecentSongs();
  std::erase_if(songs, [&](const RecentSong& old) { return SameFile(old.Path, path); });
  WriteRecentSongs(songs);
}

void ClearRecentSongs() {
  WriteRecentSongs({});
}

RecentFilesCommands::RecentFilesCommands(SongOpening& opening, CommandPlaces& places)
    : QObject(&places.Window()), opening_(opening), window_(places.Window()) {
  setObjectName(QStringLiteral("RecentFilesCommands"));
  QMenu* file = &places.FileMenu();
  menu_ = new QMenu(tr("Open &Recent"), file);
  menu_->setObjectName(QStringLiteral("OpenRecentMenu"));
  menu_->menuAction()->setObjectName(QStringLiteral("OpenRecent"));
  // Its entries are files, not commands: the list of keyboard shortcuts names the menu alone.
  menu_->setProperty(kListsDataProperty, true);
  // After the commands that open a song (Load MID File, Load KAR File, Import Song, Song
  // Library), before the separator above Save As.
  QString last = QStringLiteral("LoadKAR");
  // The last of these names that has an entry after it wins; with neither, the submenu follows
  // LoadKAR.
  for (const char* name : {"ImportSong", "SongLibrary"}) {
    if (EntryAfter(*file, QString::fromLatin1(name)) != nullptr)
      last = QString::fromLatin1(name);
  }
  file->insertMenu(EntryAfter(*file, last), menu_);
  connect(menu_, &QMenu::aboutToShow, this, &RecentFilesCommands::Fill);
  // Open does not reorder the list itself; a song moves to the front through this callback.
  opening_.WatchRememberedSongs(this, [this](const QString& path, SongOpener how) {
    AddRecentSong({path, how});
    Fill();
  });
  Fill();
}

void RecentFilesCommands::Fill() {
  menu_->clear();
  const std::vector<RecentSong> songs = ReadRecentSongs();
  // Counts each file name first, so that every entry sharing one shows its folder, the first as
  // well as the later ones.
  std::map<QString, int> names;
  for (const RecentSong& song : songs)
    ++names[QFileInfo(song.Path).fileName()];
  int number = 0;
  // The slot below holds its own copy of the song, because this vector is gone by the time an
  // entry is chosen.
  for (const RecentSong& song : songs) {
    QAction* entry = menu_->addAction(
        EntryText(++number, song.Path, names[QFileInfo(song.Path).fileName()] > 1));
    entry->setToolTip(QDir::toNativeSeparators(song.Path));
    entry->setStatusTip(QDir::toNativeSeparators(song.Path));
    entry->setData(song.Path);
    // Queued: the menu closes before the opening asks its questions and shows its progress.
    connect(
        entry, &QAction::triggered, this, [this, song] { Open(song); }, Qt::QueuedConnection);
  }
  menu_->addSeparator();
  QAction* clear = menu_->addAction(tr("&Clear Menu"));
  clear->setObjectName(QStringLiteral("ClearRecent"));
  clear->setEnabled(!songs.empty());
  connect(clear, &QAction::triggered, this, [this] {
    ClearRecentSongs();
    Fill();
  });
}

void RecentFilesCommands::Open(const RecentSong& song) {
  // Checked before the question about unsaved changes, so a missing file does not make the user
  // decide about the open song for nothing.
  if (!QFileInfo::exists(song.Path)) {
    RemoveRecentSong(song.Path);
    Fill();
    ShowMessage(&window_,
                tr("%1 cannot be opened: the file is no longer there. It was removed from "
                   "File > Open Recent.")
                    .arg(DisplayPath(song.Path)),
                QString::fromLatin1(kAppTitle), QMessageBox::Warning);
    return;
  }
  // A refusal here leaves both the open song and the list as they were.
  if (!opening_.ConfirmUnsavedChanges())
    return;
  switch (song.Opener) {
    case SongOpener::MidiFile:
    case SongOpener::KaraokeFile:
      // Both kinds share one loader; the flag is true for KaraokeFile and false for MidiFile.
      opening_.LoadSongFile(song.Path, song.Opener == SongOpener::KaraokeFile);
      break;
    case SongOpener::Import:
      // Looked up by object name at each use, so no pointer to the import commands has to be kept
      // valid here.
      if (auto* import = window_.findChild<ImportCommands*>(QStringLiteral("ImportCommands")))
        import->ImportFile(song.Path);
      break;
  }
}

}  // namespace cantorelle
