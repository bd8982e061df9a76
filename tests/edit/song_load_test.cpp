// The one load path against what the fixtures hold, and the pure part of the one save path.

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "edit/song_load.h"
#include "edit/song_save.h"
#include "kar/kar_reader.h"
#include "model/smf_events.h"
#include "tests/edit/edit_fixtures.h"

namespace cantorelle {
namespace {

using namespace cantorelle::testing;

// What a load gives for a fixture: the song's fields that the readers fill.
struct ExpectedSong {
  int32_t TrackCount = 0;
  int32_t Length = 0;
  std::vector<std::vector<NoteEvent>> Notes;            // of each track
  std::vector<std::pair<int32_t, std::string>> Lyrics;  // the non-empty steps
  std::array<std::string, 2> FileInfoLines;
  std::array<std::string, 3> SongInfoLines;
};

void ExpectSong(const Song& song, const ExpectedSong& expected, const std::string& path, bool kar,
                const std::string& name) {
  EXPECT_EQ(song.TrackCount, expected.TrackCount) << name;
  EXPECT_EQ(song.Division, 96) << name;
  EXPECT_EQ(song.OctaveShift, 0) << name;
  ASSERT_EQ(song.Tracks.size(), expected.Notes.size()) << name;
  for (std::size_t t = 0; t < song.Tracks.size(); ++t) {
    EXPECT_EQ(song.Tracks[t].Notes, expected.Notes[t]) << name << " track " << t + 1;
    EXPECT_EQ(song.Tracks[t].NoteCount, static_cast<int32_t>(expected.Notes[t].size())) << name;
  }
  EXPECT_EQ(song.Length, expected.Length) << name;
  ASSERT_EQ(song.Lyrics.Text.size(), static_cast<std::size_t>(expected.Length) + 1) << name;
  std::vector<std::pair<int32_t, std::string>> lyrics;
  for (std::size_t step = 0; step < song.Lyrics.Text.size(); ++step) {
    if (!song.Lyrics.Text[step].empty()) {
      lyrics.emplace_back(static_cast<int32_t>(step), song.Lyrics.Text[step]);
    }
  }
  EXPECT_EQ(lyrics, expected.Lyrics) << name;
  EXPECT_EQ(song.Lyrics.Current, 0) << name;
  EXPECT_EQ(song.SourcePath, path) << name;
  EXPECT_EQ(song.SourceIsKar, kar) << name;
  EXPECT_EQ(song.SavePath, kar ? path : "") << name;
  EXPECT_EQ(song.FileInfoLines, expected.FileInfoLines) << name;
  EXPECT_EQ(song.SongInfoLines, expected.SongInfoLines) << name;
}

// Drops the kinds and keeps the order, for checks that are about the wording alone.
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
  // How the bytes are loaded, chosen apart from what they hold: the same KAR bytes appear in the
  // table once with true and once with false.
  bool kar;
  ExpectedSong song;  // for a load that succeeds
  // The messages of a failed load, in order, with their kinds; empty for a load that succeeds.
  // "PATH" stands for the path in upper case, as the readers name it.
  std::vector<std::pair<ErrorKind, std::string>> messages;
};

// Builds the table of loads. The broken inputs are made by changing one byte of a good fixture, so
// the load can fail for that reason alone.
std::vector<LoadCase> LoadCases() {
  const Bytes kar = KarFile();
  Bytes noLyricTrack = kar;
  // The lyric track's tag: the third "MTrk" of the file.
  std::size_t found = 0;
  // Written as `i + 4 <= size` because `size - 4` would wrap around for a file shorter than four
  // bytes.
  for (std::size_t i = 0; i + 4 <= noLyricTrack.size(); ++i) {
    // The count stands last in the condition, so it goes up only when all four letters match.
    if (noLyricTrack[i] == 'M' && noLyricTrack[i + 1] == 'T' && noLyricTrack[i + 2] == 'r' &&
        noLyricTrack[i + 3] == 'k' && ++found == 3) {
      // Changing one letter of the tag leaves the chunk's length and the bytes after it as they
      // were. The expected message calls this third chunk Track 2, as the first one counts as 0.
      noLyricTrack[i + 3] = 'x';
      break;
    }
  }
  Bytes smpte = MidFile();
  // Byte 12 is the high byte of the division: 4 bytes of tag, 4 of length, 2 of format and 2 of
  // track count come before it. Its top bit marks a time-code division.
  smpte[12] = 0xE7;  // a time-code division: the reader has no message of its own for it
  // MidFile's two note tracks: the melody on channel 1, the bass on channel 2.
  const std::vector<NoteEvent> melody = {{0, 0x90, 60, 96}, {96, 0x90, 64, 96 * 9}};
  const std::vector<NoteEvent> bass = {{0, 0x91, 40, 192}};
  // The conductor track is not counted, so the two note tracks give a TrackCount of 2.
  const ExpectedSong mid{2, 40, {melody, bass}, {}, {}, {}};
  const ExpectedSong karSong{2,
                             40,
                             {melody, bass},
                             {{0, "\\Twin"}, {1, "kle"}, {4, " twin"}},
                             {"Entered by hand", ""},
                             {"Twinkle", "Traditional", ""}};
  // Loaded as a .MID file, the karaoke tracks are note tracks without notes.
  const ExpectedSong karAsMid{4, 40, {{}, {}, melody, bass}, {}, {}, {}};
  const std::string notMidi = "Missing MIDI Header Track in PATH.  It is not a valid MIDI file.";
  // A failing case lists its messages without the closing "An error has occured" one, which the
  // test adds itself. The time-code case and the .MID file loaded as .KAR list none, so that
  // closing message is the only one they expect.
  return {
      {"a .MID file", MidFile(), false, mid, {}},
      {"a .KAR file", kar, true, karSong, {}},
      {"a .KAR file loaded as .MID", kar, false, karAsMid, {}},
      {"no header", Str("RIFF....."), false, {}, {{ErrorKind::MidiFile, notMidi}}},
      {"no header, as .KAR", Str("RIFF"), true, {}, {{ErrorKind::MidiFile, notMidi}}},
      {"format 0",
       MidiFile({Conductor()}, 96, 0),
       false,
       {},
       {{ErrorKind::MidiFile,
         "This is not a Type 1 MIDI file.  Please convert the file into a Type 1 MIDI file."}}},
      {"a time-code division", smpte, false, {}, {}},
      // Three chunks leave no note track behind the karaoke tracks.
      {"a .MID file loaded as .KAR", MidFile(), true, {}, {}},
      {"no lyric track",
       noLyricTrack,
       true,
       {},
       {{ErrorKind::KaraokeFile,
         "Missing MIDI Track 2 in PATH.  It is not a valid Karaoke file."}}},
      {"empty", Bytes(), false, {}, {{ErrorKind::MidiFile, notMidi}}},
  };
}

std::string Upper(std::string text) {
  for (char& c : text) {
    // The cast to unsigned char is needed because std::toupper is undefined for negative values,
    // which a plain char can hold for bytes above 0x7F.
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return text;
}

TEST(SongLoad, GivesTheSongOrTheMessagesOfTheWindowsLoad) {
  const std::set<std::string> failing = {"no header",
                                         "no header, as .KAR",
                                         "format 0",
                                         "a time-code division",
                                         "a .MID file loaded as .KAR",
                                         "no lyric track",
                                         "empty"};
  for (const LoadCase& c : LoadCases()) {
    const std::string path = c.kar ? "songs/tune.kar" : "songs/tune.mid";
    auto read = ReadSong(c.bytes, LoadRequest{path, c.kar, 0});
    ASSERT_EQ(read.Ok(), !failing.contains(c.name)) << c.name;
    // The same song without its bytes, for a caller that only reads it.
    auto only = ReadSongOnly(c.bytes, LoadRequest{path, c.kar, 0});
    ASSERT_EQ(only.Ok(), read.Ok()) << c.name;
    if (read.Ok()) {
      ExpectSong(read.Value(), c.song, path, c.kar, c.name);
      ExpectSong(only.Value(), c.song, path, c.kar, c.name);
      EXPECT_EQ(read->SourceBytes, c.bytes) << c.name;
      EXPECT_TRUE(only->SourceBytes.empty()) << c.name;
      continue;
    }
    EXPECT_EQ(Texts(only.Error().Messages), Texts(read.Error().Messages)) << c.name;
    std::vector<Error> expected;
    for (const auto& [kind, text] : c.messages) {
      std::string message = text;
      if (const auto at = message.find("PATH"); at != std::string::npos) {
        message.replace(at, 4, Upper(path));
      }
      expected.push_back(Error{kind, message});
    }
    expected.push_back(Error{ErrorKind::Load, "An error has occured while loading " + path + "."});
    std::vector<Error> messages = read.Error().Messages;
    // Without a message box of the reader's own, the reason follows on the generic message's
    // second line (its texts are checked below, in LoadFailure.EveryFailureNamesItsReason).
    ASSERT_FALSE(messages.empty()) << c.name;
    std::string& generic = messages.back().Message;
    const std::size_t lineEnd = generic.find('\n');
    EXPECT_EQ(lineEnd == std::string::npos, !c.messages.empty()) << c.name << ": " << generic;
    generic = generic.substr(0, lineEnd);
    EXPECT_EQ(messages, expected) << c.name;
    for (const Error& error : messages) {
      if (error.Kind == ErrorKind::KaraokeFile) {
        EXPECT_EQ(MessageTitle(error.Kind), "Cantorelle Creator") << c.name;
        EXPECT_FALSE(error.Message.starts_with("Missing MIDI Header Track in ")) << c.name;
      } else {
        EXPECT_EQ(MessageTitle(error.Kind), "Cantorelle Creator") << c.name;
      }
    }
  }
}

// Each failure that has no message box of a reader's own: the generic message, then its reason.
TEST(LoadFailure, EveryFailureNamesItsReason) {
  const Bytes note = TrackChunk(Track().NoteOn(0, 0, 60).NoteOff(96, 0, 60).End());
  Bytes longDelta = Str("MTrk");
  AppendU32(longDelta, 9);
  Append(longDelta, Bytes{0x81, 0x80, 0x80, 0x80, 0x80, 0x00, 0xFF, 0x2F, 0x00});
  struct Case {
    const char* Name;
    Bytes File;
    bool Kar;
    std::string Reason;  // the second line; empty where a reader's own box says why
  };
  const std::vector<Case> cases = {
      {"SMPTE division", MidiFile({Conductor(), note}, static_cast<uint16_t>(0xE728)), false,
       "Its time division is SMPTE time code (25 frames a second, 40 ticks a frame); only songs "
       "timed in ticks a quarter note can be edited."},
      {"format field", MidiFile({Conductor(), note}, 96, 0x8001), false,
       "Its header states format 32769, which is no MIDI file format (0, 1 or 2)."},
      {"track count field", MidiFile({Conductor(), note}, 96, 1, 0x8000), false,
       "Its header states 32768 tracks, more than a MIDI file can hold (32767)."},
      {"header length", Concat({Str("MThd"), U32(0x80000000u), Bytes{0, 1, 0, 2, 0, 96}}), false,
       "Its header states a length of 2147483648 bytes, more than a MIDI file can hold."},
      {"no note track", MidiFile({Conductor()}), false,
       "Its header states 1 track, which leaves no note track after the conductor track."},
      {"no note track in a karaoke load", MidiFile({Conductor(), note}), true,
       "Its header states 2 tracks, which leaves no note track after the conductor and the two "
       "karaoke tracks."},
      {"conductor length", MidiFile({Chunk("MTrk", {}, 0x90000000u), note}), false,
       "A track chunk states a length of 2415919104 bytes, more than a MIDI file can hold."},
      {"quantity too long", MidiFile({Conductor(), longDelta}), false,
       "MIDI Track 1 holds a variable-length quantity too long: a delta time or an event length "
       "that does not fit in 32 bits."},
      // A header stating more tracks than the file holds: the reader's own box names the track.
      {"more tracks stated than held", MidiFile({Conductor(), note}, 96, 1, 5), false, ""},
  };
  for (const Case& c : cases) {
    const std::string path = "songs/tune.mid";
    const auto read = ReadSong(c.File, LoadRequest{path, c.Kar, 0});
    ASSERT_FALSE(read.Ok()) << c.Name;
    const std::vector<Error>& messages = read.Error().Messages;
    ASSERT_FALSE(messages.empty());
    const std::string generic = "An error has occured while loading " + path + ".";
    if (c.Reason.empty()) {
      ASSERT_EQ(messages.size(), 2u) << c.Name;
      EXPECT_EQ(messages[0].Message,
                "Missing MIDI Track 2 in SONGS/TUNE.MID.  It is not a valid "
                "MIDI file.");
      EXPECT_EQ(messages[1].Message, generic);
      continue;
    }
    EXPECT_EQ(messages, (std::vector<Error>{Error{ErrorKind::Load, generic + "\n" + c.Reason}}))
        << c.Name;
  }
}

TEST(SongLoad, TheKaraokeReadersHeaderMessageCarriesItsOwnTitle) {
  // Calls the karaoke reader directly. Through ReadSong the same bytes are refused as MidiFile, as
  // the "no header, as .KAR" case shows, so this message would not be seen there.
  const auto layer = LoadKarLyrics(Str("RIFF"), "tune.kar", 96, 10);
  ASSERT_FALSE(layer.Ok());
  EXPECT_EQ(layer.Kind(), ErrorKind::KaraokeHeader);
  EXPECT_EQ(MessageTitle(layer.Kind()), "Cantorelle");
  EXPECT_EQ(layer.Message(),
            "Missing MIDI Header Track in TUNE.KAR.  It is not a valid Karaoke file.");
}

TEST(SongLoad, TheDocumentTakesTheSongAndKeepsTheOctaveShift) {
  SongDocument document;
  document.Open(MidSong());
  document.SetOctaveShift(2);
  // Gives the document an undo step and a modified state, so that the checks after the load show
  // both being cleared.
  ASSERT_TRUE(document.Apply(SetLyric{3, "la"}).Ok());

  const auto loaded = LoadIntoDocument(document, KarFile(), "tune.kar", true);
  ASSERT_TRUE(loaded.Ok());
  // The shift belongs to the document's session: a freshly read song has 0, yet the 2 set before
  // the load stays.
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
  // Taken after the edit, so that a difference at the end can come only from the failed load.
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
  // A failed load must not count as a change, even one that ends in the same content.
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
        // Copies the bytes, because the span is only a view of memory that the writer does not
        // own.
        written.assign(bytes.begin(), bytes.end());
        return Done{};
      },
      [&](int uhOhs) { calls.push_back("uh oh " + std::to_string(uhOhs)); });
  ASSERT_TRUE(saved.Ok()) << saved.Message();
  // The "uh oh" count is reported before the file is written, and also when it is 0.
  EXPECT_EQ(calls, (std::vector<std::string>{"uh oh 0", "write out.kar"}));
  EXPECT_EQ(written, SaveKarFile(SaveInputOf(document.CurrentSong()))->Bytes);
  EXPECT_FALSE(document.IsModified());
  EXPECT_EQ(document.CurrentSong().SavePath, "out.kar");

