#include "platform/synth_engine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "model/smf_events.h"

#include "tests/platform/smf_fixture.h"

namespace cantorelle {
namespace {

using testing::SmfBytes;
using testing::TrackBytes;

// 96 ticks a quarter note: a step is 24 ticks, at 120 quarter notes a minute 0.125 s.
constexpr uint16_t kDivision = 96;
constexpr uint32_t kStep = 24;
constexpr double kFramesPerStep = 44100 * 0.125;

// Steps 0-3 and 8-11 hold a note; steps 4-7 and 12-15 are rests. 16 steps long.
std::vector<uint8_t> NotesAndRests() {
  auto conductor = TrackBytes().Tempo(0, 500000).End(16 * kStep);
  auto notes = TrackBytes().Note(0, 4 * kStep, 60).Note(8 * kStep, 4 * kStep, 64).End(16 * kStep);
  return SmfBytes(kDivision, {conductor, notes});
}

// 120 quarter notes a minute for steps 0-7, then 240 for steps 8-15; a note on every step.
std::vector<uint8_t> TempoChange() {
  auto conductor = TrackBytes().Tempo(0, 500000).Tempo(8 * kStep, 250000).End(16 * kStep);
  TrackBytes notes;
  for (uint32_t s = 0; s < 16; ++s)
    notes.Note(s * kStep, kStep / 2, 72);
  return SmfBytes(kDivision, {conductor, notes.End(16 * kStep)});
}

// A program change at step 0 (unless program is negative), then a long note from step 4.
std::vector<uint8_t> ProgramThenNote(int program) {
  TrackBytes track;
  if (program >= 0)
    track.Program(0, static_cast<uint8_t>(program));
  track.At(kStep, {0xB0, 7, 110});  // channel volume
  track.Note(4 * kStep, 8 * kStep, 67);
  return SmfBytes(kDivision,
                  {TrackBytes().Tempo(0, 500000).End(16 * kStep), track.End(16 * kStep)});
}

class EngineTest : public ::testing::Test {
 protected:
  void Open(const std::vector<uint8_t>& bytes) {
    const Result<Done> opened = engine.Open(bytes);
    ASSERT_TRUE(opened) << opened.Message();
  }
  SynthEngine engine{SoundfontFromEnvironment()};
};

double Peak(const std::vector<int16_t>& samples, size_t from = 0) {
  int peak = 0;
  for (size_t i = from; i < samples.size(); ++i)
    peak = std::max(peak, std::abs(samples[i]));
  return peak / 32768.0;
}

// The schedule as every event of the file read whole gives it: the playable events of all
// tracks, stably sorted by tick (ties in track order), system-exclusive data less its F7.
std::vector<ScheduledEvent> ReferenceSchedule(const SmfFile& file, const SongSchedule& schedule) {
  std::vector<ScheduledEvent> events;
  for (const SmfTrack& track : file.Tracks) {
    for (const SmfEvent& e : track.Events) {
      if ((e.Status >= 0x80 && e.Status < 0xF0) || e.Status == 0xF0) {
        ScheduledEvent s;
        s.Tick = e.Tick;
        s.Status = e.Status;
        s.Data1 = e.Data1;
        s.Data2 = e.Data2;
        if (e.Status == 0xF0) {
          s.Sysex = e.Payload;
          if (!s.Sysex.empty() && s.Sysex.back() == 0xF7)
            s.Sysex.pop_back();
        }
        events.push_back(s);
      }
    }
  }
  std::stable_sort(
      events.begin(), events.end(),
      [](const ScheduledEvent& a, const ScheduledEvent& b) { return a.Tick < b.Tick; });
  for (ScheduledEvent& e : events)
    e.Frame = std::llround(schedule.FrameAtTick(e.Tick));
  return events;
}

void ExpectScheduleOf(const std::vector<uint8_t>& bytes, const std::string& name) {
  const Result<SmfFile> file = ParseSmfEvents(bytes);
  const Result<SongSchedule> schedule = SongSchedule::FromBytes(bytes, SynthEngine::kSampleRate);
  ASSERT_EQ(file.Ok(), schedule.Ok()) << name;
  if (!file) {
    EXPECT_EQ(schedule.Message(), file.Message()) << name;
    return;
  }
  const std::vector<ScheduledEvent> expected = ReferenceSchedule(file.Value(), schedule.Value());
  ASSERT_EQ(schedule->EventCount(), expected.size()) << name;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const ScheduledEvent got = schedule->EventAt(i);
    ASSERT_TRUE(got.Tick == expected[i].Tick && got.Frame == expected[i].Frame &&
                got.Status == expected[i].Status && got.Data1 == expected[i].Data1 &&
                got.Data2 == expected[i].Data2 && got.Sysex == expected[i].Sysex)
        << name << ": event " << i;
  }
  int32_t endTick = 0;
  for (const SmfTrack& track : file->Tracks)
    endTick = std::max(endTick, track.EndTick);
  EXPECT_EQ(schedule->EndTick(), endTick) << name;
}

// The schedule merged straight from the bytes holds the events, order, frames and
// system-exclusive data that the whole file read event by event gives.
TEST(SongScheduleTest, MergesTheTracksAsTheWholeFileReadGivesThem) {
  auto conductor = TrackBytes().Tempo(0, 500000).Tempo(2 * kStep, 250000).End(8 * kStep);
  auto first = TrackBytes()
                   .Program(0, 5)
                   .At(kStep, {0xF0, 0x03, 0x7E, 0x09, 0xF7})
                   .Note(kStep, kStep, 60)
                   .At(3 * kStep, {0xF0, 0x02, 0x41, 0x10})
                   .End(8 * kStep);
  auto second = TrackBytes().Note(0, kStep, 48, 1).Note(kStep, 2 * kStep, 50, 1).End(6 * kStep);
  ExpectScheduleOf(SmfBytes(kDivision, {conductor, first, second}), "built");
  ExpectScheduleOf({'M', 'T', 'h', 'd'}, "a header alone");

  const std::filesystem::path dir = CANTORELLE_CORPUS_DIR;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    if (entry.path().extension() != ".mid")
      continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    ExpectScheduleOf(bytes, entry.path().filename().string());
  }
}

