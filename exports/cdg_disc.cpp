#include "exports/cdg_disc.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "model/singers.h"

namespace cantorelle::exports {
namespace {

constexpr uint8_t kGraphicsCommand = 0x09;
constexpr uint8_t kSixBits = 0x3F;

CdgPacket Packet(CdgInstruction instruction) {
  CdgPacket packet{};
  packet[0] = kGraphicsCommand;
  packet[1] = uint8_t(instruction);
  return packet;
}

// The data bytes start after the command, the instruction and the two bytes of parity Q.
constexpr int kData = 4;

// A screen of colour indices, row by row.
using Screen = std::vector<uint8_t>;

// The share of its wipe a syllable has at a time.
double SungShare(const CdgDrawnSyllable& syllable, double seconds) {
  if (seconds < syllable.Start) {
    return 0;
  }
  if (seconds >= syllable.End || syllable.End <= syllable.Start) {
    return 1;
  }
  return (seconds - syllable.Start) / (syllable.End - syllable.Start);
}

// The pixel column of a line left of which its ink is sung.
int WipeColumn(const CdgDrawnLine& line, double seconds) {
  int column = 0;
  for (const CdgDrawnSyllable& syllable : line.Syllables) {
    const double share = SungShare(syllable, seconds);
    if (share <= 0) {
      break;
    }
    column = syllable.Left + int(std::lround(share * double(syllable.Right - syllable.Left)));
  }
  return column;
}

void Compose(const CdgDrawnPage& page, double seconds, Screen& screen) {
  std::fill(screen.begin(), screen.end(), uint8_t{kCdgBackground});
  for (const CdgDrawnLine& line : page.Lines) {
    const int wipe = WipeColumn(line, seconds);
    for (int y = 0; y < line.Height; ++y) {
      const int sy = line.Top + y;
      if (sy < 0 || sy >= kCdgHeight) {
        continue;
      }
      for (int x = 0; x < line.Width; ++x) {
        const int sx = line.Left + x;
        if (sx < 0 || sx >= kCdgWidth || line.Ink[std::size_t(y * line.Width + x)] == 0) {
          continue;
        }
        screen[std::size_t(sy * kCdgWidth + sx)] =
            x < wipe ? uint8_t{kCdgSung} : uint8_t(line.Colour);
      }
    }
  }
}

using Tile = std::array<uint8_t, kCdgTileWidth * kCdgTileHeight>;

Tile TileOf(const Screen& screen, int tile) {
  Tile out{};
  const int top = (tile / kCdgColumns) * kCdgTileHeight;
  const int left = (tile % kCdgColumns) * kCdgTileWidth;
  for (int y = 0; y < kCdgTileHeight; ++y) {
    std::copy_n(screen.begin() + (top + y) * kCdgWidth + left, kCdgTileWidth,
                out.begin() + y * kCdgTileWidth);
  }
  return out;
}

void PutTile(Screen& screen, int tile, const Tile& pixels) {
  const int top = (tile / kCdgColumns) * kCdgTileHeight;
  const int left = (tile % kCdgColumns) * kCdgTileWidth;
  for (int y = 0; y < kCdgTileHeight; ++y) {
    std::copy_n(pixels.begin() + y * kCdgTileWidth, kCdgTileWidth,
                screen.begin() + (top + y) * kCdgWidth + left);
  }
}

// The colours of a tile, most frequent first.
std::vector<uint8_t> ColoursByCount(const Tile& pixels, bool skipZero) {
  std::array<int, 16> counts{};
  for (const uint8_t p : pixels) {
    ++counts[p & 15];
  }
  std::vector<uint8_t> colours;
  for (int c = skipZero ? 1 : 0; c < 16; ++c) {
    if (counts[std::size_t(c)] > 0) {
      colours.push_back(uint8_t(c));
    }
  }
  std::stable_sort(colours.begin(), colours.end(),
                   [&](uint8_t a, uint8_t b) { return counts[a] > counts[b]; });
  return colours;
}

// The next packet that brings a tile shown as `shown` closer to `target`, and shown as it is
// after the packet. A tile that differs in one way (a wipe moving over the sung and unsung
// colours) takes one XOR block; one of at most two colours a normal block; any other is drawn
// in its two main colours and mended by XOR blocks, one a colour.
CdgPacket StepTowards(int tile, Tile& shown, const Tile& target) {
  Tile difference{};
  for (std::size_t i = 0; i < shown.size(); ++i) {
    difference[i] = uint8_t(shown[i] ^ target[i]);
  }
  const std::vector<uint8_t> differences = ColoursByCount(difference, true);
  const std::vector<uint8_t> colours = ColoursByCount(target, false);
  const int row = tile / kCdgColumns;
  const int column = tile % kCdgColumns;
  std::array<uint8_t, kCdgTileHeight> bits{};
  if (differences.size() == 1 || (differences.size() == 2 && colours.size() > 2)) {
    const uint8_t d = differences[0];
    for (std::size_t i = 0; i < shown.size(); ++i) {
      if (difference[i] == d) {
        bits[i / kCdgTileWidth] |= uint8_t(0x20 >> (i % kCdgTileWidth));
        shown[i] = uint8_t(shown[i] ^ d);
      }
    }
    return CdgTileBlock(0, d, row, column, bits, true);
  }
  const uint8_t c0 = colours[0];
  const uint8_t c1 = colours.size() > 1 ? colours[1] : c0;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const bool one = target[i] == c1 && c1 != c0;
    if (one) {
      bits[i / kCdgTileWidth] |= uint8_t(0x20 >> (i % kCdgTileWidth));
    }
    shown[i] = one ? c1 : c0;
  }
  return CdgTileBlock(c0, c1, row, column, bits, false);
}

// The packets a tile needs to be drawn from the background.
int PacketsFromBlank(const Tile& target) {
  Tile shown{};
  shown.fill(kCdgBackground);
  int packets = 0;
  while (shown != target) {
    StepTowards(0, shown, target);
    ++packets;
  }
  return packets;
}

constexpr int kTiles = kCdgColumns * kCdgRows;

// The packets a page takes to be drawn: the memory preset that clears the page before, then
// each of its tiles from the background (screen is scratch room for the composed page).
int64_t DrawingCost(const CdgDrawnPage& page, Screen& screen) {
  Compose(page, -1.0, screen);
  int64_t cost = 1;
  for (int tile = 0; tile < kTiles; ++tile) {
    cost += PacketsFromBlank(TileOf(screen, tile));
  }
  return cost;
}

// When a page's first syllable starts; negative for a page with none (the title page).
double FirstStart(const CdgDrawnPage& page) {
  double first = -1;
  for (const CdgDrawnLine& line : page.Lines) {
    for (const CdgDrawnSyllable& syllable : line.Syllables) {
      first = first < 0 ? syllable.Start : std::min(first, syllable.Start);
    }
  }
  return first;
}
// The target screen is composed every kSampleEvery packets, for the time kLead packets ahead, so
// that a tile's change is sent from a little before its time rather than after it.
constexpr int64_t kSampleEvery = 6;
constexpr int64_t kLead = 6;

double PacketSeconds(int64_t packet) {
  return double(packet) / kCdgPacketsPerSecond;
}

}  // namespace