  // The saved file loads back with the lyric.
  auto back = ReadSong(written, LoadRequest{"out.kar", true, 0});
  ASSERT_TRUE(back.Ok());
  EXPECT_EQ(back->Lyrics.Text[3], "la");
}

// A track whose end-of-track event lacks its length byte ("00 FF 2F" at its chunk's end) loads
// through Load MID File, the last track of the file or one that another follows; the save
// writes the event complete, and the saved file loads again, through Load KAR File too.
TEST(SongSave, AnEndOfTrackWithoutItsLengthByteLoadsAndIsSavedComplete) {
  Track cut;
  cut.NoteOn(0, 0, 60).NoteOff(96, 0, 60).Raw({0x00, 0xFF, 0x2F});
  const Bytes whole = TrackChunk(Track().NoteOn(0, 1, 40).NoteOff(192, 1, 40).End());
  const Bytes cutLast = MidiFile({Conductor(), whole, TrackChunk(cut)}, 96);
  const Bytes cutFirst = MidiFile({Conductor(), TrackChunk(cut), whole}, 96);
  for (const Bytes& file : {cutLast, cutFirst}) {
    SCOPED_TRACE(&file == &cutLast ? "last track" : "a track behind");
    auto song = ReadSong(file, LoadRequest{"cut.mid", false, 0});
    ASSERT_TRUE(song.Ok());
    ASSERT_EQ(song->Tracks.size(), 2u);
    SongDocument document;
    document.Open(std::move(song.Value()));
    ASSERT_TRUE(document.Apply(SetLyric{2, "la"}).Ok());
    const Bytes saved = SavedBytes(document);
    ASSERT_FALSE(saved.empty());
    // Every track chunk of the saved file ends in a complete end-of-track event.
    const auto parsed = ParseSmfEvents(saved);
    ASSERT_TRUE(parsed.Ok());
    for (uint64_t at = 14; at + 8 <= saved.size();) {
      const uint32_t length = (uint32_t{saved[at + 4]} << 24) | (uint32_t{saved[at + 5]} << 16) |
                              (uint32_t{saved[at + 6]} << 8) | saved[at + 7];
      ASSERT_LE(at + 8 + length, saved.size());
      const Bytes end(saved.begin() + static_cast<long>(at + 8 + length - 3),
                      saved.begin() + static_cast<long>(at + 8 + length));
      EXPECT_EQ(end, (Bytes{0xFF, 0x2F, 0x00}));
      at += 8 + length;
    }
    auto back = ReadSong(saved, LoadRequest{"cut.kar", true, 0});
    ASSERT_TRUE(back.Ok());
    EXPECT_EQ(back->Lyrics.Text[2], "la");
    EXPECT_EQ(back->Tracks[0].Notes, document.CurrentSong().Tracks[0].Notes);
    EXPECT_EQ(back->Tracks[1].Notes, document.CurrentSong().Tracks[1].Notes);
    EXPECT_FALSE(back->Tracks[0].EndOfTrackCut || back->Tracks[1].EndOfTrackCut);
  }
}