TEST_F(EngineTest, LoadsTheSoundfont) {
  EXPECT_EQ(engine.SoundfontError(), "");
}

// Only a regular file that begins as a SoundFont 2 file goes to FluidSynth: a pipe (which would
// block the read for ever), a missing, an empty or a junk file is named with the reason, and the
// engine keeps time silently.
TEST(SoundfontCheck, WhatIsNoSoundfontIsNamedWithItsReason) {
  char folderName[] = "/tmp/cantorelle-sf-XXXXXX";
  ASSERT_NE(::mkdtemp(folderName), nullptr);
  const std::string folder = folderName;
  const auto put = [&folder](const std::string& name, const std::string& content) {
    std::ofstream(folder + "/" + name, std::ios::binary) << content;
    return folder + "/" + name;
  };
  const std::string fifo = folder + "/pipe.sf2";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string Path;
    std::string Reason;
  };
  const std::vector<Case> cases = {
      {fifo, "it is a pipe, not a regular file"},
      {folder + "/none.sf2", "No such file or directory"},
      {put("empty.sf2", ""), "the file is empty"},
      {put("junk.sf2", "This is no soundfont at all."),
       "it is not a SoundFont 2 file (it does not begin with a RIFF \"sfbk\" header)"},
      {put("wave.sf2", std::string("RIFF\x04\0\0\0WAVE", 12)),
       "it is not a SoundFont 2 file (it does not begin with a RIFF \"sfbk\" header)"},
      {put("short.sf2", "RIFF"),
       "it is not a SoundFont 2 file (it does not begin with a RIFF \"sfbk\" header)"},
      {folder, "it is a folder, not a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    const std::string expected = "cannot load the soundfont " + c.Path + ": " + c.Reason;
    EXPECT_EQ(SoundfontFileProblem(c.Path), expected);
    SynthEngine silent(c.Path);
    EXPECT_EQ(silent.SoundfontError(), expected);
    // It still keeps time: a song opens and renders, silently.
    ASSERT_TRUE(silent.Open(NotesAndRests()).Ok());
    const std::vector<int16_t> samples = silent.RenderRange(0, 4);
    EXPECT_EQ(samples.size(), 2 * static_cast<size_t>(4 * kFramesPerStep));
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](int16_t v) { return v == 0; }));
  }
  // A real soundfont passes.
  EXPECT_EQ(SoundfontFileProblem(SoundfontFromEnvironment()), "");
  std::filesystem::remove_all(folder);
}

