#include "platform/music_font.h"

#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/font_files.h"
#include "score/surface.h"

namespace cantorelle {
namespace {

// Outlines are read at 1000 pixels to the em: one font unit is one pixel of the path.
constexpr double kUnitsPerEm = 1000;
// Noto Music's staff glyph has its five lines 244 units apart (line centres at -988 to -12 on
// the baseline); the score's staff lines are 162.5 twips apart, so at 24 points one unit is
// this many twips. The clefs and notes are drawn at this scale too, so that they keep the
// proportions the font gives them to its staff; only the sharp is drawn smaller.
constexpr double kTwipsPerUnit = 162.5 / 244;
constexpr double kStaffTopLineUnits = 988;  // above the baseline, centre of the top line
constexpr double kHeadCentreUnits = 135;    // above the baseline, centre of a note head
constexpr double kSharpCentreUnits = 178.5;
constexpr double kDotCentreUnits = 278;
// Offsets of the score's layout, twips at 24 points.
constexpr double kHeadBelowCellTop = 550;  // a note's head centre below its cell's top
constexpr double kDotAboveHead = 45;       // a dot stands a little above its head's centre
constexpr double kDotGap = 45;             // between a head and its dot
constexpr double kSharpGap = 25;           // between a sharp and its head
// Noto Music's sharp is a text symbol, wider than an engraver's; drawn smaller it is about one
// staff space wide and two and a half high.
constexpr double kSharpScale = 0.75;
// The head stands this far right of the cell's left edge, which leaves the head and a dot
// inside the picture for a note in the last column (X = 7100 of 7575).
constexpr double kHeadOffset = 150;
constexpr double kStaffAdvance = 521;  // 16 glyphs overlapping by 50 span 7575 twips
constexpr double kBassClefRaise = 15;  // "?" is printed 15 twips below the bass staff
constexpr double kCellHeight = 576;    // line height: 1.2 em of 24 points
constexpr int kPhases = 4;             // glyph origins are placed to a quarter pixel

constexpr const char* kFontFile = "fonts/truetype/noto/NotoMusic-Regular.ttf";

// The staff glyph is five bars. Rasterised as they fall, a line a pixel thick covers one row
// or two by chance of its position; snapped like a hinted font, each covers its thickness
// rounded (at least one row) around its centre, so all ten lines of the page look alike.
QPainterPath SnappedLines(const QPainterPath& staff) {
  QPainterPath snapped;
  for (const QPolygonF& bar : staff.toSubpathPolygons()) {
    const QRectF r = bar.boundingRect();
    const double rows = std::max(1.0, std::round(r.height()));
    const double top = std::round(r.center().y() - rows / 2);
    snapped.addRect(QRectF(r.left(), top, r.width(), rows));
  }
  return snapped;
}

}  // namespace

MusicFont::MusicFont(double devicePixelRatio) : ratio_(devicePixelRatio) {
  const Result<QString> located = LocateFontFile(QString::fromLatin1(kFontFile), "fonts-noto-core");
  if (!located) {
    problem_ = located.Error();
    return;
  }
  const QString& path = located.Value();
  font_ = QRawFont(path, kUnitsPerEm, QFont::PreferNoHinting);
  if (!font_.isValid()) {
    problem_ = Error{ErrorKind::Io, "font file " + path.toStdString() + " could not be read"};
    return;
  }

  const double k = kTwipsPerUnit;
  auto glyph = [this](char32_t cp) -> quint32 {
    if (!font_.supportsCharacter(cp)) {
      return 0;
    }
    const QList<quint32> indexes = font_.glyphIndexesForString(QString::fromUcs4(&cp, 1));
    return indexes.isEmpty() ? 0 : indexes.first();
  };
  auto inkLeft = [this](quint32 index) { return font_.pathForGlyph(index).boundingRect().left(); };
  auto inkWidth = [this](quint32 index) {
    return font_.pathForGlyph(index).boundingRect().width();
  };
  bool complete = true;
  auto define = [&](char c, char32_t cp, double advance, double dx, double dy, double scale = 1) {
    Symbol& s = symbols_[static_cast<unsigned char>(c)];
    s.scale = scale;
    s.glyph = glyph(cp);
    s.ink = true;
    s.advance = std::round(advance);  // whole twips: widths add up exactly
    s.dx = dx;
    s.dy = dy;
    complete = complete && s.glyph != 0;
  };

  // The staff: ink from the pen on, the top line's centre on the cell's top.
  const quint32 staff = glyph(0x1D11A);
  define('=', 0x1D11A, kStaffAdvance, -inkLeft(staff) * k, kStaffTopLineUnits * k);
  // Clefs share the staff's baseline, where the font designs them to stand.
  const quint32 gClef = glyph(0x1D11E);
  const quint32 fClef = glyph(0x1D122);
  define('&', 0x1D11E, font_.advancesForGlyphIndexes({gClef}).value(0).x() * k, 0,
         kStaffTopLineUnits * k);
  define('?', 0x1D122, font_.advancesForGlyphIndexes({fClef}).value(0).x() * k, 0,
         kStaffTopLineUnits * k - kBassClefRaise);
  // The sharp, centred on the head's height; the blank takes its place for a natural.
  const quint32 sharp = glyph(0x266F);
  const double sharpK = k * kSharpScale;
  const double sharpAdvance = kHeadOffset;
  define('#', 0x266F, sharpAdvance,
         sharpAdvance - kSharpGap - (inkLeft(sharp) + inkWidth(sharp)) * sharpK,
         kHeadBelowCellTop + kSharpCentreUnits * sharpK, kSharpScale);
  // Notes: the head's left edge at the pen, its centre kHeadBelowCellTop below the cell's top;
  // each advances by its ink so that a dot follows the head (or the flag).
  const double noteDy = kHeadBelowCellTop + kHeadCentreUnits * k;
  for (auto [c, cp] : {std::pair{'x', char32_t{0x1D161}}, std::pair{'e', char32_t{0x1D160}},
                       std::pair{'q', char32_t{0x1D15F}}, std::pair{'h', char32_t{0x1D15E}},
                       std::pair{'w', char32_t{0x1D15D}}}) {
    const quint32 note = glyph(cp);
    define(c, cp, inkWidth(note) * k, -inkLeft(note) * k, noteDy);
  }
  // The dot takes no room: it stands right of the glyph before it.
  const quint32 dot = glyph(0x1D16D);
  define('.', 0x1D16D, 0, kDotGap - inkLeft(dot) * k,
         kHeadBelowCellTop - kDotAboveHead + kDotCentreUnits * k);

  Symbol& blank = symbols_[' '];
  blank = Symbol{0, sharpAdvance, 0, 0, false};
  for (size_t c = 0; c < symbols_.size(); ++c) {
    if (!symbols_[c].ink && c != ' ') {
      symbols_[c] = blank;
    }
  }
  valid_ = complete;
  if (!valid_) {
    problem_ = Error{ErrorKind::General, path.toStdString() + " lacks some music glyphs"};
  }
}

const MusicFont::Symbol& MusicFont::SymbolOf(char c) const {
  const auto index = static_cast<unsigned char>(c);
  return symbols_[index < symbols_.size() ? index : ' '];
}

int32_t MusicFont::TextWidth(std::string_view text, double points) const {
  double width = 0;
  for (char c : text) {
    width += SymbolOf(c).advance;
  }
  return static_cast<int32_t>(std::lround(width * points / kMusicFontSize));
}

int32_t MusicFont::LineHeight(double points) const {
  return static_cast<int32_t>(std::lround(kCellHeight * points / kMusicFontSize));
}

const std::vector<MusicFont::InkRun>& MusicFont::Mask(char c, double points, int phaseX,
                                                      int phaseY) {
  const MaskKey key{c, points, phaseX, phaseY};
  auto found = masks_.find(key);
  if (found != masks_.end()) {
    return found->second;
  }
  std::vector<InkRun>& runs = masks_[key];
  const double scale =
      SymbolOf(c).scale * kTwipsPerUnit * points / kMusicFontSize * ratio_ / kTwipsPerPixel;
  QPainterPath path = font_.pathForGlyph(SymbolOf(c).glyph);
  path = QTransform::fromScale(scale, scale).map(path);
  path.translate(double(phaseX) / kPhases, double(phaseY) / kPhases);
  if (c == '=') {
    path = SnappedLines(path);
  }
  const QRectF bounds = path.boundingRect();
  if (bounds.isEmpty()) {
    return runs;
  }
  const int left = static_cast<int>(std::floor(bounds.left())) - 1;
  const int top = static_cast<int>(std::floor(bounds.top())) - 1;
  QImage raster(static_cast<int>(std::ceil(bounds.right())) - left + 2,
                static_cast<int>(std::ceil(bounds.bottom())) - top + 2,
                QImage::Format_ARGB32_Premultiplied);
  raster.fill(Qt::transparent);
  {
    QPainter painter(&raster);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.translate(-left, -top);
    painter.fillPath(path, Qt::black);
  }
  for (int y = 0; y < raster.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(raster.constScanLine(y));
    int x = 0;
    while (x < raster.width()) {
      while (x < raster.width() && qAlpha(line[x]) == 0) {
        ++x;
      }
      const int start = x;
      while (x < raster.width() && qAlpha(line[x]) != 0) {
        ++x;
      }
      if (x > start) {
        runs.push_back({y + top, start + left, x + left});
      }
    }
  }
  return runs;
}

void MusicFont::Paint(QImage& image, int32_t x, int32_t y, std::string_view text, double points,
                      QRgb colour) {
  if (!valid_ || image.isNull()) {
    return;
  }
  const double size = points / kMusicFontSize;
  const double toPixels = ratio_ / kTwipsPerPixel;
  const int width = image.width();
  const int height = image.height();
  const qsizetype stride = image.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
  auto* pixels = reinterpret_cast<QRgb*>(image.bits());
  double pen = x;
  for (char c : text) {
    const Symbol& s = SymbolOf(c);
    if (s.ink) {
      const double ox = (pen + s.dx * size) * toPixels;
      const double oy = (y + s.dy * size) * toPixels;
      auto split = [](double v, int& whole, int& phase) {
        whole = static_cast<int>(std::floor(v));
        phase = static_cast<int>(std::lround((v - whole) * kPhases));
        if (phase == kPhases) {
          ++whole;
          phase = 0;
        }
      };
      int ix = 0, px = 0, iy = 0, py = 0;
      split(ox, ix, px);
      split(oy, iy, py);
      for (const InkRun& run : Mask(c, points, px, py)) {
        const int row = iy + run.y;
        if (row < 0 || row >= height) {
          continue;
        }
        const int from = std::max(ix + run.x0, 0);
        const int to = std::min(ix + run.x1, width);
        if (from < to) {
          std::fill(pixels + row * stride + from, pixels + row * stride + to, colour);
        }
      }
    }
    pen += s.advance * size;
  }
}

}  // namespace cantorelle
