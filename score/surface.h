#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cantorelle {

// The picture and the window are laid out in twips: 15 to a logical pixel at 96 dpi (times the
// zoom in a zoomed window).
inline constexpr int kTwipsPerPixel = 15;

// Palette indexes of the drawing colour.
enum PaletteIndex : int {
  kBlack = 0,        // normal drawing
  kGrey = 8,         // prints that stand back: other tracks' notes, bar lines
  kLightGreen = 10,  // the playing step
  kLightRed = 12,    // the edit cursor's column
  kBrightWhite = 15  // erasing: the background colour
};

// A drawing colour outside the palette, 0xRRGGBB (a singer's colour), given to SetForeColor as
// an index of its own: the flag bit sets it apart from the sixteen palette indexes.
inline constexpr int kRgbColourFlag = 0x1000000;
inline constexpr int RgbColour(uint32_t rgb) {
  return kRgbColourFlag | static_cast<int>(rgb & 0xFFFFFFu);
}

inline constexpr const char* kMusicFontName = "MusicalSymbols";
inline constexpr double kMusicFontSize = 24;
inline constexpr const char* kLyricFontName = "Arial";
inline constexpr double kLyricFontSize = 14;
inline constexpr double kLabelFontSize = 8;       // bar numbers, in the lyric font
inline constexpr double kSecondRowFontSize = 10;  // the other singers' lyrics, in the lyric font

// The score picture (Picture1) as the drawing passes see it: coordinates in twips, a current
// point, strings printed with the top-left corner of their text cell at the current point.
class Surface {
 public:
  virtual ~Surface() = default;

  // Fills the picture with white; the current point becomes (0, 0).
  virtual void Clear() = 0;
  virtual void SetCurrentX(int32_t x) = 0;
  virtual void SetCurrentY(int32_t y) = 0;
  virtual int32_t CurrentX() const = 0;
  virtual int32_t CurrentY() const = 0;
  // Prints UTF-8 text at the current point in the current font and colour, painting only the
  // glyphs' strokes; then the current point moves to X = 0 on the next line.
  virtual void Print(std::string_view text) = 0;
  virtual void SetFontName(std::string_view name) = 0;
  virtual void SetFontSize(double points) = 0;
  virtual std::string FontName() const = 0;
  virtual double FontSize() const = 0;
  // Width in twips of the text in the current font.
  virtual int32_t TextWidth(std::string_view text) const = 0;
  virtual void SetForeColor(int paletteIndex) = 0;
  virtual int ForeColor() const = 0;
  // Fills the rectangle (twips) in the current colour.
  virtual void FillRect(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
  // The light band behind the edit cursor's column, from X over Width twips and the whole
  // picture's height; Width 0 for none. It lies under the prints, and Clear removes it.
  virtual void SetCursorBand(int32_t x, int32_t width) = 0;
};

}  // namespace cantorelle