TEST_F(EngineTest, RangesWithNotesSoundAndRestsAreSilent) {
  Open(NotesAndRests());
  EXPECT_EQ(engine.LengthSteps(), 16);
  struct Case {
    int32_t from, to;
    bool sounds;
  };
  // Played one after the other on one engine: a rest after a sounding range stays silent too.
  for (Case c : {Case{0, 4, true}, Case{4, 8, false}, Case{8, 12, true}, Case{12, 16, false},
                 Case{8, 9, true}, Case{5, 7, false}}) {
    const auto samples = engine.RenderRange(c.from, c.to);
    ASSERT_FALSE(samples.empty());
    if (c.sounds) {
      EXPECT_GT(Peak(samples), 0.02) << c.from << ".." << c.to;
    } else {
      EXPECT_LT(Peak(samples), 0.001) << c.from << ".." << c.to;
    }
  }
}

TEST_F(EngineTest, RenderedRangeLastsItsStepsAtTheSongsTempo) {
  Open(TempoChange());
  const double fast = kFramesPerStep / 2;  // steps from 8 on
  struct Case {
    int32_t from, to;
    double frames;
  };
  for (Case c :
       {Case{0, 8, 8 * kFramesPerStep}, Case{8, 16, 8 * fast},
        Case{4, 12, 4 * kFramesPerStep + 4 * fast}, Case{0, 16, 8 * kFramesPerStep + 8 * fast},
        Case{0, 99, 8 * kFramesPerStep + 8 * fast}, Case{6, 6, 0}, Case{9, 3, 0}}) {
    const auto samples = engine.RenderRange(c.from, c.to);
    EXPECT_NEAR(samples.size() / 2.0, c.frames, 1.0) << c.from << ".." << c.to;
  }
}

TEST_F(EngineTest, NotesSoundAtTheirTimeThroughATempoChange) {
  Open(TempoChange());
  std::vector<std::pair<int64_t, int64_t>> noteOns;  // tick, frame within the range
  engine.SetEventObserver([&](const ScheduledEvent& e, int64_t frame) {
    if ((e.Status & 0xF0) == 0x90)
      noteOns.emplace_back(e.Tick, frame);
  });
  engine.RenderRange(6, 12);
  ASSERT_EQ(noteOns.size(), 6u);
  for (const auto& [tick, frame] : noteOns) {
    const int64_t step = tick / kStep;
    const double expected = step < 8 ? (step - 6) * kFramesPerStep
                                     : 2 * kFramesPerStep + (step - 8) * kFramesPerStep / 2;
    // The synthesizer takes events at the start of its 64-frame blocks.
    EXPECT_NEAR(static_cast<double>(frame), expected, 64.0) << "step " << step;
  }
}

// Keeping time only (the silent clock), the engine plays the same range in the same frames,
// tells every event at its frame and ends the range, but no voice sounds and the buffers stay
// silent; turned back, it sounds again.
TEST_F(EngineTest, KeepingTimeOnlyPlaysTheRangeWithoutSynthesizing) {
  Open(TempoChange());
  std::vector<int64_t> frames;
  engine.SetEventObserver([&](const ScheduledEvent& e, int64_t frame) {
    if ((e.Status & 0xF0) == 0x90)
      frames.push_back(frame);
  });
  engine.RenderRange(6, 12);
  const std::vector<int64_t> sounding = frames;
  ASSERT_EQ(sounding.size(), 6u);

  frames.clear();
  engine.SetTimeOnly(true);
  engine.Play(6, 12);
  std::vector<float> left(512, 1.0f), right(512, 1.0f);
  int64_t played = 0;
  float loudest = 0;
  while (engine.State() == EngineState::Playing) {
    played += engine.Render(left.data(), right.data(), 512);
    EXPECT_EQ(engine.ActiveVoices(), 0);
    for (size_t i = 0; i < left.size(); ++i)
      loudest = std::max({loudest, std::abs(left[i]), std::abs(right[i])});
  }
  EXPECT_EQ(frames, sounding);
  EXPECT_NEAR(static_cast<double>(played), 2 * kFramesPerStep + 4 * kFramesPerStep / 2, 1.0);
  EXPECT_EQ(loudest, 0.0f);
  EXPECT_EQ(engine.PositionStep(), 12);

  engine.SetTimeOnly(false);
  engine.Play(0, 4);
  for (int i = 0; i < 4; ++i)
    engine.Render(left.data(), right.data(), 512);
  EXPECT_GT(engine.ActiveVoices(), 0);
}

