// The one load path against the tool's load of today, and the pure part of the one save path.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/song_loading.h"
#include "edit/song_load.h"
#include "edit/song_save.h"
#include "kar/kar_reader.h"
#include "tests/edit/edit_fixtures.h"

namespace cantorelle {
namespace {

using namespace cantorelle::testing;

void ExpectSameSong(const Song& a, const Song& b, const std::string& name) {
  EXPECT_EQ(a.TrackCount, b.TrackCount) << name;
  EXPECT_EQ(a.Division, b.Division) << name;
  EXPECT_EQ(a.OctaveShift, b.OctaveShift) << name;
  ASSERT_EQ(a.Tracks.size(), b.Tracks.size()) << name;
  for (std::size_t t = 0; t < a.Tracks.size(); ++t) {
    EXPECT_EQ(a.Tracks[t].Notes, b.Tracks[t].Notes) << name << " track " << t + 1;
    EXPECT_EQ(a.Tracks[t].NoteCount, b.Tracks[t].NoteCount) << name;
    EXPECT_EQ(a.Tracks[t].DrawFrom, b.Tracks[t].DrawFrom) << name;
    EXPECT_EQ(a.Tracks[t].ColumnFrom, b.Tracks[t].ColumnFrom) << name;
  }
  EXPECT_EQ(a.Lyrics.Text, b.Lyrics.Text) << name;
  EXPECT_EQ(a.Lyrics.Current, b.Lyrics.Current) << name;
  EXPECT_EQ(a.Length, b.Length) << name;
  EXPECT_EQ(a.SourcePath, b.SourcePath) << name;
  EXPECT_EQ(a.SourceIsKar, b.SourceIsKar) << name;
  EXPECT_EQ(a.SavePath, b.SavePath) << name;
  EXPECT_EQ(a.FileInfoLines, b.FileInfoLines) << name;
  EXPECT_EQ(a.SongInfoLines, b.SongInfoLines) << name;
}

std::vector<std::string> Texts(const std::vector<Error>& errors) {
  std::vector<std::string> texts;
  for (const Error& error : errors) {
    texts.push_back(error.Message);
  }
  return texts;
}

struct LoadCase {
  const char* name;
  Bytes bytes;
  bool kar;
  // The kinds of the messages of a failed load, in order; empty for a load that succeeds.
  std::vector<ErrorKind> kinds;
};

std::vector<LoadCase> LoadCases() {
  const Bytes kar = KarFile();
  Bytes noLyricTrack = kar;
  // The lyric track's tag: the third "MTrk" of the file.
  std::size_t found = 0;
  for (std::size_t i = 0; i + 4 <= noLyricTrack.size(); ++i) {
    if (noLyricTrack[i] == 'M' && noLyricTrack[i + 1] == 'T' && noLyricTrack[i + 2] == 'r' &&
        noLyricTrack[i + 3] == 'k' && ++found == 3) {
      noLyricTrack[i + 3] = 'x';
      break;
    }
  }
  Bytes smpte = MidFile();
  smpte[12] = 0xE7;  // a time-code division: the reader has no message of its own for it
  return {
      {"a .MID file", MidFile(), false, {}},
      {"a .KAR file", kar, true, {}},
      {"a .KAR file loaded as .MID", kar, false, {}},
      {"no header", Str("RIFF....."), false, {ErrorKind::MidiFile, ErrorKind::Load}},
      {"no header, as .KAR", Str("RIFF"), true, {ErrorKind::MidiFile, ErrorKind::Load}},
      {"format 0", MidiFile({Conductor()}, 96, 0), false, {ErrorKind::MidiFile, ErrorKind::Load}},
      {"a time-code division", smpte, false, {ErrorKind::Load}},
      // Three chunks leave no note track behind the karaoke tracks.
      {"a .MID file loaded as .KAR", MidFile(), true, {ErrorKind::Load}},
      {"no lyric track", noLyricTrack, true, {ErrorKind::KaraokeFile, ErrorKind::Load}},
      {"empty", Bytes(), false, {ErrorKind::MidiFile, ErrorKind::Load}},
  };
}

TEST(SongLoad, GivesTheSongOrTheMessagesThatTheToolsLoadGives) {
  for (const LoadCase& c : LoadCases()) {
    const std::string path = c.kar ? "songs/tune.kar" : "songs/tune.mid";
    const SongLoad today = LoadSong(c.bytes, path, c.kar);
    auto read = ReadSong(c.bytes, LoadRequest{path, c.kar, 0});
    ASSERT_EQ(read.Ok(), c.kinds.empty()) << c.name;
    ASSERT_EQ(today.Loaded.has_value(), c.kinds.empty()) << c.name;
    // The same song without its bytes, for a caller that only reads it.
    auto only = ReadSongOnly(c.bytes, LoadRequest{path, c.kar, 0});
    ASSERT_EQ(only.Ok(), read.Ok()) << c.name;
    if (read.Ok()) {
      ExpectSameSong(read.Value(), *today.Loaded, c.name);
      ExpectSameSong(only.Value(), *today.Loaded, c.name);
      EXPECT_EQ(read->SourceBytes, c.bytes) << c.name;
      EXPECT_TRUE(only->SourceBytes.empty()) << c.name;
      EXPECT_EQ(read->SavePath, c.kar ? path : "") << c.name;
      continue;
    }
    EXPECT_EQ(Texts(only.Error().Messages), Texts(read.Error().Messages)) << c.name;
    const std::vector<Error>& messages = read.Error().Messages;
    EXPECT_EQ(Texts(messages), today.Messages) << c.name;
    std::vector<ErrorKind> kinds;
    for (const Error& error : messages) {
      kinds.push_back(error.Kind);
    }
    EXPECT_EQ(kinds, c.kinds) << c.name;
    EXPECT_EQ(messages.back().Message, "An error has occured while loading " + path + ".");
    for (const Error& error : messages) {
      if (error.Kind == ErrorKind::KaraokeFile) {
        EXPECT_EQ(MessageTitle(error.Kind), KarMessageTitle(error.Message)) << c.name;
      } else {
        EXPECT_EQ(MessageTitle(error.Kind), "Cantorelle Creator") << c.name;
      }
    }
  }
}

TEST(SongLoad, TheKaraokeReadersHeaderMessageCarriesItsOwnTitle) {
  const auto layer = LoadKarLyrics(Str("RIFF"), "tune.kar", 96, 10);
  ASSERT_FALSE(layer.Ok());
  EXPECT_EQ(layer.Kind(), ErrorKind::KaraokeHeader);
  EXPECT_EQ(MessageTitle(layer.Kind()), "Cantorelle");
  EXPECT_EQ(KarMessageTitle(layer.Message()), "Cantorelle");
}

TEST(SongLoad, TheDocumentTakesTheSongAndKeepsTheOctaveShift) {
  SongDocument document;
  document.Open(MidSong());
  document.SetOctaveShift(2);
  ASSERT_TRUE(document.Apply(SetLyric{3, "la"}).Ok());

  const auto loaded = LoadIntoDocument(document, KarFile(), "tune.kar", true);
  ASSERT_TRUE(loaded.Ok());
  EXPECT_EQ(document.CurrentSong().OctaveShift, 2);
  EXPECT_EQ(document.CurrentSong().Lyrics.Text[0], "\\Twin");
  EXPECT_EQ(document.CurrentSong().SavePath, "tune.kar");
  EXPECT_FALSE(document.CanUndo());
  EXPECT_FALSE(document.IsModified());
  EXPECT_TRUE(document.HasSong());
}

TEST(SongLoad, AFailedLoadLeavesTheDocumentAsItWas) {
  SongDocument document;
  document.Open(MidSong());
  ASSERT_TRUE(document.Apply(SetLyric{3, "la"}).Ok());
  const uint64_t revision = document.Revision();

  const auto loaded = LoadIntoDocument(document, Str("RIFF"), "other.mid", false);
  ASSERT_FALSE(loaded.Ok());
  EXPECT_EQ(Texts(loaded.Error().Messages),
            (std::vector<std::string>{
                "Missing MIDI Header Track in OTHER.MID.  It is not a valid MIDI file.",
                "An error has occured while loading other.mid."}));
  EXPECT_EQ(document.CurrentSong().SourcePath, "tune.mid");
  EXPECT_EQ(document.CurrentSong().Lyrics.Text[3], "la");
  EXPECT_TRUE(document.CanUndo());
  EXPECT_TRUE(document.IsModified());
  EXPECT_EQ(document.Revision(), revision);
}

TEST(SongSave, TheWrittenBytesAreTheWritersAndMarkTheDocumentSaved) {
  SongDocument document;
  document.Open(MidSong());
  ASSERT_TRUE(document.Apply(SetLyric{3, "la"}).Ok());
  std::vector<std::string> calls;
  Bytes written;
  const auto saved = SaveDocument(
      document, "out.kar",
      [&](const std::string& path, std::span<const uint8_t> bytes) -> Result<Done> {
        calls.push_back("write " + path);
        written.assign(bytes.begin(), bytes.end());
        return Done{};
      },
      [&](int uhOhs) { calls.push_back("uh oh " + std::to_string(uhOhs)); });
  ASSERT_TRUE(saved.Ok()) << saved.Message();
  EXPECT_EQ(calls, (std::vector<std::string>{"uh oh 0", "write out.kar"}));
  EXPECT_EQ(written, SaveKarFile(SaveInputOf(document.CurrentSong()))->Bytes);
  EXPECT_FALSE(document.IsModified());
  EXPECT_EQ(document.CurrentSong().SavePath, "out.kar");

  // The saved file loads back with the lyric.
  auto back = ReadSong(written, LoadRequest{"out.kar", true, 0});
  ASSERT_TRUE(back.Ok());
  EXPECT_EQ(back->Lyrics.Text[3], "la");
}

TEST(SongSave, AFailedSaveLeavesTheDocumentModifiedWithItsPath) {
  SongDocument document;
  document.Open(MidSong());
  ASSERT_TRUE(document.Apply(SetLyric{3, "la"}).Ok());
  const auto refused =
      SaveDocument(document, "out.kar", [](const std::string&, std::span<const uint8_t>) {
        return Result<Done>::Failure(ErrorKind::Io, "cannot write out.kar");
      });
  ASSERT_FALSE(refused.Ok());
  EXPECT_EQ(refused.Error(), (Error{ErrorKind::Io, "cannot write out.kar"}));
  EXPECT_TRUE(document.IsModified());
  EXPECT_EQ(document.CurrentSong().SavePath, "");

  // A lyric the writer cannot store: its message, and nothing written.
  ASSERT_TRUE(document.Apply(SetLyric{4, "\u2603"}).Ok());
  bool wrote = false;
  const auto unwritable =
      SaveDocument(document, "out.kar", [&](const std::string&, std::span<const uint8_t>) {
        wrote = true;
        return Result<Done>(Done{});
      });
  ASSERT_FALSE(unwritable.Ok());
  EXPECT_NE(unwritable.Message().find("U+2603"), std::string::npos) << unwritable.Message();
  EXPECT_FALSE(wrote);
  EXPECT_TRUE(document.IsModified());
}

TEST(SongSave, SaveAsChoicesAreWrittenAndKeptForTheNextSave) {
  SongDocument document;
  document.Open(MidSong());
  ASSERT_EQ(document.CurrentSong().TextEncoding, "windows-1252");
  ASSERT_TRUE(document.Apply(SetLyric{3, "☃"}).Ok());
  Bytes written;
  const FileWriter keep = [&](const std::string&, std::span<const uint8_t> bytes) {
    written.assign(bytes.begin(), bytes.end());
    return Result<Done>(Done{});
  };
  // A choice the text cannot be written in: refused, and the song keeps its own format.
  const auto refused =
      SaveDocument(document, "out.kar", keep, {}, SaveChoices{"windows-1251", true});
  ASSERT_FALSE(refused.Ok());
  EXPECT_NE(refused.Message().find("in windows-1251"), std::string::npos) << refused.Message();
  EXPECT_EQ(document.CurrentSong().TextEncoding, "windows-1252");
  EXPECT_FALSE(document.CurrentSong().WritesLyricEvents);

  ASSERT_TRUE(SaveDocument(document, "out.kar", keep, {}, SaveChoices{"utf8", true}).Ok());
  EXPECT_EQ(document.CurrentSong().TextEncoding, "UTF-8");
  EXPECT_TRUE(document.CurrentSong().WritesLyricEvents);
  const Bytes saveAs = written;
  auto back = ReadSong(saveAs, LoadRequest{"out.kar", true, 0});
  ASSERT_TRUE(back.Ok());
  EXPECT_EQ(back->Tracks.back().Name, "Lyrics");  // the lyric events' track, behind the notes
  // Load KAR File reads windows-1252: the UTF-8 bytes of the snowman as three characters.
  EXPECT_EQ(back->Lyrics.Text[3], "\u00E2\u02DC\u0192");

  // Save: the same file again.
  ASSERT_TRUE(SaveDocument(document, "out.kar", keep).Ok());
  EXPECT_EQ(written, saveAs);

  // Loaded again, the file keeps its lyric events: a save writes them anew, for the new lyrics.
  EXPECT_TRUE(back->WritesLyricEvents);
  SongDocument reloaded;
  reloaded.Open(std::move(back.Value()));
  ASSERT_TRUE(reloaded.Apply(SetLyric{5, "la"}).Ok());
  ASSERT_TRUE(SaveDocument(reloaded, "out.kar", keep).Ok());
  auto again = ReadSong(written, LoadRequest{"out.kar", true, 0});
  ASSERT_TRUE(again.Ok());
  EXPECT_EQ(again->Tracks.size(), reloaded.CurrentSong().Tracks.size());  // one "Lyrics" track
  EXPECT_EQ(again->Lyrics.Text[5], "la");
  EXPECT_TRUE(again->WritesLyricEvents);
}

TEST(SongSave, SaveAsOffersWindows1252TheSongsOwnEncodingAndUtf8) {
  Song song;
  using List = std::vector<std::string>;
  EXPECT_EQ(SaveAsEncodings(song), (List{"windows-1252", "UTF-8"}));
  song.TextEncoding = "KOI8-R";
  EXPECT_EQ(SaveAsEncodings(song), (List{"windows-1252", "KOI8-R", "UTF-8"}));
  song.TextEncoding = "UTF-8";
  EXPECT_EQ(SaveAsEncodings(song), (List{"windows-1252", "UTF-8"}));
}

TEST(SongSave, NoSongNoBytes) {
  SongDocument document;
  const auto built = SaveBytes(document);
  ASSERT_FALSE(built.Ok());
  EXPECT_EQ(built.Message(), kNoSongToSaveMessage);
}

}  // namespace
}  // namespace cantorelle