CdgColour CdgColourOf(uint32_t rgb) {
  const auto four = [](uint32_t channel) { return CdgColour((channel * 15 + 127) / 255); };
  return CdgColour(four((rgb >> 16) & 0xFF) << 8 | four((rgb >> 8) & 0xFF) << 4 | four(rgb & 0xFF));
}

CdgPacket CdgMemoryPreset(int colour, int repeat) {
  CdgPacket packet = Packet(CdgInstruction::MemoryPreset);
  packet[kData] = uint8_t(colour & 0x0F);
  packet[kData + 1] = uint8_t(repeat & 0x0F);
  return packet;
}

CdgPacket CdgBorderPreset(int colour) {
  CdgPacket packet = Packet(CdgInstruction::BorderPreset);
  packet[kData] = uint8_t(colour & 0x0F);
  return packet;
}

CdgPacket CdgTileBlock(int colour0, int colour1, int row, int column,
                       const std::array<uint8_t, kCdgTileHeight>& pixels, bool xorMode) {
  CdgPacket packet = Packet(xorMode ? CdgInstruction::TileBlockXor : CdgInstruction::TileBlock);
  packet[kData] = uint8_t(colour0 & 0x0F);
  packet[kData + 1] = uint8_t(colour1 & 0x0F);
  packet[kData + 2] = uint8_t(row & 0x1F);
  packet[kData + 3] = uint8_t(column & kSixBits);
  for (int i = 0; i < kCdgTileHeight; ++i) {
    packet[std::size_t(kData + 4 + i)] = uint8_t(pixels[std::size_t(i)] & kSixBits);
  }
  return packet;
}

