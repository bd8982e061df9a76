#include "ui/file_names.h"

#include <QDir>
#include <QFile>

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

// The length of the valid UTF-8 sequence at bytes[at], 0 when there is none.
int Utf8SequenceAt(const QByteArray& bytes, qsizetype at) {
  const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(at);
  int length = 0;
  char32_t code = 0;
  if (lead < 0x80)
    return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (at + length > bytes.size())
    return 0;
  for (int i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80)
      return 0;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  // No overlong forms, no surrogates, nothing past U+10FFFF.
  const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < least[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
    return 0;
  return length;
}

}  // namespace

std::string NativePath(const QString& path) {
  if (!HasEscapes(path))
    return QFile::encodeName(path).toStdString();
  std::string native;
  QString run;
  for (QChar c : path) {
    if (IsEscape(c)) {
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
  if (QFile::encodeName(decoded) == bytes)
    return decoded;
  QString path;
  qsizetype at = 0;
  while (at < bytes.size()) {
    const int length = Utf8SequenceAt(bytes, at);
    if (length == 0) {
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
