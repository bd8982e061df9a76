#pragma once

// Texts shared by the karaoke reader and writer.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/text_codec.h"

namespace cantorelle::kar {

// The information text that names the program that wrote the file. The writer puts it into
// every file behind "@I"; the reader never takes it as a file-info line.
inline constexpr std::string_view kMarkerText = "Lyrics entered with Cantorelle Creator 1.0";

// The information text that names the encoding of a file's texts: "@E" and a listed name
// ("@EUTF-8", "@Ewindows-1251"). Players skip "@" texts they do not know. The writer puts it
// into every file whose texts a reader could not otherwise tell (EncodingMarkNeeded).
inline constexpr std::string_view kEncodingTag = "@E";

// The listed encoding that an "@E" text names; nullopt for another text or a name not listed.
std::optional<std::string_view> EncodingOfMark(std::string_view text);

// What a reader of a file without an "@E" text takes its texts for: UTF-8 when every text is
// well-formed UTF-8 and one holds a byte above 0x7F, else windows-1252.
class UnmarkedEncoding {
 public:
  void See(std::string_view text);
  std::string_view Encoding() const { return high_ && valid_ ? "UTF-8" : "windows-1252"; }

 private:
  bool high_ = false;
  bool valid_ = true;
};

// Whether a file whose texts are written in encoding (a listed name) needs its "@E" text: every
// encoding but windows-1252 does, and windows-1252 too when its texts would be taken for UTF-8.
bool EncodingMarkNeeded(std::string_view encoding, const UnmarkedEncoding& texts);

// start + the path in upper case (UpperCasePath) + middle + ".  It is not a valid Karaoke
// file.", the form of every message of the karaoke reader.
std::string InvalidKaraokeMessage(std::string_view start, std::string_view path,
                                  std::string_view middle = {});

// The bytes of a lyric or an information line in a listed encoding, as EncodeText gives them
// (or the description of the first character it cannot hold). A karaoke marker ("/" new line, "\"
// new paragraph) as the text's first character is written as its own byte, and the rest encoded
// behind it: a reader takes the marker from the first byte, which is never the second byte of a
// double-byte character.
EncodedBytes EncodeKarText(std::string_view utf8, std::string_view encoding,
                           const KeptBytes* kept = nullptr);

// Reads the texts of a karaoke file in one listed encoding into UTF-8, the first byte of a
// lyric as its marker when it is one. windows-1252 reads as Cp1252ToUtf8 does. keep, when
// given, receives the bytes of the texts that held undefined bytes (the lyrics' without their
// marker, as EncodeKarText looks them up).
class KarTextDecoder {
 public:
  explicit KarTextDecoder(std::string_view encoding, KeptBytes* keep = nullptr)
      : decoder_(encoding), keep_(keep) {}
  std::string Lyric(std::string_view bytes);
  std::string Line(std::string_view bytes) { return decoder_.Decode(bytes, keep_); }

 private:
  TextDecoder decoder_;
  KeptBytes* keep_;
};

}  // namespace cantorelle::kar