TEST_F(EngineTest, PositionFollowsTheFramesRenderedLessTheLatency) {
  Open(TempoChange());
  std::vector<float> left(70000), right(70000);
  struct Case {
    int latency;
    int64_t frames;  // rendered since the start of the range 0..16
    int32_t step;
  };
  for (Case c : {Case{0, 0, 0}, Case{0, 5512, 0}, Case{0, 5514, 1}, Case{0, 44100, 8},
                 Case{0, 44100 + 2757, 9}, Case{0, 44100 + 8 * 2757, 16}, Case{1024, 5514, 0},
                 Case{1024, 5514 + 1024, 1}, Case{1024, 44100 + 2757 + 1024, 9}}) {
    engine.SetOutputLatency(c.latency);
    engine.Play(0, 16);
    int64_t left_to_render = c.frames;
    while (left_to_render > 0) {
      const int n = static_cast<int>(std::min<int64_t>(left_to_render, 4096));
      engine.Render(left.data(), right.data(), n);
      left_to_render -= n;
    }
    EXPECT_EQ(engine.PositionStep(), c.step) << c.frames << " frames, latency " << c.latency;
  }
}

TEST_F(EngineTest, EndOfRangeAndStopLeaveNoNoteSounding) {
  // One note held over the whole song, on top of the sustain pedal.
  auto track = TrackBytes().At(0, {0xB0, 64, 127}).Note(0, 16 * kStep, 60).Note(0, 16 * kStep, 67);
  Open(SmfBytes(kDivision, {TrackBytes().Tempo(0, 500000).End(16 * kStep), track.End(16 * kStep)}));
  std::vector<float> left(2048), right(2048);
  auto peakOfNextBlock = [&] {
    engine.Render(left.data(), right.data(), 2048);
    float peak = 0;
    for (size_t i = 0; i < 2048; ++i)
      peak = std::max({peak, std::abs(left[i]), std::abs(right[i])});
    return peak;
  };

  const auto samples = engine.RenderRange(0, 4);
  EXPECT_GT(Peak(samples, samples.size() - 2000), 0.02);  // still sounding at the range's end
  EXPECT_EQ(engine.State(), EngineState::Stopped);
  // The synthesizer may hand out one 64-frame block rendered before the end; then silence.
  peakOfNextBlock();
  EXPECT_EQ(engine.ActiveVoices(), 0);
  EXPECT_LT(peakOfNextBlock(), 0.001);

  engine.Play(0, 16);
  for (int i = 0; i < 10; ++i)
    engine.Render(left.data(), right.data(), 2048);
  EXPECT_GT(engine.ActiveVoices(), 0);
  engine.Stop();
  EXPECT_EQ(engine.PositionStep(), 20480 / static_cast<int>(kFramesPerStep));
  peakOfNextBlock();
  EXPECT_EQ(engine.ActiveVoices(), 0);
  EXPECT_LT(peakOfNextBlock(), 0.001);
}

TEST_F(EngineTest, PauseHoldsThePositionAndResumeGoesOn) {
  Open(NotesAndRests());
  std::vector<float> left(4096), right(4096);
  engine.Play(0, 16);
  for (int i = 0; i < 5; ++i)
    engine.Render(left.data(), right.data(), 4096);
  engine.Pause();
  EXPECT_EQ(engine.State(), EngineState::Paused);
  const int64_t at = engine.FramesIntoRange();
  EXPECT_EQ(engine.Render(left.data(), right.data(), 4096), 0);
  EXPECT_EQ(engine.ActiveVoices(), 0);
  EXPECT_EQ(engine.FramesIntoRange(), at);
  EXPECT_EQ(engine.PositionStep(), 3);
  engine.Resume();
  EXPECT_EQ(engine.Render(left.data(), right.data(), 4096), 4096);
  EXPECT_EQ(engine.FramesIntoRange(), at + 4096);
}

