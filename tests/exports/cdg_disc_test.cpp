// The CD+G writer: each packet's bytes against the layout of the format (command 9, the
// instruction, the data bytes at 4 to 19, six bits each), the pages the lyrics are laid out in,
// and the stream's length and its budget of one packet a packet time.
#include "exports/cdg_disc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace cantorelle::exports {
namespace {

using Bytes = std::vector<int>;

Bytes BytesOf(const CdgPacket& packet) {
  return Bytes(packet.begin(), packet.end());
}

// A packet: command, instruction, parity Q (zero), 16 data bytes, parity P (zero).
Bytes Expected(int instruction, const Bytes& data) {
  Bytes out{0x09, instruction, 0, 0};
  out.insert(out.end(), data.begin(), data.end());
  out.resize(24, 0);
  return out;
}

TEST(CdgPacketTest, EachInstructionsBytesAreTheFormats) {
  const std::array<uint8_t, 12> pixels{0x3F, 0x20, 0x01, 0xFF, 0x15, 0, 0, 0, 0, 0, 0, 0x2A};
  const std::array<CdgColour, 16> colours{0xF00, 0x0F0, 0x00F, 0xFFF, 0x123, 0x000, 0x800, 0x0A5,
                                          0x111, 0x222, 0x333, 0x444, 0x555, 0x666, 0x777, 0xFEC};
  struct Case {
    const char* Name;
    CdgPacket Packet;
    Bytes Want;
  };
  const std::vector<Case> cases = {
      {"memory preset", CdgMemoryPreset(5, 0), Expected(1, {5, 0})},
      {"memory preset, repeated", CdgMemoryPreset(0x1F, 3), Expected(1, {15, 3})},
      {"border preset", CdgBorderPreset(0x12), Expected(2, {2})},
      // Row 17, column 49: the last tile. The pixel bytes keep their low six bits.
      {"tile block", CdgTileBlock(1, 2, 17, 49, pixels, false),
       Expected(6, {1, 2, 17, 49, 0x3F, 0x20, 0x01, 0x3F, 0x15, 0, 0, 0, 0, 0, 0, 0x2A})},
      {"tile block XOR", CdgTileBlock(0, 3, 0, 0, pixels, true),
       Expected(38, {0, 3, 0, 0, 0x3F, 0x20, 0x01, 0x3F, 0x15, 0, 0, 0, 0, 0, 0, 0x2A})},
      // Red in bits 5-2 of the first byte with green's high two bits; green's low two bits in
      // bits 5-4 of the second with blue.
      {"colours 0-7", CdgLoadColours(false, std::span<const CdgColour, 8>(colours.data(), 8)),
       Expected(30, {0x3C, 0x00, 0x03, 0x30, 0x00, 0x0F, 0x3F, 0x3F, 0x04, 0x23, 0x00, 0x00, 0x20,
                     0x00, 0x02, 0x25})},
      {"colours 8-15", CdgLoadColours(true, std::span<const CdgColour, 8>(colours.data() + 8, 8)),
       Expected(31, {0x04, 0x11, 0x08, 0x22, 0x0C, 0x33, 0x11, 0x04, 0x15, 0x15, 0x19, 0x26, 0x1D,
                     0x37, 0x3F, 0x2C})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(BytesOf(c.Packet), c.Want);
  }
  EXPECT_EQ(CdgColourOf(0xFFC814), 0xFC1);
  EXPECT_EQ(CdgColourOf(0x10101C), 0x112);
}

// Division 96 at 120 a minute: 0.125 s a step.
std::vector<std::string> Lyrics(const std::vector<std::pair<int, std::string>>& syllables) {
  std::vector<std::string> texts;
  for (const auto& [step, text] : syllables) {
    texts.resize(std::max<std::size_t>(texts.size(), std::size_t(step) + 1));
    texts[std::size_t(step)] = text;
  }
  return texts;
}

TEST(CdgPagesTest, FourLinesAPageAParagraphAPageLongLinesBroken) {
  // Six lines in a paragraph, then one of two; the sixth line too long for the screen.
  const KaraokeLines lines = MakeKaraokeLines(Lyrics({{0, "one "},
                                                      {8, "/two "},
                                                      {16, "/three "},
                                                      {24, "/four "},
                                                      {32, "/five "},
                                                      {40, "/six "},
                                                      {41, "sev "},
                                                      {42, "eight"},
                                                      {48, "\\nine "},
                                                      {50, "ten"}}));
  const auto fits = [](const std::string& text) { return text.size() <= 9; };
  const std::vector<CdgTextPage> pages = PlanCdgPages(lines, TempoMap(96), "Title", fits);
  std::vector<std::vector<std::string>> shown;
  for (const CdgTextPage& page : pages) {
    std::vector<std::string> texts = page.TitleLines;
    for (const CdgTextLine& line : page.Lines) {
      std::string text;
      for (const CdgTextSyllable& syllable : line.Syllables)
        text += syllable.Text;
      texts.push_back(text);
    }
    shown.push_back(texts);
  }
  EXPECT_EQ(shown, (std::vector<std::vector<std::string>>{{"Title"},
                                                          {"one ", "two ", "three ", "four "},
                                                          {"five ", "six sev ", "eight"},
                                                          {"nine ten"}}));
  ASSERT_EQ(pages.size(), 4u);
  EXPECT_TRUE(pages[0].Title);
  // A syllable wipes until the next one; the last of a page and the song's last within a
  // quarter note (0.5 s).
  EXPECT_DOUBLE_EQ(pages[1].Lines[0].Syllables[0].Start, 0.0);
  EXPECT_DOUBLE_EQ(pages[1].Lines[0].Syllables[0].End, 1.0);
  EXPECT_DOUBLE_EQ(pages[1].Lines[3].Syllables[0].Start, 3.0);
  EXPECT_DOUBLE_EQ(pages[1].Lines[3].Syllables[0].End, 3.5);
  EXPECT_DOUBLE_EQ(pages[2].Lines[1].Syllables[1].Start, 41 * 0.125);
  EXPECT_DOUBLE_EQ(pages[2].Lines[1].Syllables[1].End, 42 * 0.125);
  EXPECT_DOUBLE_EQ(pages[3].Lines[0].Syllables[0].End, 50 * 0.125);
  EXPECT_DOUBLE_EQ(pages[3].Lines[0].Syllables[1].End, 54 * 0.125);
}

// A page of one line, a solid block of ink the width of `syllables` syllables of 30 pixels.
CdgDisc BlockDisc(double seconds, int syllables, double syllableSeconds) {
  CdgDisc disc;
  disc.Palette = CdgPalette();
  disc.Seconds = seconds;
  CdgDrawnLine line;
  line.Left = 30;
  line.Top = 60;
  line.Width = 30 * syllables;
  line.Height = 44;
  line.Ink.assign(std::size_t(line.Width * line.Height), 1);
  for (int s = 0; s < syllables; ++s)
    line.Syllables.push_back(CdgDrawnSyllable{30 * s, 30 * (s + 1), 2.0 + s * syllableSeconds,
                                              2.0 + (s + 1) * syllableSeconds});
  disc.Pages.push_back(CdgDrawnPage{{line}});
  return disc;
}

TEST(CdgStreamTest, ThePacketsLastAsLongAsTheSongAndCarrySixBitsEach) {
  for (const double seconds : {0.0, 1.0 / 300, 4.5, 4.501}) {
    SCOPED_TRACE(seconds);
    const std::vector<uint8_t> bytes = WriteCdg(BlockDisc(seconds, 4, 0.5));
    ASSERT_EQ(bytes.size(), std::size_t(std::llround(seconds * 300)) * 24);
    for (std::size_t at = 0; at < bytes.size(); at += 24) {
      // Either an empty packet or one of the graphics command's, every byte six bits.
      EXPECT_TRUE(bytes[at] == 0x09 || bytes[at] == 0) << at / 24;
      for (std::size_t i = 0; i < 24; ++i)
        ASSERT_LE(bytes[at + i], 0x3F) << at / 24;
    }
  }
}

// The time of the packet that first draws a tile of column `column` in the sung colour: a tile
// block with colour 1 sung, or an XOR block turning unsung into sung.
double FirstSungTile(const std::vector<uint8_t>& bytes, int column) {
  for (std::size_t at = 0; at < bytes.size(); at += 24) {
    const int instruction = bytes[at + 1];
    const bool sung = (instruction == 6 && bytes[at + 5] == kCdgSung) ||
                      (instruction == 38 && bytes[at + 5] == (kCdgSung ^ kCdgUnsung));
    if (bytes[at] == 0x09 && sung && bytes[at + 7] == column)
      return double(at / 24) / 300;
  }
  return -1;
}

TEST(CdgStreamTest, AFastWipeIsPlannedAheadAndNoTileIsLate) {
  // Ten syllables of 30 pixels, each 0.1 s: 300 pixels a second over four tile rows, more than
  // the wipe can draw a tile a packet just in time; and a slow one.
  for (const double each : {0.1, 0.5}) {
    SCOPED_TRACE(each);
    const std::vector<uint8_t> bytes = WriteCdg(BlockDisc(2.0 + 10 * each + 0.5, 9, each));
    for (int s = 0; s < 9; ++s) {
      // The syllable's first tile column on the screen (the line starts at pixel 30, column 5).
      const int column = 5 + s * 5;
      const double start = 2.0 + s * each;
      const double first = FirstSungTile(bytes, column);
      EXPECT_GE(first, start - 1.0 / 25) << s;
      EXPECT_LE(first, start + 1.0 / 25) << s;
    }
  }
}

}  // namespace
}  // namespace cantorelle::exports
