#include "platform/image_surface.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <array>
#include <cmath>

#include "platform/font_files.h"
#include "score/score_layout.h"

namespace cantorelle {
namespace {

constexpr double kTwipsPerPixelF = kTwipsPerPixel;  // at 96 dpi

// The 16-colour palette: the dark colours, grey, then the bright ones.
constexpr std::array<QRgb, 16> kPalette = {
    0xff000000, 0xff000080, 0xff008000, 0xff008080, 0xff800000, 0xff800080, 0xff808000, 0xffc0c0c0,
    0xff808080, 0xff0000ff, 0xff00ff00, 0xff00ffff, 0xffff0000, 0xffff00ff, 0xffffff00, 0xffffffff};

constexpr const char* kLiberationSans = "fonts/truetype/liberation/LiberationSans-Regular.ttf";

// The family a font name is drawn with: "Arial" is Liberation Sans, loaded from its file so
// that the result never rests on the font configuration's substitutions.
QString FamilyFor(std::string_view name) {
  const QString requested = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  if (requested.compare(QLatin1String(kLyricFontName), Qt::CaseInsensitive) == 0) {
    const QString family =
        LoadApplicationFont(QString::fromLatin1(kLiberationSans), "fonts-liberation");
    if (!family.isEmpty()) {
      return family;
    }
  }
  return requested;
}

}  // namespace

namespace {

QImage BlankPicture(double ratio, int32_t width, int32_t height) {
  QImage image(static_cast<int>(std::ceil(width / kTwipsPerPixelF * ratio)),
               static_cast<int>(std::ceil(height / kTwipsPerPixelF * ratio)), QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio);
  image.fill(kPalette[kBrightWhite]);
  return image;
}

double ValidRatio(double ratio) {
  return ratio > 0 ? ratio : 1.0;
}

}  // namespace

ImageSurface::ImageSurface(double devicePixelRatio)
    : ratio_(ValidRatio(devicePixelRatio)),
      width_(kPictureWidth),
      height_(kPictureHeight),
      image_(BlankPicture(ratio_, width_, height_ + headroom_)),
      music_(ratio_) {
  UpdateTextFont();
}

// The music font rasterises its glyphs for one ratio, so it is read again for the new one; the
// text font's metrics are in logical pixels and stay what they are.
void ImageSurface::SetDevicePixelRatio(double devicePixelRatio) {
  const double ratio = ValidRatio(devicePixelRatio);
  if (ratio == ratio_) {
    return;
  }
  ratio_ = ratio;
  image_ = BlankPicture(ratio_, width_, height_ + headroom_);
  music_ = MusicFont(ratio_);
  UpdateTextFont();
}

void ImageSurface::SetSizeInTwips(int32_t width, int32_t height) {
  width = std::max(width, int32_t{1});
  height = std::max(height, int32_t{1});
  if (width == width_ && height == height_) {
    return;
  }
  width_ = width;
  height_ = height;
  image_ = BlankPicture(ratio_, width_, height_ + headroom_);
  bandWidth_ = 0;
}

ImageSurface::~ImageSurface() = default;

void ImageSurface::SetHeadroom(int32_t twips) {
  headroom_ = std::max(twips, 0);
  image_ = BlankPicture(ratio_, width_, height_ + headroom_);
  bandWidth_ = 0;
}

QRgb ImageSurface::PaletteColour(int paletteIndex) {
  if ((paletteIndex & kRgbColourFlag) != 0)
    return 0xff000000u | static_cast<QRgb>(paletteIndex & 0xFFFFFF);
  return kPalette[static_cast<size_t>(paletteIndex & 15)];
}

void ImageSurface::Clear() {
  image_.fill(kPalette[kBrightWhite]);
  x_ = 0;
  y_ = 0;
  bandWidth_ = 0;
}

// Twips to device pixels, as the music font places its glyphs: rounded to the nearest pixel.
static int DevicePixel(double twips, double ratio) {
  return static_cast<int>(std::lround(twips / kTwipsPerPixelF * ratio));
}

void ImageSurface::FillRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0)
    return;
  const int x0 = std::max(DevicePixel(x, ratio_), 0);
  const int y0 = std::max(DevicePixel(double(y) + headroom_, ratio_), 0);
  // At least one pixel each way: a rule a pixel thick at 100 % stays visible at any ratio.
  const int x1 = std::min(std::max(DevicePixel(double(x) + width, ratio_), x0 + 1), image_.width());
  const int y1 = std::min(std::max(DevicePixel(double(y) + headroom_ + height, ratio_), y0 + 1),
                          image_.height());
  for (int row = y0; row < y1; ++row) {
    auto* line = reinterpret_cast<QRgb*>(image_.scanLine(row));
    std::fill(line + x0, line + std::max(x0, x1), rgb_);
  }
}