TEST_F(EngineTest, StartingInTheMiddleAppliesTheEarlierProgramAndControllers) {
  Open(ProgramThenNote(73));
  std::vector<std::pair<ScheduledEvent, int64_t>> sent;
  engine.SetEventObserver(
      [&](const ScheduledEvent& e, int64_t frame) { sent.emplace_back(e, frame); });
  engine.RenderRange(2, 8);
  ASSERT_GE(sent.size(), 3u);
  EXPECT_EQ(sent[0].first.Status, 0xC0);
  EXPECT_EQ(sent[0].first.Data1, 73);
  EXPECT_EQ(sent[0].second, 0);
  EXPECT_EQ(sent[1].first.Status, 0xB0);
  EXPECT_EQ(sent[1].second, 0);
  EXPECT_EQ(sent[2].first.Status, 0x90);
  EXPECT_NEAR(static_cast<double>(sent[2].second), 2 * kFramesPerStep, 64.0);
}

// The share of the signal's energy in each of a few frequency bands: a crude timbre.
std::vector<double> BandEnergies(const std::vector<int16_t>& stereo, size_t fromFrame) {
  constexpr size_t kWindow = 4096;
  std::vector<double> bands(16, 0.0);
  std::vector<std::complex<double>> spectrum(kWindow / 2);
  for (size_t k = 1; k < kWindow / 2; ++k) {
    std::complex<double> sum = 0;
    for (size_t n = 0; n < kWindow; n += 2) {  // every other frame is plenty for a timbre
      const double x = stereo[2 * (fromFrame + n)];
      sum += x * std::polar(1.0, -2.0 * M_PI * static_cast<double>(k * n) / kWindow);
    }
    bands[std::min<size_t>(15, k / 32)] += std::norm(sum);
  }
  double total = 0;
  for (double b : bands)
    total += b;
  for (double& b : bands)
    b /= total;
  return bands;
}

double Distance(const std::vector<double>& a, const std::vector<double>& b) {
  double d = 0;
  for (size_t i = 0; i < a.size(); ++i)
    d += std::abs(a[i] - b[i]);
  return d;
}

TEST_F(EngineTest, ARangeAfterAProgramChangeSoundsInThatProgram) {
  // The note starts at step 4; each timbre is taken 0.1 s into the note.
  Open(ProgramThenNote(73));  // flute
  const auto fluteFromMiddle = BandEnergies(engine.RenderRange(2, 12), 2 * kFramesPerStep + 4410);
  const auto fluteFromStart = BandEnergies(engine.RenderRange(0, 12), 4 * kFramesPerStep + 4410);
  Open(ProgramThenNote(-1));  // the default program, a piano
  const auto pianoFromMiddle = BandEnergies(engine.RenderRange(2, 12), 2 * kFramesPerStep + 4410);
  const double same = Distance(fluteFromMiddle, fluteFromStart);
  const double different = Distance(fluteFromMiddle, pianoFromMiddle);
  EXPECT_LT(same * 5, different) << "same program " << same << ", other program " << different;
}

// At a slower speed the song's tempo map is scaled: a range lasts 100 / speed times as many
// frames, through the tempo change, and its notes start at their scaled times.
TEST_F(EngineTest, ASlowerSpeedScalesTheRangeAndItsNotes) {
  Open(TempoChange());
  const double fast = kFramesPerStep / 2;  // steps from 8 on
  const auto frameOfStep = [fast](int32_t step) {
    return step < 8 ? step * kFramesPerStep : 8 * kFramesPerStep + (step - 8) * fast;
  };
  struct Case {
    int32_t speed, from, to;
    double framesAtFullSpeed;
  };
  for (Case c : {Case{100, 4, 12, 4 * kFramesPerStep + 4 * fast},
                 Case{75, 4, 12, 4 * kFramesPerStep + 4 * fast},
                 Case{50, 4, 12, 4 * kFramesPerStep + 4 * fast}, Case{50, 0, 8, 8 * kFramesPerStep},
                 Case{75, 8, 16, 8 * fast}, Case{50, 6, 6, 0}}) {
    engine.SetSpeed(c.speed);
    std::vector<int64_t> noteOnFrames;  // frames rendered when each note-on was sent
    int64_t rendered = 0;
    engine.SetEventObserver([&](const ScheduledEvent& e, int64_t) {
      if ((e.Status & 0xF0) == 0x90)
        noteOnFrames.push_back(rendered);
    });
    engine.Play(c.from, c.to);
    const int64_t remaining = engine.RemainingFrames();
    // Blocks of 64 frames, the synthesizer's own: a note-on is seen within a block of its time.
    std::vector<float> left(64), right(64);
    while (engine.State() == EngineState::Playing)
      rendered += engine.Render(left.data(), right.data(), 64);
    engine.SetEventObserver({});
    const double expected = c.framesAtFullSpeed * 100 / c.speed;
    EXPECT_NEAR(static_cast<double>(rendered), expected, 1.0) << c.speed << " %, " << c.from;
    EXPECT_NEAR(static_cast<double>(remaining), expected, 1.0) << c.speed << " %, " << c.from;
    EXPECT_EQ(engine.PositionStep(), c.to) << c.speed << " %";
    ASSERT_EQ(noteOnFrames.size(), static_cast<size_t>(c.to - c.from)) << c.speed << " %";
    for (int32_t step = c.from; step < c.to; ++step) {
      const double songFrames = frameOfStep(step) - frameOfStep(c.from);
      EXPECT_NEAR(static_cast<double>(noteOnFrames[static_cast<size_t>(step - c.from)]),
                  songFrames * 100 / c.speed, 64.0)
          << c.speed << " %, step " << step;
    }
  }
}

