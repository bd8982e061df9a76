#include "platform/font_files.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QStandardPaths>
#include <QStringList>
#include <cstdio>

namespace cantorelle {

QString LocateFontFile(const QString& relativePath, const char* package) {
  const QByteArray dir = qgetenv("CANTORELLE_FONT_DIR");
  if (!dir.isEmpty()) {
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
      const QString candidate = QString::fromLatin1(root) + relativePath;
      if (QFileInfo::exists(candidate)) {
        found = candidate;
        break;
      }
    }
  }
  if (found.isEmpty()) {
    std::fprintf(stderr, "cantorelle: font file %s not found (install the package %s)\n",
                 qPrintable(relativePath), package);
  }
  return found;
}

QString LoadApplicationFont(const QString& relativePath, const char* package) {
  static QHash<QString, QString> loaded;
  const auto known = loaded.constFind(relativePath);
  if (known != loaded.constEnd()) {
    return *known;
  }
  QString family;
  const QString path = LocateFontFile(relativePath, package);
  if (!path.isEmpty()) {
    const int id = QFontDatabase::addApplicationFont(path);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (id < 0 || families.isEmpty()) {
      std::fprintf(stderr, "cantorelle: font file %s could not be loaded\n", qPrintable(path));
    } else {
      family = families.first();
    }
  }
  loaded.insert(relativePath, family);
  return family;
}

}  // namespace cantorelle