void ImageSurface::SetCursorBand(int32_t x, int32_t width) {
  bandX_ = x;
  bandWidth_ = std::max(width, 0);
}

QRectF ImageSurface::CursorBand() const {
  if (bandWidth_ == 0)
    return {};
  return QRectF(bandX_ / kTwipsPerPixelF, 0, bandWidth_ / kTwipsPerPixelF,
                image_.height() / ratio_);
}

QRgb ImageSurface::CursorBandColour() {
  return 0xffffd6d6;
}

bool ImageSurface::IsMusicFont() const {
  return fontName_ == kMusicFontName;
}

void ImageSurface::SetFontName(std::string_view name) {
  fontName_ = std::string(name);
  UpdateTextFont();
}

void ImageSurface::SetFontSize(double points) {
  fontSize_ = points;
  UpdateTextFont();
}

void ImageSurface::SetForeColor(int paletteIndex) {
  foreColor_ = paletteIndex;
  rgb_ = PaletteColour(paletteIndex);
}

// Builds the QFont for a text font once per change of name or size, so that printing does no
// font lookups. Antialiasing is off: a print in the background colour must leave nothing.
void ImageSurface::UpdateTextFont() {
  if (IsMusicFont()) {
    return;
  }
  QFont font(FamilyFor(fontName_));
  font.setPointSizeF(fontSize_ > 0 ? fontSize_ : 1);
  font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferMatch));
  font.setHintingPreference(QFont::PreferFullHinting);
  font.setKerning(false);
  textFont_ = font;
  const QFontMetricsF metrics(textFont_, &image_);
  textAscent_ = metrics.ascent() * kTwipsPerPixel;
  textLineHeight_ = metrics.height() * kTwipsPerPixel;
}

int32_t ImageSurface::TextWidth(std::string_view text) const {
  if (IsMusicFont()) {
    return music_.TextWidth(text, fontSize_);
  }
  const QFontMetricsF metrics(textFont_, &image_);
  const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  return static_cast<int32_t>(std::lround(metrics.horizontalAdvance(s) * kTwipsPerPixelF));
}

void ImageSurface::Print(std::string_view text) {
  if (IsMusicFont()) {
    music_.Paint(image_, x_, y_ + headroom_, text, fontSize_, rgb_);
    y_ += music_.LineHeight(fontSize_);
  } else {
    PrintText(text);
    y_ += static_cast<int32_t>(std::lround(textLineHeight_));
  }
  x_ = 0;
}

void ImageSurface::PrintText(std::string_view text) {
  if (text.empty()) {
    return;
  }
  QPainter painter(&image_);
  painter.setFont(textFont_);
  painter.setPen(QColor::fromRgb(rgb_));
  // Logical pixels: the painter applies the device pixel ratio itself.
  painter.drawText(QPointF(x_ / kTwipsPerPixelF, (y_ + headroom_ + textAscent_) / kTwipsPerPixelF),
                   QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace cantorelle
