#pragma once

// Builds small songs for the window's tests: format-1 Standard MIDI Files byte by byte, and
// karaoke files made from them by the karaoke writer.

#include <QFile>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "kar/kar_writer.h"
#include "model/midi_reader.h"
#include "tests/support/smf_builder.h"

namespace cantorelle::testing {

// A note from the start of a step, lasting whole steps.
struct Note {
  int32_t step = 0;
  uint8_t pitch = 60;
  int32_t steps = 1;
};

// The events of one note track on channel 0: note-offs before note-ons at the same tick, the
// end of the track at endStep (or after the last note).
inline Bytes NoteTrack(int division, const std::vector<Note>& notes, int32_t endStep) {
  std::vector<std::tuple<uint32_t, int, uint8_t>> events;  // tick, 0 = off / 1 = on, pitch
  uint32_t end = static_cast<uint32_t>(std::max(endStep, 0)) * division / 4;
  for (const Note& n : notes) {
    const auto on = static_cast<uint32_t>(n.step) * division / 4;
    const auto off = static_cast<uint32_t>(n.step + n.steps) * division / 4;
    events.emplace_back(on, 1, n.pitch);
    events.emplace_back(off, 0, n.pitch);
    end = std::max(end, off);
  }
  std::sort(events.begin(), events.end());
  Track track;
  uint32_t now = 0;
  for (const auto& [tick, on, pitch] : events) {
    if (on)
      track.NoteOn(tick - now, 0, pitch, 100);
    else
      track.NoteOff(tick - now, 0, pitch);
    now = tick;
  }
  return track.End(end - now).Events();
}

// A format-1 file: the conductor track (one tempo), then one note track per list.
inline Bytes MidiFile(int division, const std::vector<std::vector<Note>>& tracks,
                      int32_t endStep = 0) {
  std::vector<Bytes> chunks{Conductor()};
  for (const auto& notes : tracks)
    chunks.push_back(Chunk("MTrk", NoteTrack(division, notes, endStep)));
  return MidiFile(chunks, static_cast<uint16_t>(division));
}

// The song length in steps that the MIDI reader gives for the bytes (what a sequencer opening
// them reports).
inline int32_t LengthOf(const Bytes& bytes, bool kar = false) {
  Result<MidiLayer> layer = LoadMidiFile(bytes, "fixture", kar);
  return layer ? layer->Length : -1;
}

// A karaoke file of the MIDI file, with the lyrics (steps 0..length) and information lines.
inline Bytes KarFile(const Bytes& midi, std::vector<std::string> lyrics,
                     std::array<std::string, 2> fileInfo, std::array<std::string, 3> songInfo) {
  Result<MidiLayer> layer = LoadMidiFile(midi, "fixture", false);
  lyrics.resize(static_cast<size_t>(layer->Length) + 1);
  KarSaveInput input;
  input.SourceBytes = midi;
  input.SourceIsKar = false;
  input.Division = layer->Division;
  input.Lyrics = &lyrics;
  input.FileInfoLines = std::move(fileInfo);
  input.SongInfoLines = std::move(songInfo);
  Result<KarSaveOutput> out = SaveKarFile(input);
  return out ? out->Bytes : Bytes{};
}

inline bool WriteFile(const QString& path, const Bytes& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return false;
  const auto size = static_cast<qint64>(bytes.size());
  return file.write(reinterpret_cast<const char*>(bytes.data()), size) == size;
}

inline Bytes ReadFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return {};
  const QByteArray data = file.readAll();
  return Bytes(data.begin(), data.end());
}

}  // namespace cantorelle::testing
