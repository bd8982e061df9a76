/*
 * Turns a font's relative path into a family name Qt can draw with, or an error fit to show.
 * Lookup feeds loading, which registers the file with Qt and remembers the outcome in a map shared
 * by later calls; drawing code then takes the name alone, while the start-up check gathers the
 * errors. Registering needs a running QGuiApplication.
 */
#include "platform/font_files.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QStandardPaths>
#include <QStringList>

#include "platform/music_font.h"

namespace cantorelle {

Result<QString> LocateFontFile(const QString& relativePath, const char* package) {
  const QByteArray dir = qgetenv("CANTORELLE_FONT_DIR");
  if (!dir.isEmpty()) {
    // Only the file name is kept, so the folder is flat:
    // "fonts/truetype/liberation/LiberationSans-Regular.ttf" is sought as
    // LiberationSans-Regular.ttf directly inside it. A file not there falls through to the system
    // folders.
    const QString candidate =
        QDir(QString::fromLocal8Bit(dir)).filePath(QFileInfo(relativePath).fileName());
    if (QFileInfo::exists(candidate)) {
      return candidate;
    }
  }
  QString found = QStandardPaths::locate(QStandardPaths::GenericDataLocation, relativePath);
  if (found.isEmpty()) {
    // XDG_DATA_DIRS may name other folders only; the system's own stays the last resort.
    for (const char* root : {"/usr/local/share/", "/usr/share/"}) {
      // Joined without a separator, so each root must end in a slash.
      const QString candidate = QString::fromLatin1(root) + relativePath;
      if (QFileInfo::exists(candidate)) {
        found = candidate;
        break;
      }
    }
  }
  if (found.isEmpty()) {
    return Result<QString>::Failure(ErrorKind::Io, "font file " + relativePath.toStdString() +
                                                       " not found (install the package " +
                                                       package + ")");
  }
  return found;
}

Result<QString> LoadFontFamily(const QString& relativePath, const char* package) {
  // Failures are kept too, so a font installed later is noticed only after a restart. The map has
  // no lock: call from one thread.
  static QHash<QString, Result<QString>> loaded;
  const auto known = loaded.constFind(relativePath);
  if (known != loaded.constEnd()) {
    return *known;
  }
  Result<QString> family = LocateFontFile(relativePath, package);
  if (family) {
    const QString path = family.Value();
    const int id = QFontDatabase::addApplicationFont(path);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    // Qt gives the id -1 for a file it rejects; the empty check keeps first() off an empty list.
    family = id < 0 || families.isEmpty()
                 ? Result<QString>::Failure(
                       ErrorKind::Io, "font file " + path.toStdString() + " could not be loaded")
                 : Result<QString>(families.first());
  }
  loaded.insert(relativePath, family);
  return family;
}

QString LoadApplicationFont(const QString& relativePath, const char* package) {
  const Result<QString> family = LoadFontFamily(relativePath, package);
  return family ? family.Value() : QString();
}

std::vector<Error> CheckProgramFonts() {
  std::vector<Error> errors;
  if (Result<QString> sans =
          LoadFontFamily(QString::fromLatin1(kLiberationSansFile), "fonts-liberation");
      !sans) {
    errors.push_back(sans.Error());
  }
  if (const std::optional<Error> music = MusicFont(1.0).Problem()) {
    errors.push_back(*music);
  }
  return errors;
}

}  // namespace cantorelle
