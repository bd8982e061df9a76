#pragma once

// CD+G, the graphics that karaoke discs carry in the subcode channels beside the audio, written
// as the .cdg file of an MP3+G pair.
//
// The file is a stream of subcode packets, 300 a second, 24 bytes each: the command (0x09 for
// the graphics), the instruction, two bytes of parity Q, 16 data bytes and four bytes of parity
// P. Only the low six bits of each byte carry data. The screen is 300 × 216 pixels in 50 × 18
// tiles of 6 × 12, each pixel one of 16 colours chosen from 4,096 (4 bits a channel); the
// border of one tile all round is drawn in the border colour, the words go in the 288 × 192
// inside it.
//
// The disc shows the lyrics in pages of up to four lines, a title page first; a line's sung
// part changes colour syllable by syllable. Only the tiles that change are sent, at most one
// packet each packet time, so each page is drawn ahead of its first syllable and the wipe's
// tiles are sent from a little before their time: the writer plans the whole song at once.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "kar/karaoke_lines.h"
#include "model/tempo_map.h"

namespace cantorelle::exports {

inline constexpr int kCdgPacketsPerSecond = 300;
inline constexpr int kCdgPacketBytes = 24;
inline constexpr int kCdgWidth = 300;
inline constexpr int kCdgHeight = 216;
inline constexpr int kCdgTileWidth = 6;
inline constexpr int kCdgTileHeight = 12;
inline constexpr int kCdgColumns = kCdgWidth / kCdgTileWidth;  // 50
inline constexpr int kCdgRows = kCdgHeight / kCdgTileHeight;   // 18

// The instructions of the graphics command that the writer uses.
enum class CdgInstruction : uint8_t {
  MemoryPreset = 1,
  BorderPreset = 2,
  TileBlock = 6,
  LoadColoursLow = 30,
  LoadColoursHigh = 31,
  TileBlockXor = 38,
};

using CdgPacket = std::array<uint8_t, kCdgPacketBytes>;

// A colour of the palette: 4 bits of red, green and blue, 0xRGB.
using CdgColour = uint16_t;
CdgColour CdgColourOf(uint32_t rgb);  // 0xRRGGBB, each channel to its nearest 4 bits

// The packets, their parity bytes left zero as the players ignore them.
CdgPacket CdgMemoryPreset(int colour, int repeat);
CdgPacket CdgBorderPreset(int colour);
// Pixels: 12 rows of 6 bits, the leftmost pixel in bit 5; a set bit takes colour1, a clear one
// colour0. With xorMode, the colours are XORed into the screen's colour indices instead.
CdgPacket CdgTileBlock(int colour0, int colour1, int row, int column,
                       const std::array<uint8_t, kCdgTileHeight>& pixels, bool xorMode);
// Colours 0 to 7 (high: 8 to 15).
CdgPacket CdgLoadColours(bool high, std::span<const CdgColour, 8> colours);

// The colours of the disc's screen. In a song of several singers, a singer's line shows unsung
// in the singer's own colour (kCdgFirstSinger + the zero-based singer), a line sung together in
// kCdgTogether.
enum CdgInk : uint8_t {
  kCdgBackground = 0,
  kCdgUnsung = 1,
  kCdgSung = 2,
  kCdgTitle = 3,
  kCdgFirstSinger = 4,  // to 7
  kCdgTogether = 8,
};

// The pages as text, timed by the tempo map.
struct CdgTextSyllable {
  std::string Text;
  double Start = 0;  // seconds: its wipe runs from Start to End
  double End = 0;
};
struct CdgTextLine {
  std::vector<CdgTextSyllable> Syllables;
  CdgInk Colour = kCdgUnsung;  // its unsung ink
};
struct CdgTextPage {
  bool Title = false;  // the title page: its lines are the title's, without syllables' times
  std::vector<std::string> TitleLines;
  std::vector<CdgTextLine> Lines;
};

// Up to four lines a page, a paragraph starting a new page; a title page first when there is a
// title. A line too long for the screen (fits says whether a text fits) is broken after the
// syllable ending a word that fills the screen's line most. A syllable's wipe lasts until the
// next syllable its singers sing starts; the last of a page and of the song last at most a
// quarter note, so that the next page has time to be drawn. A singer's line is in the singer's
// ink.
std::vector<CdgTextPage> PlanCdgPages(const KaraokeLines& lines, const TempoMap& tempo,
                                      const std::string& title,
                                      const std::function<bool(const std::string&)>& fits);

// A page drawn: each line's ink (a glyph mask) at its place on the screen, with the pixel
// columns each syllable covers.
struct CdgDrawnSyllable {
  int Left = 0;  // pixel columns within the line, Left inclusive, Right exclusive
  int Right = 0;
  double Start = 0;
  double End = 0;
};
struct CdgDrawnLine {
  int Left = 0;  // on the screen
  int Top = 0;
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Ink;  // Width × Height, row by row; non-zero where the glyphs are
  CdgInk Colour = kCdgUnsung;
  std::vector<CdgDrawnSyllable> Syllables;
};
struct CdgDrawnPage {
  std::vector<CdgDrawnLine> Lines;
};

struct CdgDisc {
  std::array<CdgColour, 16> Palette{};
  std::vector<CdgDrawnPage> Pages;  // as PlanCdgPages gave them, in order
  double Seconds = 0;               // the song's length: the file lasts as long
};

// The palette the disc is drawn in: the karaoke picture's colours, and the singers' colours
// (0xRRGGBB, at most four, the first singer's first) with the together colour for a song of
// several singers.
std::array<CdgColour, 16> CdgPalette(std::span<const uint32_t> singerColours = {});

// The bytes of the .cdg file: round(Seconds × 300) packets. keepGoing is asked now and then
// with the share done (0 to 1); false stops the writing and the value is empty.
std::vector<uint8_t> WriteCdg(const CdgDisc& disc,
                              const std::function<bool(double)>& keepGoing = {});

}  // namespace cantorelle::exports
