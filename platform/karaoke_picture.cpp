#include "platform/karaoke_picture.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace cantorelle {
namespace {

// The type is an eighth of the picture's height, smaller when the lines do not fit otherwise.
constexpr double kLinesPerHeight = 8.0;
constexpr double kLineSpacing = 1.3;
constexpr double kMarginShare = 0.05;
constexpr double kTitleShare = 0.8;  // the title's type against the words'
constexpr double kSmallestType = 8.0;

// The same words in the same places: only the sung parts and the marks may differ.
bool SameText(const KaraokePreviewState& a, const KaraokePreviewState& b) {
  if (a.Title != b.Title || a.Paragraph != b.Paragraph || a.Lines.size() != b.Lines.size()) {
    return false;
  }
  for (std::size_t l = 0; l < a.Lines.size(); ++l) {
    const PreviewLine& x = a.Lines[l];
    const PreviewLine& y = b.Lines[l];
    if (x.Dimmed != y.Dimmed || x.Colour != y.Colour || x.Syllables.size() != y.Syllables.size()) {
      return false;
    }
    for (std::size_t s = 0; s < x.Syllables.size(); ++s) {
      if (x.Syllables[s].Text != y.Syllables[s].Text) {
        return false;
      }
    }
  }
  return true;
}

// A line's text cut into words for wrapping: each word is a run of pieces (syllable index and
// text), and a word ends after a space.
struct WordPiece {
  std::size_t Syllable;
  QString Text;
};
using Word = std::vector<WordPiece>;

std::vector<Word> WordsOf(const PreviewLine& line) {
  std::vector<Word> words(1);
  for (std::size_t s = 0; s < line.Syllables.size(); ++s) {
    const QString text = QString::fromStdString(line.Syllables[s].Text);
    qsizetype from = 0;
    while (from < text.size()) {
      const qsizetype space = text.indexOf(QLatin1Char(' '), from);
      const qsizetype end = space < 0 ? text.size() : space + 1;
      words.back().push_back({s, text.mid(from, end - from)});
      if (space >= 0) {
        words.emplace_back();
      }
      from = end;
    }
  }
  if (words.back().empty()) {
    words.pop_back();
  }
  return words;
}

PreviewLine Unsung(const KaraokeLine& line, bool dimmed) {
  PreviewLine out;
  for (const KaraokeSyllable& syllable : line.Syllables) {
    out.Syllables.push_back({syllable.Text, 0.0, false});
  }
  out.Dimmed = dimmed;
  return out;
}

// The image scaled to cover a size (cut at the longer sides), centred.
QImage Covering(const QImage& image, QSize pixels) {
  const QImage scaled =
      image.scaled(pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  return scaled.copy((scaled.width() - pixels.width()) / 2, (scaled.height() - pixels.height()) / 2,
                     pixels.width(), pixels.height());
}

}  // namespace

KaraokePreviewState PlayingStateAt(const KaraokeLines& lines, const TempoMap& tempo,
                                   const std::string& title, double seconds) {
  return MakePreviewState(lines, tempo, title, PlayingPositionAt(tempo, seconds));
}

QFont KaraokeFont(bool title) {
  QFont font;
  font.setFamilies({QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans")});
  font.setStyleHint(QFont::SansSerif);
  font.setBold(!title);
  return font;
}

KaraokePicture::KaraokePicture() : font_(KaraokeFont(false)), titleFont_(KaraokeFont(true)) {}

void KaraokePicture::SetSong(KaraokeLines lines, std::string title) {
  lines_ = std::move(lines);
  title_ = std::move(title);
  sizes_.clear();
  shown_ = false;
}

void KaraokePicture::SetBackground(QImage image) {
  background_ = std::move(image);
  shown_ = false;
}

void KaraokePicture::SetFonts(double pixelSize) {
  pixelSize_ = pixelSize;
  font_.setPixelSize(std::max(1, int(std::lround(pixelSize))));
  titleFont_.setPixelSize(std::max(1, int(std::lround(pixelSize * kTitleShare))));
  ascent_ = QFontMetricsF(font_).ascent();
  titleAscent_ = QFontMetricsF(titleFont_).ascent();
}

// The type size of a paragraph: the largest (from an eighth of the height down, by fifths) at
// which the title, every line of the paragraph and the next paragraph's first line fit.
double KaraokePicture::SizeForParagraph(std::size_t paragraph) {
  const auto key = std::make_pair(paragraph, std::make_pair(size_.width(), size_.height()));
  if (const auto known = sizes_.find(key); known != sizes_.end()) {
    return known->second;
  }
  std::vector<PreviewLine> lines;
  if (paragraph < lines_.Paragraphs.size()) {
    for (const KaraokeLine& line : lines_.Paragraphs[paragraph].Lines) {
      lines.push_back(Unsung(line, false));
    }
    if (paragraph + 1 < lines_.Paragraphs.size()) {
      lines.push_back(Unsung(lines_.Paragraphs[paragraph + 1].Lines.front(), true));
    }
  }
  const QString title = paragraph == 0 ? QString::fromStdString(title_) : QString();
  double pixelSize = std::max(12.0, size_.height() / kLinesPerHeight);
  for (int attempt = 0; attempt < 8; ++attempt) {
    SetFonts(pixelSize);
    if (LayOut(lines, title).Fits || pixelSize <= kSmallestType) {
      break;
    }
    pixelSize = std::max(kSmallestType, pixelSize * 0.8);
  }
  sizes_[key] = pixelSize;
  return pixelSize;
}

bool KaraokePicture::Show(const KaraokePreviewState& state, QSize size, qreal ratio) {
  if (shown_ && size == size_ && ratio == ratio_ && SameText(state, state_)) {
    state_ = state;
    return false;
  }
  state_ = state;
  size_ = size;
  ratio_ = ratio;
  shown_ = true;
  SetFonts(SizeForParagraph(state_.Paragraph));
  titleText_ = QString::fromStdString(state_.Title);
  Layout layout = LayOut(state_.Lines, titleText_);
  pieces_ = std::move(layout.Pieces);
  titleRect_ = layout.TitleRect;
  RenderLayers();
  return true;
}

// Lays lines out at the fonts' size: wrapped at spaces to the picture's width, every row
// centred, the rows (and the title above them) centred in the picture. Fits is false when the
// rows do not fit in the picture's height, or a word alone is wider than the picture.
KaraokePicture::Layout KaraokePicture::LayOut(const std::vector<PreviewLine>& lines,
                                              const QString& title) const {
  const QFontMetricsF metrics(font_);
  const QFontMetricsF titleMetrics(titleFont_);
  const double width = size_.width();
  const double height = size_.height();
  const double margin = width * kMarginShare;
  const double room = std::max(1.0, width - 2 * margin);
  const double rowHeight = metrics.height() * kLineSpacing;

  // Rows of pieces, x relative to the row's start; centred afterwards.
  struct Row {
    std::vector<Piece> Pieces;
    double Width = 0;  // without a trailing space
  };
  std::vector<Row> rows;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const PreviewLine& line = lines[l];
    std::vector<double> syllableWidths(line.Syllables.size(), 0.0);
    for (std::size_t s = 0; s < line.Syllables.size(); ++s) {
      syllableWidths[s] = metrics.horizontalAdvance(QString::fromStdString(line.Syllables[s].Text));
    }
    std::vector<double> offsets(line.Syllables.size(), 0.0);
    rows.emplace_back();
    double x = 0;
    for (const Word& word : WordsOf(line)) {
      double wordWidth = 0;
      for (const WordPiece& part : word) {
        wordWidth += metrics.horizontalAdvance(part.Text);
      }
      const double inkWidth = wordWidth - (word.back().Text.endsWith(QLatin1Char(' '))
                                               ? metrics.horizontalAdvance(QLatin1Char(' '))
                                               : 0.0);
      if (x > 0 && x + inkWidth > room) {
        rows.emplace_back();
        x = 0;
      }
      for (const WordPiece& part : word) {
        const double w = metrics.horizontalAdvance(part.Text);
        rows.back().Pieces.push_back({l, part.Syllable, part.Text,
                                      QRectF(x, 0, w, metrics.height()), offsets[part.Syllable],
                                      syllableWidths[part.Syllable]});
        offsets[part.Syllable] += w;
        x += w;
      }
      rows.back().Width = x - (inkWidth < wordWidth ? wordWidth - inkWidth : 0.0);
    }
  }

  Layout layout;
  const double titleHeight = title.isEmpty() ? 0.0 : titleMetrics.height() * kLineSpacing;
  const double total = titleHeight + rowHeight * double(rows.size());
  double y = std::max(0.0, (height - total) / 2);
  if (!title.isEmpty()) {
    const double w = titleMetrics.horizontalAdvance(title);
    layout.TitleRect = QRectF((width - w) / 2, y, w, titleMetrics.height());
    y += titleHeight;
  }
  for (Row& row : rows) {
    const double left = std::max(margin, (width - row.Width) / 2);
    for (Piece& piece : row.Pieces) {
      piece.Rect.translate(left, y);
      layout.Pieces.push_back(std::move(piece));
    }
    y += rowHeight;
  }
  const bool rowsFit =
      std::all_of(rows.begin(), rows.end(), [&](const Row& row) { return row.Width <= room; });
  layout.Fits = total <= height && rowsFit;
  return layout;
}

void KaraokePicture::RenderLayers() {
  const QSize pixels = (QSizeF(size_) * ratio_).toSize().expandedTo(QSize(1, 1));
  const QImage behind = background_.isNull() ? QImage() : Covering(background_, pixels);
  for (QImage* layer : {&unsungLayer_, &sungLayer_}) {
    if (layer->size() != pixels) {
      *layer = QImage(pixels, QImage::Format_RGB32);
    }
    layer->setDevicePixelRatio(1.0);
    if (behind.isNull()) {
      layer->fill(QColor::fromRgba(kBackground));
    } else {
      QPainter copy(layer);
      copy.setCompositionMode(QPainter::CompositionMode_Source);
      copy.drawImage(0, 0, behind);
    }
    layer->setDevicePixelRatio(ratio_);
    QPainter painter(layer);
    painter.setRenderHint(QPainter::TextAntialiasing);
    DrawPieces(painter, layer == &sungLayer_);
  }
}

void KaraokePicture::DrawPieces(QPainter& painter, bool sung) const {
  if (!sung && titleRect_) {
    painter.setFont(titleFont_);
    painter.setPen(QColor::fromRgba(kTitle));
    painter.drawText(QPointF(titleRect_->left(), titleRect_->top() + titleAscent_), titleText_);
  }
  painter.setFont(font_);
  for (const Piece& piece : pieces_) {
    const PreviewLine& line = state_.Lines[piece.Line];
    if (sung && line.Dimmed) {
      continue;
    }
    // A singer's line shows its unsung syllables in the singer's colour; sung, every line is
    // in the one sung colour.
    const QRgb unsung = line.Colour ? qRgb(int(*line.Colour >> 16) & 0xFF,
                                           int(*line.Colour >> 8) & 0xFF, int(*line.Colour) & 0xFF)
                                    : kUnsung;
    painter.setPen(QColor::fromRgba(sung ? kSung : line.Dimmed ? kDimmed : unsung));
    painter.drawText(QPointF(piece.Rect.left(), piece.Rect.top() + ascent_), piece.Text);
  }
}

// The part of a piece shown sung: from its left edge to its sung width, in whole pixels, with
// room above and below for the glyphs that reach past the line's box.
QRect KaraokePicture::SungRect(const Piece& piece) const {
  const PreviewLine& line = state_.Lines[piece.Line];
  const PreviewSyllable& syllable = line.Syllables[piece.Syllable];
  if (line.Dimmed || syllable.Marked) {
    return {};
  }
  const double sungWidth =
      std::clamp(syllable.Sung * piece.SyllableWidth - piece.Offset, 0.0, piece.Rect.width());
  if (sungWidth <= 0) {
    return {};
  }
  const int left = int(std::floor(piece.Rect.left()));
  const int right = int(std::lround(piece.Rect.left() + sungWidth));
  const int top = int(std::floor(piece.Rect.top())) - 2;
  const int bottom = int(std::ceil(piece.Rect.bottom())) + 2;
  return QRect(QPoint(left, top), QPoint(right - 1, bottom));
}

void KaraokePicture::Paint(QPainter& painter, const QRect& exposed) const {
  if (!shown_) {
    painter.fillRect(exposed, QColor::fromRgba(kBackground));
    return;
  }
  painter.save();
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(exposed, unsungLayer_,
                    QRectF(QPointF(exposed.topLeft()) * ratio_, QSizeF(exposed.size()) * ratio_));
  for (const Piece& piece : pieces_) {
    const QRect sung = SungRect(piece).intersected(exposed);
    if (!sung.isEmpty()) {
      painter.drawImage(sung, sungLayer_,
                        QRectF(QPointF(sung.topLeft()) * ratio_, QSizeF(sung.size()) * ratio_));
    }
  }
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  for (const Piece& piece : pieces_) {
    if (state_.Lines[piece.Line].Syllables[piece.Syllable].Marked &&
        exposed.intersects(piece.Rect.toAlignedRect().adjusted(-2, -2, 2, 2))) {
      PaintMarked(painter, piece);
    }
  }
  painter.restore();
}

// The edit cursor's syllable while stopped: in the cursor's colour, underlined, over the
// background (its unsung drawing cleared first so that no other colour shows at its edges).
void KaraokePicture::PaintMarked(QPainter& painter, const Piece& piece) const {
  const QColor colour = QColor::fromRgba(kMarked);
  painter.fillRect(piece.Rect.adjusted(0, -2, 0, 2), QColor::fromRgba(kBackground));
  painter.setFont(font_);
  painter.setPen(colour);
  painter.drawText(QPointF(piece.Rect.left(), piece.Rect.top() + ascent_), piece.Text);
  const double thickness = std::max(2.0, piece.Rect.height() / 16);
  painter.fillRect(
      QRectF(piece.Rect.left(), piece.Rect.bottom() - thickness, piece.Rect.width(), thickness),
      colour);
}

std::vector<QRectF> KaraokePicture::SyllableRects(std::size_t line, std::size_t syllable) const {
  std::vector<QRectF> rects;
  for (const Piece& piece : pieces_) {
    if (piece.Line == line && piece.Syllable == syllable) {
      rects.push_back(piece.Rect);
    }
  }
  return rects;
}

QRegion KaraokePicture::ChangedRegion(const KaraokePreviewState& before) const {
  QRegion region;
  for (const Piece& piece : pieces_) {
    const PreviewSyllable& now = state_.Lines[piece.Line].Syllables[piece.Syllable];
    const PreviewSyllable& then = before.Lines[piece.Line].Syllables[piece.Syllable];
    if (now.Sung != then.Sung || now.Marked != then.Marked) {
      region += piece.Rect.toAlignedRect().adjusted(-2, -2, 2, 2);
    }
  }
  return region;
}

}  // namespace cantorelle
