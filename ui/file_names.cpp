/*
 * Converts paths between Qt's text and the file system's bytes. A name Qt can carry both ways
 * takes QFile's own functions, and only the others go piece by piece, with one escape character
 * standing for each byte that is not part of a UTF-8 character. DisplayPath is for messages only,
 * since its replacement characters no longer tell which byte was there.
 */
#include "ui/file_names.h"

#include <QDir>
#include <QFile>

#include <optional>
#include <string_view>

#include "model/text_codec.h"

namespace cantorelle {
namespace {

constexpr char16_t kEscapeFirst = 0xDC80;
constexpr char16_t kEscapeLast = 0xDCFF;

bool IsEscape(QChar c) {
  return c.unicode() >= kEscapeFirst && c.unicode() <= kEscapeLast;
}

bool HasEscapes(const QString& path) {
  for (QChar c : path) {
    if (IsEscape(c))
      return true;
  }
  return false;
}

// The length of the well-formed UTF-8 character at bytes[at], 0 when there is none.
int Utf8SequenceAt(const QByteArray& bytes, qsizetype at) {
  const std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  const std::optional<Utf8Character> c = Utf8CharacterAt(text, static_cast<std::size_t>(at));
  return c ? static_cast<int>(c->Length) : 0;
}

}  // namespace

std::string NativePath(const QString& path) {
  if (!HasEscapes(path))
    return QFile::encodeName(path).toStdString();
  std::string native;
  QString run;
  for (QChar c : path) {
    if (IsEscape(c)) {
      // The text collected so far is encoded before the raw byte is added, which keeps the order
      // of the name.
      native += QFile::encodeName(run).toStdString();
      run.clear();
      native += static_cast<char>(c.unicode() - 0xDC00);
    } else {
      run += c;
    }
  }
  native += QFile::encodeName(run).toStdString();
  return native;
}

QString PathFromNative(const std::string& native) {
  const QByteArray bytes = QByteArray::fromStdString(native);
  const QString decoded = QFile::decodeName(bytes);
  // Encoding the decoded name again shows whether decoding lost a byte; if so, the loop below
  // rebuilds the text.
  if (QFile::encodeName(decoded) == bytes)
    return decoded;
  QString path;
  qsizetype at = 0;
  while (at < bytes.size()) {
    const int length = Utf8SequenceAt(bytes, at);
    if (length == 0) {
      // The byte 0xE9 followed by "b" is no UTF-8 character, so it becomes U+DCE9, and NativePath
      // subtracts 0xDC00 to get 0xE9 back.
      path += QChar(static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(bytes[at])));
      ++at;
    } else {
      path += QString::fromUtf8(bytes.mid(at, length));
      at += length;
    }
  }
  return path;
}

QString DisplayPath(const QString& path) {
  QString shown = QDir::toNativeSeparators(path);
  for (QChar& c : shown) {
    if (IsEscape(c))
      c = QChar::ReplacementCharacter;
  }
  return shown;
}

}  // namespace cantorelle