TEST(SongSave, AFailedSaveLeavesTheDocumentModifiedWithItsPath) {
  SongDocument document;
  document.Open(MidSong());
  ASSERT_TRUE(document.Apply(SetLyric{3, "la"}).Ok());
  const auto refused =
      SaveDocument(document, "out.kar", [](const std::string&, std::span<const uint8_t>) {
        // Stands in for a full disk or a locked file: the writer's error must come back to the
        // caller with its kind and text unchanged.
        return Result<Done>::Failure(ErrorKind::Io, "cannot write out.kar");
      });
  ASSERT_FALSE(refused.Ok());
  EXPECT_EQ(refused.Error(), (Error{ErrorKind::Io, "cannot write out.kar"}));
  EXPECT_TRUE(document.IsModified());
  // The new path is taken over only after a successful write, so a refused save leaves it empty.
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
  // The bytes are built before the writer is called, so a lyric that cannot be encoded never
  // reaches the file.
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
  // Load KAR File reads the encoding the file names: the snowman comes back, and the song keeps
  // saving in UTF-8.
  EXPECT_EQ(back->Lyrics.Text[3], "\u2603");
  EXPECT_EQ(back->TextEncoding, "UTF-8");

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
  // The song's own encoding goes between the two fixed ones; when it equals one of them, as below,
  // it is not listed twice.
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
