#pragma once

// File names between the window and the file system. The system's names are bytes; Qt's are
// text. A name whose bytes are valid in the system's encoding goes through QFile's own
// encodeName and decodeName. A name that is not (bytes that are not valid UTF-8) keeps each
// such byte as a lone surrogate, U+DC80 to U+DCFF, in the text, so that the text turns back into
// exactly the bytes it came from and the file opens.

#include <QByteArray>
#include <QString>
#include <string>

namespace cantorelle {

// The path as the system's bytes, for the file module and the sequencer.
std::string NativePath(const QString& path);
// The path of the system's bytes as the window keeps it.
QString PathFromNative(const std::string& native);
// The path as the user reads it in a message: the system's separators, and each byte the
// system's encoding cannot show as the replacement character, as decodeName shows it.
QString DisplayPath(const QString& path);

}  // namespace cantorelle
