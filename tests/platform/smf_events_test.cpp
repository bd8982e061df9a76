/*
 * Checks how ParseSmfEvents turns the bytes of a Standard MIDI File into tracks of events at
 * absolute ticks. The input is written out byte by byte, built with TrackBytes and SmfBytes, or
 * read from the corpus folder. The tests fix one division: a header that can't be read gives a
 * failed result with a message, while damage inside a track still gives a result holding what
 * could be read.
 */
#include "model/smf_events.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/platform/smf_fixture.h"

namespace cantorelle {
namespace {

using testing::SmfBytes;
using testing::TrackBytes;

// A file without track chunks, so that a test can append chunks with lengths and ids of its own
// choosing.
std::vector<uint8_t> Header(uint16_t division) {
  return SmfBytes(division, {});
}

TEST(SmfEvents, ReadsRunningStatusMetaAndSysexLengths) {
  // Running status after a note-on, a text meta event of 200 bytes (two-byte length), a sysex.
  std::vector<uint8_t> track = {0x00, 0x90, 60, 100, 0x18, 62, 90, 0x00, 0xFF, 0x01, 0x81, 0x48};
  // Must match the length written above: 0x81 0x48 is 1 * 128 + 72 = 200.
  track.insert(track.end(), 200, 'a');
  track.insert(track.end(),
               {0x00, 0xF0, 0x03, 0x7E, 0x09, 0xF7, 0x00, 0xC3, 0x05, 0x30, 0xFF, 0x2F, 0x00});
  auto file = ParseSmfEvents(SmfBytes(96, {track}));
  ASSERT_TRUE(file.Ok()) << file.Message();
  ASSERT_EQ(file->Tracks.size(), 1u);
  const auto& events = file->Tracks[0].Events;
  ASSERT_EQ(events.size(), 6u);
  // The track holds only 62 and 90 for this event; the status is carried over from the note-on
  // before it.
  EXPECT_EQ(events[1].Status, 0x90);
  EXPECT_EQ(events[1].Tick, 24);
  EXPECT_EQ(events[1].Data1, 62);
  EXPECT_EQ(events[2].MetaType, 0x01);
  EXPECT_EQ(events[2].Payload.size(), 200u);
  EXPECT_EQ(events[3].Status, 0xF0);
  EXPECT_EQ(events[3].Payload, (std::vector<uint8_t>{0x7E, 0x09, 0xF7}));
  // A program change has one data byte. Reading a second would swallow 0x30, the delta time of the
  // end-of-track event.
  EXPECT_EQ(events[4].Status, 0xC3);
  EXPECT_EQ(events[4].Data1, 0x05);
  EXPECT_EQ(events[4].Data2, 0);
  EXPECT_EQ(events[5].MetaType, 0x2F);
  EXPECT_EQ(file->Tracks[0].EndTick, 72);  // 24 + 0x30
  EXPECT_EQ(file->Division, 96);
}

TEST(SmfEvents, WalksChunksByLengthAndKeepsTruncatedTracks) {
  std::vector<uint8_t> bytes = Header(480);
  // An unknown chunk is skipped by its stated length.
  bytes.insert(bytes.end(), {'X', 'x', 'x', 'x', 0, 0, 0, 3, 0x90, 1, 2});
  // Kept short, because the chunk length below has only its lowest byte filled in.
  const auto full = TrackBytes().Note(0, 480, 60).End(960);
  bytes.insert(bytes.end(), {'M', 'T', 'r', 'k', 0, 0, 0, static_cast<uint8_t>(full.size())});
  bytes.insert(bytes.end(), full.begin(), full.end());
  // A chunk claiming more bytes than the file has: what is there is read.
  bytes.insert(bytes.end(), {'M', 'T', 'r', 'k', 0, 0, 0x10, 0, 0x00, 0x91, 64, 80, 0x83});
  auto file = ParseSmfEvents(bytes);
  ASSERT_TRUE(file.Ok()) << file.Message();
  ASSERT_EQ(file->Tracks.size(), 2u);
  EXPECT_EQ(file->Tracks[0].EndTick, 960);
  // Of the 4096 bytes claimed, five exist: a whole note-on at tick 0, then 0x83, which begins a
  // delta time that never ends and so adds neither an event nor ticks.
  ASSERT_EQ(file->Tracks[1].Events.size(), 1u);
  EXPECT_EQ(file->Tracks[1].Events[0].Status, 0x91);
  EXPECT_EQ(file->Tracks[1].EndTick, 0);
}

TEST(SmfEvents, FailsWithAMessageOnUnreadableHeaders) {
  const std::vector<std::vector<uint8_t>> cases = {
      {},
      {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1},  // cut short
      {'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 1, 0, 1, 0, 96},
      {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0xE7, 0x28},  // time-code division
      {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0, 0},        // division 0
      {'M', 'T', 'h', 'd', 0, 0, 0, 2, 0, 1, 0, 1, 0, 96},       // header too short
  };
  for (const auto& bytes : cases) {
    auto file = ParseSmfEvents(bytes);
    EXPECT_FALSE(file.Ok()) << "case of " << bytes.size() << " bytes";
    EXPECT_FALSE(file.Message().empty());
  }
}

TEST(SmfEvents, ToleratesGarbledTracks) {
  // A data byte with no running status, an endless quantity, system messages inside a track.
  const std::vector<std::vector<uint8_t>> tracks = {
      {0x00, 0x40, 0x40},
      {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
      {0x00, 0xF2, 0x01, 0x02, 0x00, 0xF8, 0x00, 0x90, 60, 100, 0x00, 0xFF, 0x2F, 0x00},
      {0x00, 0xFF, 0x01, 0x8F, 0xFF, 0xFF, 0x7F, 'a'},  // meta longer than the chunk
  };
  for (const auto& track : tracks) {
    auto file = ParseSmfEvents(SmfBytes(96, {track}));
    ASSERT_TRUE(file.Ok());
    ASSERT_EQ(file->Tracks.size(), 1u);
  }
  // 0xF2 takes two data bytes and 0xF8 none; both are stepped over without being stored, which
  // leaves the note-on and the end of track.
  auto withSystem = ParseSmfEvents(SmfBytes(96, {tracks[2]}));
  ASSERT_EQ(withSystem->Tracks[0].Events.size(), 2u);
  EXPECT_EQ(withSystem->Tracks[0].Events[0].Status, 0x90);
}

TEST(SmfEvents, EveryPrefixOfAFileIsReadWithoutFault) {
  // Under the address sanitizer this shows that no cut leads to a read past the bytes.
  auto track = TrackBytes().Tempo(0, 400000).Program(0, 5).Note(0, 96, 60).Note(96, 96, 62);
  track.At(200, {0xFF, 0x05, 0x03, 'l', 'a', ' '}).At(210, {0xF0, 0x02, 0x01, 0xF7});
  const std::vector<uint8_t> bytes = SmfBytes(96, {track.End(400), track.End(400)});
  size_t lastEvents = 0;
  for (size_t n = 0; n <= bytes.size(); ++n) {
    auto file = ParseSmfEvents(std::span(bytes.data(), n));
    // The header takes 14 bytes: a 4-byte id, a 4-byte length and 6 bytes of data. From there on
    // each cut falls among the tracks and must be tolerated.
    ASSERT_EQ(file.Ok(), n >= 14) << n;
    if (!file.Ok())
      continue;
    size_t events = 0;
    for (const auto& t : file->Tracks)
      events += t.Events.size();
    EXPECT_GE(events, lastEvents) << n;  // a longer prefix never reads less
    lastEvents = events;
  }
  // Each track has a tempo, a program, two note-ons, two note-offs, a lyric, a sysex and the end
  // of track.
  EXPECT_EQ(lastEvents, 2 * 9u);
}

TEST(SmfEvents, EveryCorpusFileGivesASongOrAMessage) {
  const std::filesystem::path dir = CANTORELLE_CORPUS_DIR;
  ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (!entry.is_regular_file())
      continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    auto file = ParseSmfEvents(bytes);
    // Counted before the result is looked at, so refused files count too.
    ++files;
    if (!file.Ok()) {
      EXPECT_FALSE(file.Message().empty()) << entry.path();
      continue;
    }
    for (const SmfTrack& track : file->Tracks) {
      int32_t last = 0;
      for (const SmfEvent& event : track.Events) {
        // Ticks start at 0 and may repeat but never go back, and the track's end is not before its
        // last event.
        EXPECT_GE(event.Tick, last) << entry.path();
        last = event.Tick;
      }
      EXPECT_GE(track.EndTick, last) << entry.path();
    }
  }
  // An empty folder would otherwise pass without checking anything.
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace cantorelle
