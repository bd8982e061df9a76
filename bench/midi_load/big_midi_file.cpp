/*
 * Builds a whole MIDI file in one byte vector; equal arguments give equal bytes. BeginTrack opens
 * a chunk, the Put functions append events in time order, and EndTrack goes back to fill in the
 * chunk length. Each event is preceded by the ticks since the one before it, so the callers keep
 * count of the time not yet written.
 */
#include "bench/midi_load/big_midi_file.h"

#include <array>
#include <string>

namespace cantorelle::bench {
namespace {

constexpr int kDivision = 480;
constexpr uint32_t kStepTicks = kDivision / 4;

// Splits the value into 7-bit groups, lowest first, then writes them highest first, with the top
// bit set on all but the last byte: 140 gives 0x81 0x0C.
void PutVlq(std::vector<uint8_t>& out, uint32_t value) {
  uint8_t groups[5];
  int n = 0;
  groups[n++] = value & 0x7F;
  while ((value >>= 7) != 0) {
    groups[n++] = static_cast<uint8_t>(0x80 | (value & 0x7F));
  }
  while (n > 0) {
    out.push_back(groups[--n]);
  }
}

// Appends "MTrk", a length placeholder, and returns where the length goes.
std::size_t BeginTrack(std::vector<uint8_t>& out) {
  out.insert(out.end(), {'M', 'T', 'r', 'k', 0, 0, 0, 0});
  return out.size() - 4;
}

// lengthAt is an index rather than a pointer, since the vector may reallocate as the track grows.
// The stored length leaves out the 8 bytes of the chunk header.
void EndTrack(std::vector<uint8_t>& out, std::size_t lengthAt, uint32_t delta) {
  PutVlq(out, delta);
  out.insert(out.end(), {0xFF, 0x2F, 0x00});
  const auto length = static_cast<uint32_t>(out.size() - lengthAt - 4);
  for (int i = 0; i < 4; ++i) {
    out[lengthAt + static_cast<std::size_t>(i)] = static_cast<uint8_t>(length >> (24 - 8 * i));
  }
}

void PutTempo(std::vector<uint8_t>& out, uint32_t delta, uint32_t microsPerQuarter) {
  PutVlq(out, delta);
  out.insert(out.end(),
             {0xFF, 0x51, 0x03, static_cast<uint8_t>(microsPerQuarter >> 16),
              static_cast<uint8_t>(microsPerQuarter >> 8), static_cast<uint8_t>(microsPerQuarter)});
}

// The length is written as a single byte, so the text must stay under 128 bytes.
void PutText(std::vector<uint8_t>& out, uint32_t delta, const std::string& text) {
  PutVlq(out, delta);
  out.insert(out.end(), {0xFF, 0x01, static_cast<uint8_t>(text.size())});
  out.insert(out.end(), text.begin(), text.end());
}

void PutSysex(std::vector<uint8_t>& out, uint32_t delta) {
  PutVlq(out, delta);
  out.insert(out.end(), {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7});  // General MIDI on
}

void PutConductor(std::vector<uint8_t>& out, int notesPerTrack) {
  const std::size_t at = BeginTrack(out);
  PutText(out, 0, "Load benchmark");
  uint32_t written = 0;
  for (int bar = 0; bar * 16 < notesPerTrack; ++bar) {
    PutTempo(out, bar == 0 ? 0 : 16 * kStepTicks, 500000 + static_cast<uint32_t>(bar % 7) * 1000);
    written = static_cast<uint32_t>(bar) * 16 * kStepTicks;
  }
  // Pads the track to notesPerTrack steps: with 40 notes the last tempo is at tick 3840, and the
  // end follows 960 ticks later, at 4800.
  EndTrack(out, at, static_cast<uint32_t>(notesPerTrack) * kStepTicks - written);
}

void PutNoteTrack(std::vector<uint8_t>& out, int track, int notesPerTrack) {
  const std::size_t at = BeginTrack(out);
  const auto channel = static_cast<uint8_t>(track % 16);
  const uint8_t noteOn = 0x90 | channel;
  PutVlq(out, 0);
  out.insert(out.end(), {static_cast<uint8_t>(0xC0 | channel), static_cast<uint8_t>(track)});
  bool statusKnown = false;  // whether the running status is noteOn
  uint32_t pending = 0;      // ticks since the last event written
  for (int i = 0; i < notesPerTrack; ++i) {
    // The text uses up the pending ticks; without the reset to 0 the note after it would start
    // late by as much.
    if (i % 200 == 199) {
      PutText(out, pending, "bar " + std::to_string(i / 16));
      pending = 0;
      statusKnown = false;
    }
    if (i % 5000 == 4999) {
      PutSysex(out, pending);
      pending = 0;
      statusKnown = false;
    }
    const auto pitch = static_cast<uint8_t>(36 + (i * 7 + track * 5) % 60);
    // Every other note starts after a rest, its delta time two bytes long.
    const uint32_t rest = i % 2 == 1 ? kStepTicks : 0;
    PutVlq(out, pending + rest);
    if (!statusKnown) {
      out.push_back(noteOn);
      statusKnown = true;
    }
    // Velocities run from 64 to 126, never 0, which would turn the note-on into a note-off.
    out.insert(out.end(), {pitch, static_cast<uint8_t>(64 + i % 63)});
    const uint32_t length = kStepTicks - 20;
    PutVlq(out, length);
    // An explicit note-off replaces the running status, so the next note has to write noteOn
    // again.
    if (i % 4 == 3) {
      out.insert(out.end(), {static_cast<uint8_t>(0x80 | channel), pitch, 0x40});
      statusKnown = false;
    } else {
      out.insert(out.end(), {pitch, 0x00});
    }
    pending = 20;
  }
  EndTrack(out, at, pending);
}

}  // namespace

std::vector<uint8_t> MakeBigMidiFile(int noteTracks, int notesPerTrack) {
  // The header in one piece: "MThd", length 6, format 1, the chunk count, the division.
  std::array<uint8_t, 14> header = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
  header[10] = static_cast<uint8_t>((noteTracks + 1) >> 8);
  header[11] = static_cast<uint8_t>(noteTracks + 1);
  header[12] = kDivision >> 8;
  header[13] = kDivision & 0xFF;
  std::vector<uint8_t> out;
  // Four notes usually take 28 bytes, so 8 a note leaves room for the sparser events.
  out.reserve(static_cast<std::size_t>(noteTracks) * static_cast<std::size_t>(notesPerTrack) * 8 +
              4096);
  out.assign(header.begin(), header.end());
  PutConductor(out, notesPerTrack);
  for (int t = 0; t < noteTracks; ++t) {
    PutNoteTrack(out, t, notesPerTrack);
  }
  return out;
}

}  // namespace cantorelle::bench