// The position counts the song's steps whatever the speed: after n frames rendered at 50 % it
// is the step of n / 2 of the song's frames, and the output's latency holds half as much.
TEST_F(EngineTest, AtASlowerSpeedThePositionStaysInTheSongsSteps) {
  Open(TempoChange());
  std::vector<float> left(4096), right(4096);
  struct Case {
    int32_t speed;
    int latency;
    int64_t frames;  // rendered since the start of the range 0..16
    int32_t step;
  };
  for (Case c :
       {Case{50, 0, 11024, 0}, Case{50, 0, 11028, 1}, Case{50, 0, 88200, 8}, Case{75, 0, 58800, 8},
        Case{75, 0, 58800 + 3676, 9}, Case{50, 2048, 11028 + 2048, 1},
        Case{50, 2048, 11028 + 2040, 0}, Case{100, 1024, 5514 + 1024, 1}}) {
    engine.SetSpeed(c.speed);
    engine.SetOutputLatency(c.latency);
    engine.Play(0, 16);
    int64_t leftToRender = c.frames;
    while (leftToRender > 0) {
      const int n = static_cast<int>(std::min<int64_t>(leftToRender, 4096));
      engine.Render(left.data(), right.data(), n);
      leftToRender -= n;
    }
    EXPECT_EQ(engine.PositionStep(), c.step)
        << c.frames << " frames at " << c.speed << " %, latency " << c.latency;
    EXPECT_EQ(engine.FramesIntoRange(), c.frames * c.speed / 100) << c.speed << " %";
  }
}

// A speed set while a range plays holds from the next frame on; speeds outside 1..100 are taken
// as the nearest.
TEST_F(EngineTest, TheSpeedChangesInTheMiddleOfARange) {
  Open(NotesAndRests());
  std::vector<float> left(4096), right(4096);
  engine.Play(0, 8);
  const int64_t whole = engine.RemainingFrames();
  EXPECT_NEAR(static_cast<double>(whole), 8 * kFramesPerStep, 1.0);
  ASSERT_EQ(engine.Render(left.data(), right.data(), 4096), 4096);
  engine.SetSpeed(50);
  EXPECT_EQ(engine.RemainingFrames(), 2 * (whole - 4096));
  engine.SetSpeed(0);
  EXPECT_EQ(engine.Speed(), 1);
  engine.SetSpeed(250);
  EXPECT_EQ(engine.Speed(), 100);
  engine.SetSpeed(75);
  int64_t rendered = 4096;
  while (engine.State() == EngineState::Playing)
    rendered += engine.Render(left.data(), right.data(), 4096);
  EXPECT_NEAR(static_cast<double>(rendered), 4096 + (whole - 4096) * 100.0 / 75, 1.0);
  EXPECT_EQ(engine.PositionStep(), 8);
}

TEST_F(EngineTest, RejectsUnreadableBytesAndPlaysNothingWhenClosed) {
  const Result<Done> opened = engine.Open(std::vector<uint8_t>{'n', 'o', 'p', 'e'});
  EXPECT_FALSE(opened);
  EXPECT_FALSE(opened.Message().empty());
  EXPECT_FALSE(engine.IsOpen());
  EXPECT_TRUE(engine.RenderRange(0, 4).empty());
  Open(NotesAndRests());
  engine.Close();
  EXPECT_FALSE(engine.IsOpen());
  EXPECT_EQ(engine.LengthSteps(), 0);
  EXPECT_TRUE(engine.RenderRange(0, 4).empty());
}

}  // namespace
}  // namespace cantorelle
