/*
 * Keeps check results in one SQLite table and hands them back through a map in memory. A run opens
 * the cache, loads the rows below its paths into the map, asks that map about each file, and
 * stores new results in one transaction; Store does not touch the map, so stored results are seen
 * only after another Load. Both statements are prepared once per connection and reused. A failing
 * read empties the map and builds the database again; when that fails too, the null connection
 * makes later loads and stores return at once.
 */
#include "library/check_cache.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

namespace cantorelle::library {
namespace {

// The column order is a contract: kStore gives its values by position, and Load reads columns in
// kLoad's order. Parameters count from 1 and result columns from 0, so size is parameter 2 in
// Store but column 1 in Load. WITHOUT ROWID keeps the rows themselves in path order, which lets
// the range in kLoad read neighbours. A change here needs a new kCheckVersion, since IF NOT EXISTS
// leaves an existing table as it is.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS checks ("
    " path TEXT PRIMARY KEY, size INTEGER NOT NULL, modified INTEGER NOT NULL,"
    " content_hash INTEGER NOT NULL, notes_hash INTEGER NOT NULL, readable INTEGER NOT NULL,"
    " title TEXT NOT NULL, artist TEXT NOT NULL, tracks INTEGER NOT NULL, notes INTEGER NOT NULL,"
    " lyrics INTEGER NOT NULL, on_notes REAL NOT NULL, encoding TEXT NOT NULL,"
    " problems TEXT NOT NULL) WITHOUT ROWID";

// The rows of the files below a path: a range of the key, read in one pass.
constexpr const char* kLoad =
    "SELECT path, size, modified, content_hash, notes_hash, readable, title, artist, tracks,"
    " notes, lyrics, on_notes, encoding, problems FROM checks WHERE path >= ?1 AND path < ?2";

// REPLACE makes a file checked again overwrite its row instead of failing on the path key.
constexpr const char* kStore =
    "INSERT OR REPLACE INTO checks VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13,"
    " ?14)";

// Problems as one text: code, unit separator, message, record separator, for each.
std::string JoinProblems(const std::vector<Problem>& problems) {
  std::string text;
  for (const Problem& p : problems) {
    text += p.Code + '\x1F' + p.Message + '\x1E';
  }
  return text;
}

// Reverses JoinProblems. For "a\x1Fb\x1E" the record ends at 3 and the unit separator is at 1,
// giving code "a" and message "b"; the next start, 4, is the text's size and ends the loop. Empty
// text gives no problems, a record without a unit separator is dropped, and a last record without
// its end mark is still read.
std::vector<Problem> SplitProblems(const std::string& text) {
  std::vector<Problem> problems;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\x1E', at);
    const std::string record = text.substr(at, end == std::string::npos ? end : end - at);
    const std::size_t unit = record.find('\x1F');
    if (unit != std::string::npos) {
      problems.push_back({record.substr(0, unit), record.substr(unit + 1)});
    }
    if (end == std::string::npos) {
      break;
    }
    at = end + 1;
  }
  return problems;
}

// A NULL column becomes an empty string. The byte count is asked for after the text, once any
// conversion to UTF-8 is done, and keeps text with a zero byte whole.
std::string Text(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  return text ? std::string(reinterpret_cast<const char*>(text),
                            static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
              : std::string();
}

// SQLITE_TRANSIENT has SQLite copy the text during the call; callers pass temporaries, such as the
// result of Key, that are gone before the statement is stepped.
void BindText(sqlite3_stmt* statement, int index, const std::string& text) {
  sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// Opens the database and brings its table to the current version; the failing step's message
// otherwise.
std::string OpenDatabase(const std::string& path, sqlite3*& db) {
  // A failed open can still leave a handle in db, which holds the message; closing it is the
  // caller's part on every failure.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    return db ? sqlite3_errmsg(db) : "out of memory";
  }
  // Waits up to 2000 ms for another connection's lock before a call fails as busy.
  sqlite3_busy_timeout(db, 2000);
  sqlite3_stmt* version = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &version, nullptr) != SQLITE_OK ||
      sqlite3_step(version) != SQLITE_ROW) {
    sqlite3_finalize(version);
    return sqlite3_errmsg(db);
  }
  const int found = sqlite3_column_int(version, 0);
  sqlite3_finalize(version);
  std::string script = "PRAGMA synchronous=NORMAL;";
  // A new database has user_version 0, so it comes through here too, and the DROP finds nothing.
  // The old table goes before the new version is set: a stop between the two leaves the old
  // number, and the next open repeats the step.
  if (found != kCheckVersion) {
    script +=
        "DROP TABLE IF EXISTS checks;PRAGMA user_version=" + std::to_string(kCheckVersion) + ";";
  }
  script += kSchema;
  if (sqlite3_exec(db, script.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    return sqlite3_errmsg(db);
  }
  // A damaged page further in is found when the rows are read (Load), which builds the
  // database again then: a check of every page here would cost more than the lookups.
  return {};
}

// Removes the database's file and those SQLite keeps beside it.
void RemoveDatabase(const std::string& path) {
  std::error_code error;
  // The side files must go with the database, or SQLite could apply a left-over journal to the new
  // file. The error code overload lets a missing file pass without throwing.
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
    std::filesystem::remove(path + suffix, error);
  }
}

