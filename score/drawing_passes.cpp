#include "score/drawing_passes.h"

#include <cstdint>
#include <string>

#include "model/singers.h"
#include "score/page_layout.h"
#include "score/score_layout.h"

namespace cantorelle {

namespace {

void PrintAt(Surface& picture, int32_t x, int32_t y, std::string_view text) {
  picture.SetCurrentX(x);
  picture.SetCurrentY(y);
  picture.Print(text);
}

void PrintInLyricFont(Surface& picture, double size, int32_t x, int32_t y, std::string_view text) {
  picture.SetFontName(kLyricFontName);
  picture.SetFontSize(size);
  PrintAt(picture, x, y, text);
  picture.SetFontName(kMusicFontName);
  picture.SetFontSize(kMusicFontSize);
}

void PaintPrint(Surface& picture, const PagePrint& print) {
  switch (print.Kind) {
    case PrintKind::Glyph:
      PrintAt(picture, print.X, print.Y, print.Text);
      break;
    case PrintKind::Lyric:
      PrintInLyricFont(picture, kLyricFontSize, print.X, print.Y, print.Text);
      break;
    case PrintKind::Rule:
      picture.FillRect(print.X, print.Y, print.Width, print.Height);
      break;
    case PrintKind::BarNumber:
      PrintInLyricFont(picture, kLabelFontSize, print.X, print.Y, print.Text);
      break;
    case PrintKind::SingerLyric:
      PrintInLyricFont(picture, kSecondRowFontSize, print.X, print.Y, print.Text);
      break;
  }
}

// The colour of a print whose ink is not the current colour, if it has one.
int InkColour(const PagePrint& print, int current) {
  switch (print.Ink) {
    case PrintInk::Own:
      // In the cursor's or the playing step's colour, and erased, as the rest of its column.
      return current == kBlack ? RgbColour(print.Colour) : current;
    case PrintInk::Dimmed:
      return current == kBlack ? kGrey : current;
    case PrintInk::Background:
      return kBrightWhite;
    case PrintInk::Current:
      break;
  }
  return current;
}

// Lays out with the lyric font's widths at hand, when the syllables are fitted to their columns:
// the measuring happens in the lyric font, the music font is current again afterwards.
template <typename LayOut>
PageLayout LayOutMeasured(ScoreContext& ctx, PageRequest page, LayOut layOut) {
  Surface& picture = ctx.picture;
  // The second row's syllables of one step stand side by side, as wide as they print.
  if (SingerCount(ctx.song) > 1) {
    page.SecondRowWidth = [&picture](std::string_view text) {
      const std::string name = picture.FontName();
      const double size = picture.FontSize();
      picture.SetFontName(kLyricFontName);
      picture.SetFontSize(kSecondRowFontSize);
      const int32_t width = picture.TextWidth(text);
      picture.SetFontName(name);
      picture.SetFontSize(size);
      return width;
    };
  }
  if (!ctx.Aids.FitSyllables)
    return layOut(page);
  picture.SetFontName(kLyricFontName);
  picture.SetFontSize(kLyricFontSize);
  page.LyricWidth = [&picture](std::string_view text) { return picture.TextWidth(text); };
  PageLayout layout = layOut(page);
  picture.SetFontName(kMusicFontName);
  picture.SetFontSize(kMusicFontSize);
  return layout;
}

}  // namespace

void PaintLayout(Surface& picture, const PageLayout& layout) {
  const int current = picture.ForeColor();
  for (const PagePrint& print : layout.Prints) {
    const int colour = InkColour(print, current);
    if (colour != current)
      picture.SetForeColor(colour);
    PaintPrint(picture, print);
    if (colour != current)
      picture.SetForeColor(current);
  }
}

void PrintLyricText(Surface& picture, int32_t x, std::string_view text, int32_t rowY) {
  PrintInLyricFont(picture, kLyricFontSize, x, rowY, text);
}

int32_t PageLyricRowY(const ScoreContext& ctx, int32_t F) {
  return LyricRowY(RequestOf(ctx, F));
}

void DrawNotes(ScoreContext& ctx, int32_t F) {
  const PageLayout layout = LayOutPageNotes(RequestOf(ctx, F));
  PaintLayout(ctx.picture, layout);
}

void DrawColumn(ScoreContext& ctx, int32_t s) {
  const PageRequest page = RequestOf(ctx, ctx.scroll.FirstVisibleStep());
  const PageLayout layout = LayOutMeasured(
      ctx, page, [s](const PageRequest& measured) { return LayOutColumn(measured, s); });
  // The edit cursor's column is the one drawn in light red: the band behind it follows it.
  if (ctx.Aids.CursorBand && ctx.picture.ForeColor() == kLightRed)
    ctx.picture.SetCursorBand(ColumnX(s, page.FirstStep), kColumnWidth);
  PaintLayout(ctx.picture, layout);
}

void DrawLyrics(ScoreContext& ctx, int32_t F) {
  PaintLayout(ctx.picture, LayOutMeasured(ctx, RequestOf(ctx, F), LayOutPageLyrics));
}

void DrawBarLines(ScoreContext& ctx, int32_t F) {
  PaintLayout(ctx.picture, LayOutBarLines(RequestOf(ctx, F)));
}

void DrawPageGround(ScoreContext& ctx, int32_t F) {
  ctx.picture.Clear();
  DrawStaff(ctx.picture, ctx.PageSteps);
  DrawBarLines(ctx, F);
}

}  // namespace cantorelle