CdgPacket CdgLoadColours(bool high, std::span<const CdgColour, 8> colours) {
  CdgPacket packet =
      Packet(high ? CdgInstruction::LoadColoursHigh : CdgInstruction::LoadColoursLow);
  // Each colour in two bytes of six bits: red and the high two bits of green, then the low two
  // bits of green and blue.
  for (std::size_t i = 0; i < 8; ++i) {
    const CdgColour c = colours[i];
    const int red = (c >> 8) & 15;
    const int green = (c >> 4) & 15;
    const int blue = c & 15;
    packet[kData + 2 * i] = uint8_t(((red << 2) | (green >> 2)) & kSixBits);
    packet[kData + 2 * i + 1] = uint8_t((((green & 3) << 4) | blue) & kSixBits);
  }
  return packet;
}

std::array<CdgColour, 16> CdgPalette(std::span<const uint32_t> singerColours) {
  std::array<CdgColour, 16> palette{};
  palette.fill(CdgColourOf(0x10101C));
  palette[kCdgUnsung] = CdgColourOf(0xF0F0F0);
  palette[kCdgSung] = CdgColourOf(0xFFC814);
  palette[kCdgTitle] = CdgColourOf(0x78C8FF);
  if (!singerColours.empty()) {
    for (std::size_t i = 0; i < singerColours.size() && i < std::size_t(kMaxSingers); ++i) {
      palette[kCdgFirstSinger + i] = CdgColourOf(singerColours[i]);
    }
    palette[kCdgTogether] = CdgColourOf(kTogetherColour);
  }
  return palette;
}

namespace {

// The syllables of a line in screen lines that fit, broken after word ends only.
std::vector<std::vector<const KaraokeSyllable*>> BreakLine(
    const KaraokeLine& line, const std::function<bool(const std::string&)>& fits) {
  std::vector<std::vector<const KaraokeSyllable*>> out(1);
  std::string text;
  std::size_t lastBreak = 0;  // syllables of out.back() before the last word end
  for (const KaraokeSyllable& syllable : line.Syllables) {
    std::vector<const KaraokeSyllable*>& current = out.back();
    if (!current.empty() && lastBreak > 0 && !fits(text + syllable.Text)) {
      std::vector<const KaraokeSyllable*> rest(current.begin() + std::ptrdiff_t(lastBreak),
                                               current.end());
      current.resize(lastBreak);
      out.push_back(std::move(rest));
      text.clear();
      for (const KaraokeSyllable* s : out.back()) {
        text += s->Text;
      }
      lastBreak = 0;
    }
    out.back().push_back(&syllable);
    text += syllable.Text;
    if (!syllable.Text.empty() && syllable.Text.back() == ' ') {
      lastBreak = out.back().size();
    }
  }
  return out;
}

// The unsung ink of a line: the singer's, or the together ink, in a song of several singers.
CdgInk InkOf(const KaraokeLines& lines, const KaraokeLine& line) {
  if (lines.SingerColours.empty()) {
    return kCdgUnsung;
  }
  if (SungTogether(line.Singers)) {
    return kCdgTogether;
  }
  return CdgInk(kCdgFirstSinger + std::min(FirstSinger(line.Singers), kMaxSingers - 1));
}

}  // namespace