// Takes the pointer by reference to null it, so a later close or a test of it is harmless.
void Close(sqlite3*& db) {
  sqlite3_close(db);
  db = nullptr;
}

// Opens the database at path, building it again when it cannot be read; false after a notice
// when neither works.
bool OpenOrBuild(const std::string& path, sqlite3*& db, std::vector<std::string>& notices) {
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  std::string failure = OpenDatabase(path, db);
  if (!failure.empty()) {
    Close(db);
    notices.push_back("the cache of checks " + path + " cannot be read (" + failure +
                      "); it is built again");
    RemoveDatabase(path);
    failure = OpenDatabase(path, db);
  }
  if (!failure.empty()) {
    Close(db);
    notices.push_back("the cache of checks " + path + " cannot be used (" + failure +
                      "); every song is checked");
    return false;
  }
  return true;
}

}  // namespace

// A relative XDG_CACHE_HOME is passed over in favour of HOME, so the cache does not move with the
// current folder.
std::string DefaultCachePath() {
  std::string base;
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::string(home) + "/.cache";
  } else {
    return {};
  }
  return base + "/cantorelle/song-checks.sqlite";
}

std::unique_ptr<CheckCache> CheckCache::Open(const std::string& path,
                                             std::vector<std::string>& notices) {
  sqlite3* db = nullptr;
  if (!OpenOrBuild(path, db, notices)) {
    return nullptr;
  }
  // From here the object owns the connection, so the early return below closes it through the
  // destructor. Prepare's notice lies inside that object and has to be copied out first.
  std::unique_ptr<CheckCache> cache(new CheckCache(db, path));
  if (!cache->Prepare()) {
    notices.insert(notices.end(), cache->notices_.begin(), cache->notices_.end());
    return nullptr;
  }
  return cache;
}

// Statements are finalized before the close because sqlite3_close refuses while the connection has
// any left. The rows are not read again here, so a second failure cannot loop.
void CheckCache::Rebuild(const std::string& reason) {
  sqlite3_finalize(load_);
  sqlite3_finalize(store_);
  load_ = store_ = nullptr;
  sqlite3_close(db_);
  db_ = nullptr;
  RemoveDatabase(path_);
  notices_.push_back("the cache of checks " + path_ + " " + reason + "; it is built again");
  if (!OpenOrBuild(path_, db_, notices_) || !Prepare()) {
    sqlite3_close(db_);
    db_ = nullptr;
  }
}

