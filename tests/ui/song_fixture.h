#pragma once

// Builds small songs for the window's tests: format-1 Standard MIDI Files byte by byte, and
// karaoke files made from them by the karaoke writer.

#include <QFile>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "kar/kar_writer.h"
#include "model/midi_reader.h"

namespace cantorelle::testing {

using Bytes = std::vector<uint8_t>;

// A note from the start of a step, lasting whole steps.
struct Note {
  int32_t step = 0;
  uint8_t pitch = 60;
  int32_t steps = 1;
};

inline void AppendBig(Bytes& out, uint32_t value, int size) {
  for (int shift = 8 * (size - 1); shift >= 0; shift -= 8)
    out.push_back(static_cast<uint8_t>(value >> shift));
}

inline void AppendVlq(Bytes& out, uint32_t value) {
  Bytes groups{static_cast<uint8_t>(value & 0x7F)};
  while ((value >>= 7) != 0)
    groups.insert(groups.begin(), static_cast<uint8_t>(0x80 | (value & 0x7F)));
  out.insert(out.end(), groups.begin(), groups.end());
}

inline void AppendChunk(Bytes& out, std::string_view tag, const Bytes& data) {
  for (char c : tag)
    out.push_back(static_cast<uint8_t>(c));
  AppendBig(out, static_cast<uint32_t>(data.size()), 4);
  out.insert(out.end(), data.begin(), data.end());
}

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
  Bytes data;
  uint32_t now = 0;
  for (const auto& [tick, on, pitch] : events) {
    AppendVlq(data, tick - now);
    now = tick;
    data.insert(data.end(), {static_cast<uint8_t>(on ? 0x90 : 0x80), pitch,
                             static_cast<uint8_t>(on ? 100 : 0)});
  }
  AppendVlq(data, end - now);
  data.insert(data.end(), {0xFF, 0x2F, 0x00});
  return data;
}

// A format-1 file: the conductor track (one tempo), then one note track per list.
inline Bytes MidiFile(int division, const std::vector<std::vector<Note>>& tracks,
                      int32_t endStep = 0) {
  Bytes out{'M', 'T', 'h', 'd'};
  AppendBig(out, 6, 4);
  AppendBig(out, 1, 2);
  AppendBig(out, static_cast<uint32_t>(tracks.size() + 1), 2);
  AppendBig(out, static_cast<uint32_t>(division), 2);
  AppendChunk(out, "MTrk", Bytes{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x2F, 0x00});
  for (const auto& notes : tracks)
    AppendChunk(out, "MTrk", NoteTrack(division, notes, endStep));
  return out;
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