std::vector<CdgTextPage> PlanCdgPages(const KaraokeLines& lines, const TempoMap& tempo,
                                      const std::string& title,
                                      const std::function<bool(const std::string&)>& fits) {
  constexpr std::size_t kLinesAPage = 4;
  constexpr int32_t kQuarterSteps = 4;
  std::vector<CdgTextPage> pages;
  if (!title.empty()) {
    CdgTextPage page;
    page.Title = true;
    page.TitleLines = {title};
    pages.push_back(std::move(page));
  }
  struct Placed {
    std::size_t Page, Line;
    int32_t Step;
    uint32_t Singers;
  };
  std::vector<Placed> order;
  for (const KaraokeParagraph& paragraph : lines.Paragraphs) {
    std::size_t l = 0;
    for (const KaraokeLine& songLine : paragraph.Lines) {
      for (const auto& screenLine : BreakLine(songLine, fits)) {
        if (l++ % kLinesAPage == 0) {
          pages.emplace_back();
        }
        CdgTextLine line;
        line.Colour = InkOf(lines, songLine);
        for (const KaraokeSyllable* syllable : screenLine) {
          line.Syllables.push_back(
              CdgTextSyllable{syllable->Text, tempo.SecondsAtStep(syllable->Step), 0});
          order.push_back(Placed{pages.size() - 1, pages.back().Lines.size(), syllable->Step,
                                 songLine.Singers});
        }
        pages.back().Lines.push_back(std::move(line));
      }
    }
  }
  // Each syllable's end: the next one's start, the last of a page within a quarter note.
  std::vector<CdgTextSyllable*> all;
  for (CdgTextPage& page : pages) {
    for (CdgTextLine& line : page.Lines) {
      for (CdgTextSyllable& syllable : line.Syllables) {
        all.push_back(&syllable);
      }
    }
  }
  for (std::size_t i = 0; i < all.size(); ++i) {
    const double quarter = tempo.SecondsAtPosition(double(order[i].Step + kQuarterSteps));
    // The next syllable of the same singers: the next one in a song of one singer.
    std::size_t next = i + 1;
    while (next < all.size() && (order[next].Singers & order[i].Singers) == 0) {
      ++next;
    }
    if (next == all.size()) {
      all[i]->End = quarter;
    } else if (order[next].Page != order[i].Page) {
      all[i]->End = std::min(all[next]->Start, quarter);
    } else {
      all[i]->End = all[next]->Start;
    }
  }
  return pages;
}