CheckCache::CheckCache(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {
  std::error_code error;
  // Taken once, so that a relative path keeps the same key even if the current folder changes
  // later.
  folder_ = std::filesystem::current_path(error).string();
}

// The work is on the text alone; links are not followed. With the folder "/music", "a/../b.kar"
// becomes "/music/b.kar". A hidden name such as "/music/.x" also takes the slower way, with the
// same result.
std::string CheckCache::Key(const std::string& path) const {
  // Most paths are absolute and plain already; the others are made so.
  if (path.starts_with('/') && path.find("/.") == std::string::npos &&
      path.find("//") == std::string::npos) {
    return path;
  }
  const std::filesystem::path given(path);
  return (given.is_absolute() ? given : std::filesystem::path(folder_) / given)
      .lexically_normal()
      .string();
}

CheckCache::~CheckCache() {
  sqlite3_finalize(load_);
  sqlite3_finalize(store_);
  sqlite3_close(db_);
}

bool CheckCache::Prepare() {
  if (sqlite3_prepare_v2(db_, kLoad, -1, &load_, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db_, kStore, -1, &store_, nullptr) != SQLITE_OK) {
    Notice("cannot be used");
    return false;
  }
  return true;
}

// Reads the connection's latest error, so it has to run before any other call on db_, a ROLLBACK
// included.
void CheckCache::Notice(const std::string& what) {
  notices_.push_back("the cache of checks " + path_ + " " + what + " (" + sqlite3_errmsg(db_) +
                     "); the checks go on without it");
}

void CheckCache::Load(const std::vector<std::string>& paths) {
  if (!db_) {
    return;
  }
  // One read transaction for all: the file is locked and its pages checked once.
  sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
  for (const std::string& path : paths) {
    // For "/music" the range holds that key itself and "/music/a.kar", but also "/music2/b.kar";
    // such extra rows do no harm, since lookups are by the exact key.
    const std::string low = Key(path);
    const std::string high = low + '\xFF';  // above every UTF-8 continuation of low
    // A statement that has been stepped must be reset before new values can be bound to it.
    sqlite3_reset(load_);
    BindText(load_, 1, low);
    BindText(load_, 2, high);
    int step = 0;
    while ((step = sqlite3_step(load_)) == SQLITE_ROW) {
      SongCheck check;
      check.Size = static_cast<uint64_t>(sqlite3_column_int64(load_, 1));
      check.ModifiedNs = sqlite3_column_int64(load_, 2);
      check.ContentHash = static_cast<uint64_t>(sqlite3_column_int64(load_, 3));
      check.NotesHash = static_cast<uint64_t>(sqlite3_column_int64(load_, 4));
      check.Readable = sqlite3_column_int(load_, 5) != 0;
      check.Title = Text(load_, 6);
      check.Artist = Text(load_, 7);
      check.Tracks = sqlite3_column_int(load_, 8);
      check.Notes = sqlite3_column_int64(load_, 9);
      check.Lyrics = sqlite3_column_int64(load_, 10);
      check.OnNotesShare = sqlite3_column_double(load_, 11);
      check.Encoding = Text(load_, 12);
      check.Problems = SplitProblems(Text(load_, 13));
      // Overlapping paths can read a row twice; the later reading replaces the earlier.
      loaded_.insert_or_assign(Text(load_, 0), std::move(check));
    }
    if (step != SQLITE_DONE) {
      // The message is copied before the reset and ROLLBACK can replace it. Results from earlier
      // paths are dropped as well, and the remaining paths are not read, as the rebuilt table is
      // empty.
      const std::string reason = std::string("cannot be read (") + sqlite3_errmsg(db_) + ")";
      sqlite3_reset(load_);
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      loaded_.clear();
      Rebuild(reason);
      return;
    }
  }
  sqlite3_reset(load_);
  sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
}

// Only reads the map and folder_, which is why threads may share it; Load and Take change the map
// and must not run at the same time.
bool CheckCache::Has(const SongFile& file) const {
  const auto it = loaded_.find(Key(file.Path));
  return it != loaded_.end() && it->second.Size == file.Size &&
         it->second.ModifiedNs == file.ModifiedNs;
}

// Each loaded result can be taken once, after which Has is false for that file. A result with
// another size or time stays in the map untouched.
std::optional<SongCheck> CheckCache::Take(const SongFile& file) {
  const auto it = loaded_.find(Key(file.Path));
  if (it == loaded_.end() || it->second.Size != file.Size ||
      it->second.ModifiedNs != file.ModifiedNs) {
    return std::nullopt;
  }
  SongCheck check = std::move(it->second);
  loaded_.erase(it);
  // The map holds only the key, so the path is set to the caller's own spelling.
  check.Path = file.Path;
  return check;
}

// Either the whole batch is kept or none of it. Without a database even an empty batch returns
// false, as that test comes first.
bool CheckCache::Store(const std::vector<SongCheck>& checks) {
  if (!db_) {
    return false;  // left aside, with its notice, when it could not be built again
  }
  if (checks.empty()) {
    return true;
  }
  if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
    Notice("cannot be written");
    return false;
  }
  for (const SongCheck& check : checks) {
    std::vector<Problem> own;
    for (const Problem& p : check.Problems) {
      if (p.Code != kDuplicate && p.Code != kSameSong) {
        own.push_back(p);  // duplicates depend on the other files of a run
      }
    }
    sqlite3_reset(store_);
    BindText(store_, 1, Key(check.Path));
    sqlite3_bind_int64(store_, 2, static_cast<sqlite3_int64>(check.Size));
    sqlite3_bind_int64(store_, 3, check.ModifiedNs);
    sqlite3_bind_int64(store_, 4, static_cast<sqlite3_int64>(check.ContentHash));
    // SQLite integers are signed, so a hash above 2^63-1 is stored as a negative number: 2^64-1
    // becomes -1, and the cast in Load turns it back into 2^64-1.
    sqlite3_bind_int64(store_, 5, static_cast<sqlite3_int64>(check.NotesHash));
    sqlite3_bind_int(store_, 6, check.Readable ? 1 : 0);
    BindText(store_, 7, check.Title);
    BindText(store_, 8, check.Artist);
    sqlite3_bind_int(store_, 9, check.Tracks);
    sqlite3_bind_int64(store_, 10, check.Notes);
    sqlite3_bind_int64(store_, 11, check.Lyrics);
    sqlite3_bind_double(store_, 12, check.OnNotesShare);
    BindText(store_, 13, check.Encoding);
    BindText(store_, 14, JoinProblems(own));
    if (sqlite3_step(store_) != SQLITE_DONE) {
      Notice("cannot be written");
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      return false;
    }
  }
  if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    Notice("cannot be written");
    // A failed COMMIT can leave the transaction open, and the next BEGIN would then fail.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  return true;
}

}  // namespace cantorelle::library
