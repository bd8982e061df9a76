#pragma once

#include <QFont>
#include <QImage>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/music_font.h"
#include "score/score_layout.h"
#include "score/surface.h"

namespace cantorelle {

// The score picture drawn into a persistent image: 7575 x 4215 twips unless sized otherwise, 15
// twips to a pixel at 96 dpi, times the device pixel ratio for sharper screens. "MusicalSymbols"
// prints through the music font; any other font name ("Arial" is Liberation Sans, which has Arial's
// metrics) prints with Qt's text drawing. Nothing is antialiased, so a print in bright white erases
// exactly.
class ImageSurface : public Surface {
 public:
  explicit ImageSurface(double devicePixelRatio = 1.0);
  ~ImageSurface() override;

  // The picture, with its device pixel ratio set: 505 x 281 logical pixels at its first size.
  const QImage& Image() const { return image_; }
  // The picture's size in twips. A new size makes the image again, blank: it must be drawn again.
  void SetSizeInTwips(int32_t width, int32_t height);
  int32_t WidthInTwips() const { return width_; }
  int32_t HeightInTwips() const { return height_; }
  double DevicePixelRatio() const { return ratio_; }
  // Draws from now on at another ratio (a zoomed window: the screen's ratio times the zoom):
  // the image is made again at its new size, blank, and must be drawn again.
  void SetDevicePixelRatio(double devicePixelRatio);
  // Room above the classic picture's top, in twips, where the highest notes print: the image
  // grows by it upwards and every print moves down by it. The image is made again, blank.
  void SetHeadroom(int32_t twips);
  int32_t Headroom() const { return headroom_; }
  // The RGB value of a palette index of the 16-colour palette (index taken modulo 16), or of an
  // RgbColour.
  static QRgb PaletteColour(int paletteIndex);

  void Clear() override;
  void SetCurrentX(int32_t x) override { x_ = x; }
  void SetCurrentY(int32_t y) override { y_ = y; }
  int32_t CurrentX() const override { return x_; }
  int32_t CurrentY() const override { return y_; }
  void Print(std::string_view text) override;
  void SetFontName(std::string_view name) override;
  void SetFontSize(double points) override;
  std::string FontName() const override { return fontName_; }
  double FontSize() const override { return fontSize_; }
  int32_t TextWidth(std::string_view text) const override;
  void SetForeColor(int paletteIndex) override;
  int ForeColor() const override { return foreColor_; }
  void FillRect(int32_t x, int32_t y, int32_t width, int32_t height) override;
  void SetCursorBand(int32_t x, int32_t width) override;
  // The cursor band in logical pixels of the picture; empty when there is none. It is no part of
  // the image: the picture's widget lays it under the image's ink as it shows it.
  QRectF CursorBand() const;
  // The band's colour: a light red that black ink and the staff lines show through.
  static QRgb CursorBandColour();

 private:
  bool IsMusicFont() const;
  void UpdateTextFont();
  void PrintText(std::string_view text);

  double ratio_;
  int32_t width_;
  int32_t height_;
  int32_t headroom_ = 0;
  QImage image_;
  MusicFont music_;
  QFont textFont_;
  double textAscent_ = 0;      // twips
  double textLineHeight_ = 0;  // twips
  std::string fontName_ = kMusicFontName;
  double fontSize_ = kMusicFontSize;
  int foreColor_ = kBlack;
  QRgb rgb_ = 0xff000000;
  int32_t x_ = 0;
  int32_t y_ = 0;
  int32_t bandX_ = 0;
  int32_t bandWidth_ = 0;
};

}  // namespace cantorelle
