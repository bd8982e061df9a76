#pragma once

#include <QImage>
#include <QRawFont>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <tuple>
#include <vector>

#include "model/error.h"

namespace cantorelle {

// The music font "MusicalSymbols": the letters the score prints, each mapped to a glyph of the
// Noto Music font, with advances and offsets of its own in twips. The metrics are fixed for 24
// points and scale with the size:
//   "="  five-line staff, advance 521, lines 162.5 twips apart, the top line at the cell's top;
//   "&"  G clef and "?" F clef, placed like the staff so that printed at the staff's height they
//        sit on it (the G clef's curl round the second line, the F clef's dots round the fourth);
//   "#"  sharp and " " blank, both advancing 150, so that heads line up with or without a
//        sharp; the sharp reaches left of the cell so that a head and dot fit in a column;
//   "x" "e" "q" "h" "w"  sixteenth to whole note, the head's centre 550 twips below the cell's
//        top (so a note printed 550 twips above a staff line has its head on that line);
//   "."  augmentation dot, no advance, drawn right of the note before it.
// Other characters print nothing and advance like the blank.
//
// Glyphs are drawn without antialiasing, pixel by pixel in one colour, so that printing the same
// text in the background colour at the same place erases it exactly.
class MusicFont {
 public:
  // Reads the glyph outlines; the picture's pixels are twips / 15 * devicePixelRatio.
  explicit MusicFont(double devicePixelRatio);

  // Whether the Noto Music font file was found and has every glyph.
  bool IsValid() const { return valid_; }
  // Why the font is not valid: its file missing, unreadable or lacking glyphs.
  const std::optional<Error>& Problem() const { return problem_; }
  // Advance in twips of the text at the size in points.
  int32_t TextWidth(std::string_view text, double points) const;
  // Distance in twips from one printed line to the next.
  int32_t LineHeight(double points) const;
  // Paints the text with the top-left corner of its cell at (x, y) twips into an image of
  // format RGB32 or ARGB32 whose pixels match the ratio given at construction.
  void Paint(QImage& image, int32_t x, int32_t y, std::string_view text, double points,
             QRgb colour);

 private:
  // One row segment of ink [x0, x1) in device pixels, relative to the glyph's pixel origin.
  struct InkRun {
    int y;
    int x0;
    int x1;
  };
  struct Symbol {
    quint32 glyph = 0;   // glyph index in Noto Music; 0 for the blank
    double advance = 0;  // twips at 24 points
    double dx = 0;       // from the pen to the glyph's origin (on its baseline), twips at 24 pt
    double dy = 0;       // from the cell's top to the glyph's baseline, twips at 24 pt
    double scale = 1;    // of the outline, against the staff's
    bool ink = false;
  };
  // Masks are rasterised per glyph, size and quarter-pixel phase of the origin, once.
  using MaskKey = std::tuple<char, double, int, int>;

  const Symbol& SymbolOf(char c) const;
  const std::vector<InkRun>& Mask(char c, double points, int phaseX, int phaseY);

  double ratio_;
  bool valid_ = false;
  std::optional<Error> problem_;
  QRawFont font_;
  std::array<Symbol, 128> symbols_{};
  std::map<MaskKey, std::vector<InkRun>> masks_;
};

}  // namespace cantorelle