std::vector<uint8_t> WriteCdg(const CdgDisc& disc, const std::function<bool(double)>& keepGoing) {
  const int64_t total = std::max<int64_t>(0, std::llround(disc.Seconds * kCdgPacketsPerSecond));
  std::vector<uint8_t> out;
  out.reserve(std::size_t(total) * kCdgPacketBytes);
  const auto put = [&](const CdgPacket& packet) {
    out.insert(out.end(), packet.begin(), packet.end());
  };

  // When each page shows: early enough to be drawn before its first syllable, never before the
  // page before it is sung and drawn. A title page with no time to show is left out.
  Screen screen(std::size_t(kCdgWidth * kCdgHeight));
  std::vector<int64_t> costs;
  costs.reserve(disc.Pages.size());
  for (const CdgDrawnPage& page : disc.Pages) {
    costs.push_back(DrawingCost(page, screen));
  }
  struct Shown {
    std::size_t Page;
    int64_t From;
  };
  std::vector<Shown> shows;
  int64_t free = 0;  // the first packet after the page before is sung and drawn
  for (std::size_t i = 0; i < disc.Pages.size(); ++i) {
    const CdgDrawnPage& page = disc.Pages[i];
    const int64_t cost = costs[i];
    const double first = FirstStart(page);
    double last = 0;
    for (const CdgDrawnLine& line : page.Lines) {
      for (const CdgDrawnSyllable& syllable : line.Syllables) {
        last = std::max(last, syllable.End);
      }
    }
    const bool title = first < 0;
    if (title) {
      // Shown only when the first page can still be drawn in time after a second of it.
      const bool more = i + 1 < disc.Pages.size();
      const double next = more ? FirstStart(disc.Pages[i + 1]) : -1;
      const int64_t nextCost = more ? costs[i + 1] : 1;
      const int64_t needed = free + cost + kCdgPacketsPerSecond + nextCost;
      if (next >= 0 && std::llround(next * kCdgPacketsPerSecond) < needed) {
        continue;
      }
      shows.push_back(Shown{i, free});
      free += cost + kCdgPacketsPerSecond;
      continue;
    }
    const int64_t ahead =
        std::llround(first * kCdgPacketsPerSecond) - cost - kCdgPacketsPerSecond / 4;
    const int64_t from = std::max<int64_t>(free, ahead);
    shows.push_back(Shown{i, from});
    free = std::max<int64_t>(from + cost, std::llround(last * kCdgPacketsPerSecond));
  }

  // The screen as sent, the screen wanted, and the tiles that differ, oldest first.
  Screen sent(screen.size(), kCdgBackground);
  Screen wanted(screen.size(), kCdgBackground);
  Screen composed(screen.size());
  std::deque<int> dirty;
  std::vector<bool> queued(std::size_t(kTiles), false);
  std::size_t show = 0;     // the next entry of shows
  bool showing = false;     // a page is on the screen (or being drawn)
  std::size_t current = 0;  // its index in disc.Pages
  bool clear = false;       // a memory preset is due before the page's tiles

  const std::array<CdgColour, 16>& palette = disc.Palette;
  std::vector<CdgPacket> opening = {
      CdgMemoryPreset(kCdgBackground, 0), CdgBorderPreset(kCdgBackground),
      CdgLoadColours(false, std::span<const CdgColour, 8>(palette.data(), 8)),
      CdgLoadColours(true, std::span<const CdgColour, 8>(palette.data() + 8, 8))};

  for (int64_t p = 0; p < total; ++p) {
    if (p % kSampleEvery == 0) {
      if (keepGoing && p % (kSampleEvery * 500) == 0 && !keepGoing(double(p) / double(total))) {
        return {};
      }
      bool turned = false;
      while (show < shows.size() && shows[show].From <= p) {
        current = shows[show].Page;
        showing = true;
        turned = true;
        ++show;
      }
      if (showing) {
        Compose(disc.Pages[current], PacketSeconds(p + kLead), composed);
      } else {
        std::fill(composed.begin(), composed.end(), uint8_t{kCdgBackground});
      }
      if (turned) {
        clear = true;
        dirty.clear();
        std::fill(queued.begin(), queued.end(), false);
        wanted.swap(composed);
        for (int tile = 0; tile < kTiles; ++tile) {
          const Tile t = TileOf(wanted, tile);
          if (std::any_of(t.begin(), t.end(), [](uint8_t c) { return c != kCdgBackground; })) {
            dirty.push_back(tile);
            queued[std::size_t(tile)] = true;
          }
        }
      } else {
        for (int tile = 0; tile < kTiles; ++tile) {
          if (!queued[std::size_t(tile)] && TileOf(composed, tile) != TileOf(wanted, tile)) {
            dirty.push_back(tile);
            queued[std::size_t(tile)] = true;
          }
        }
        wanted.swap(composed);
      }
    }
    if (std::size_t(p) < opening.size()) {
      put(opening[std::size_t(p)]);
      continue;
    }
    if (clear) {
      put(CdgMemoryPreset(kCdgBackground, 0));
      std::fill(sent.begin(), sent.end(), uint8_t{kCdgBackground});
      clear = false;
      continue;
    }
    bool sentOne = false;
    while (!dirty.empty()) {
      const int tile = dirty.front();
      Tile shown = TileOf(sent, tile);
      const Tile target = TileOf(wanted, tile);
      if (shown == target) {
        dirty.pop_front();
        queued[std::size_t(tile)] = false;
        continue;
      }
      put(StepTowards(tile, shown, target));
      PutTile(sent, tile, shown);
      if (shown == target) {
        dirty.pop_front();
        queued[std::size_t(tile)] = false;
      }
      sentOne = true;
      break;
    }
    if (!sentOne) {
      put(CdgPacket{});  // nothing to change: an empty packet keeps the time
    }
  }
  return out;
}

}  // namespace cantorelle::exports
