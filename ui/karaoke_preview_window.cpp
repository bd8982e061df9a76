/*
 * Draws the lyrics in large type and moves the sung colour along with little repainting. Refresh
 * builds a new state from the source and compares it with state_: other words invalidate the
 * layout, while mere progress asks for a repaint of the changed pieces. The layout is made on
 * demand by EnsureLayout; Relayout has LayOut try type sizes, then RenderLayers draws the text
 * into an unsung and a sung image. paintEvent copies from both and draws marked syllables on top.
 * The entries of pieces_ index into state_.Lines, so they hold only while the words stay the same.
 */
#include "ui/karaoke_preview_window.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace cantorelle {
namespace {

// The type is an eighth of the window's height, smaller when the lines do not fit otherwise.
constexpr double kLinesPerHeight = 8.0;
// A row's height as a multiple of the font's height.
constexpr double kLineSpacing = 1.3;
// The margin on each side as a share of the width: a window 960 wide keeps 48 at each side and 864
// for the text.
constexpr double kMarginShare = 0.05;

// The same words in the same places: only the sung parts and the marks may differ.
bool SameText(const KaraokePreviewState& a, const KaraokePreviewState& b) {
  // Equal counts at each level are what let ChangedRegion use one piece's indices in both states.
  // Dimmed counts as text here because its colour is drawn into the unsung layer, which progress
  // alone does not redraw.
  if (a.Title != b.Title || a.Lines.size() != b.Lines.size()) {
    return false;
  }
  for (std::size_t l = 0; l < a.Lines.size(); ++l) {
    const PreviewLine& x = a.Lines[l];
    const PreviewLine& y = b.Lines[l];
    if (x.Dimmed != y.Dimmed || x.Syllables.size() != y.Syllables.size()) {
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

// A word can span syllables and a syllable can span words: "Hel", "lo wor", "ld" gives the words
// "Hel" + "lo " and "wor" + "ld". The space stays with the word it ends.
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
  // Text ending in a space, or no text at all, leaves an empty word open. It is removed because
  // LayOut reads the last piece of each word.
  if (words.back().empty()) {
    words.pop_back();
  }
  return words;
}

}  // namespace

// Only a reference to the source is kept, so the source must outlive the window.
KaraokePreviewWindow::KaraokePreviewWindow(const KaraokePreviewSource& source, QWidget* parent)
    : QWidget(parent, Qt::Window), source_(source) {
  setWindowTitle(tr("Karaoke Preview"));
  // paintEvent covers the whole exposed area from the unsung layer, so Qt need not clear the
  // background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(320, 180);
  resize(960, 540);
  font_.setFamilies({QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans")});
  font_.setStyleHint(QFont::SansSerif);
  font_.setBold(true);
  titleFont_ = font_;
  titleFont_.setBold(false);
  Refresh();
}

void KaraokePreviewWindow::Refresh() {
  const uint64_t revision = source_.Revision();
  // revision_ starts out empty and differs from any number, so the first call, made by the
  // constructor, loads the lines.
  if (revision_ != revision) {
    revision_ = revision;
    lines_ = MakeKaraokeLines(source_.LyricTexts());
    title_ = source_.Title();
  }
  KaraokePreviewState state = MakePreviewState(lines_, source_.Tempo(), title_, source_.Position());
  if (state == state_) {
    return;
  }
  if (!SameText(state, state_)) {
    state_ = std::move(state);
    layoutValid_ = false;
    update();
    return;
  }
  KaraokePreviewState before = std::move(state_);
  state_ = std::move(state);
  // The old pieces locate the change only if they were laid out for the present size; otherwise
  // everything is repainted, and the paint lays out anew.
  if (layoutValid_ && layoutSize_ == size()) {
    update(ChangedRegion(before));
  } else {
    update();
  }
}

// Both states must have passed SameText, since each piece's indices are used in both without a
// check.
QRegion KaraokePreviewWindow::ChangedRegion(const KaraokePreviewState& before) const {
  QRegion region;
  for (const Piece& piece : pieces_) {
    const PreviewSyllable& now = state_.Lines[piece.Line].Syllables[piece.Syllable];
    const PreviewSyllable& then = before.Lines[piece.Line].Syllables[piece.Syllable];
    if (now.Sung != then.Sung || now.Marked != then.Marked) {
      // The two extra pixels take in what SungRect and PaintMarked cover above and below the box.
      region += piece.Rect.toAlignedRect().adjusted(-2, -2, 2, 2);
    }
  }
  return region;
}

std::vector<QRectF> KaraokePreviewWindow::SyllableRects(std::size_t line, std::size_t syllable) {
  EnsureLayout();
  std::vector<QRectF> rects;
  for (const Piece& piece : pieces_) {
    if (piece.Line == line && piece.Syllable == syllable) {
      rects.push_back(piece.Rect);
    }
  }
  return rects;
}

std::optional<QRectF> KaraokePreviewWindow::TitleRect() {
  EnsureLayout();
  return titleRect_;
}

void KaraokePreviewWindow::EnsureLayout() {
  if (!layoutValid_ || layoutSize_ != size()) {
    Relayout();
  }
}

void KaraokePreviewWindow::Relayout() {
  double pixelSize = std::max(12.0, height() / kLinesPerHeight);
  // Each failed try shrinks the type to 0.8 of its size: a height of 540 starts at 67.5, then 54,
  // then 43.2. LayOut stores its result even when it returns false, so after eight failures the
  // last layout tried is the one used.
  for (int attempt = 0; attempt < 8 && !LayOut(pixelSize); ++attempt) {
    pixelSize = std::max(8.0, pixelSize * 0.8);
  }
  layoutValid_ = true;
  layoutSize_ = size();
  RenderLayers();
}

// Lays the state out at a type size: lines wrapped at spaces to the window's width, every row
// centred, the rows (and the title above them) centred in the window. False when the rows do
// not fit in the window's height, or a word alone is wider than the window.
bool KaraokePreviewWindow::LayOut(double pixelSize) {
  // setPixelSize takes whole pixels and needs a value above zero.
  font_.setPixelSize(std::max(1, int(std::lround(pixelSize))));
  titleFont_.setPixelSize(std::max(1, int(std::lround(pixelSize * 0.8))));
  const QFontMetricsF metrics(font_);
  const QFontMetricsF titleMetrics(titleFont_);
  ascent_ = metrics.ascent();
  titleAscent_ = titleMetrics.ascent();
  const double margin = width() * kMarginShare;
  const double room = std::max(1.0, width() - 2 * margin);
  const double rowHeight = metrics.height() * kLineSpacing;

  // Rows of pieces, x relative to the row's start; centred afterwards.
  struct Row {
    std::vector<Piece> Pieces;
    double Width = 0;  // without a trailing space
  };
  std::vector<Row> rows;
  for (std::size_t l = 0; l < state_.Lines.size(); ++l) {
    const PreviewLine& line = state_.Lines[l];
    std::vector<double> syllableWidths(line.Syllables.size(), 0.0);
    for (std::size_t s = 0; s < line.Syllables.size(); ++s) {
      syllableWidths[s] = metrics.horizontalAdvance(QString::fromStdString(line.Syllables[s].Text));
    }
    // Sums the widths already placed for each syllable, so that a part knows where it starts
    // within its syllable, even on another row.
    std::vector<double> offsets(line.Syllables.size(), 0.0);
    // Each line opens a row even if it has no words, so an empty line keeps its height.
    rows.emplace_back();
    double x = 0;
    for (const Word& word : WordsOf(line)) {
      double wordWidth = 0;
      double inkWidth = 0;
      for (const WordPiece& part : word) {
        wordWidth += metrics.horizontalAdvance(part.Text);
      }
      // The space that ends a word may hang past the edge. With 145 of room and x at 100, a word
      // 50 wide with a space of 10 still fits, as 100 + 40 is 140.
      inkWidth = wordWidth - (word.back().Text.endsWith(QLatin1Char(' '))
                                  ? metrics.horizontalAdvance(QLatin1Char(' '))
                                  : 0.0);
      // The test for x > 0 keeps a word wider than the room from leaving an empty row before it;
      // its own row then fails the width check at the end.
      if (x > 0 && x + inkWidth > room) {
        rows.emplace_back();
        x = 0;
      }
      for (const WordPiece& part : word) {
        const double w = metrics.horizontalAdvance(part.Text);
        Piece piece{l,
                    part.Syllable,
                    part.Text,
                    QRectF(x, 0, w, metrics.height()),
                    offsets[part.Syllable],
                    syllableWidths[part.Syllable]};
        offsets[part.Syllable] += w;
        rows.back().Pieces.push_back(std::move(piece));
        x += w;
      }
      rows.back().Width = x - (inkWidth < wordWidth ? wordWidth - inkWidth : 0.0);
    }
  }

  titleText_ = QString::fromStdString(state_.Title);
  const double titleHeight = titleText_.isEmpty() ? 0.0 : titleMetrics.height() * kLineSpacing;
  const double total = titleHeight + rowHeight * double(rows.size());
  // Rows taller than the window start at its top edge instead of above it.
  double y = std::max(0.0, (height() - total) / 2);
  titleRect_.reset();
  if (!titleText_.isEmpty()) {
    const double w = titleMetrics.horizontalAdvance(titleText_);
    titleRect_ = QRectF((width() - w) / 2, y, w, titleMetrics.height());
    y += titleHeight;
  }
  pieces_.clear();
  for (Row& row : rows) {
    // A row wider than the room starts at the margin and runs over on the right only.
    const double left = std::max(margin, (width() - row.Width) / 2);
    for (Piece& piece : row.Pieces) {
      piece.Rect.translate(left, y);
      pieces_.push_back(std::move(piece));
    }
    y += rowHeight;
  }
  const bool rowsFit =
      std::all_of(rows.begin(), rows.end(), [&](const Row& row) { return row.Width <= room; });
  // The smallest size is accepted whether or not the text fits, which ends the search in Relayout.
  return (total <= height() && rowsFit) || pixelSize <= 8.0;
}

void KaraokePreviewWindow::RenderLayers() {
  const qreal ratio = devicePixelRatio();
  // The layers are sized in device pixels: 960 by 540 at a ratio of 1.5 makes 1440 by 810. The
  // minimum of one pixel keeps the image valid to paint on.
  const QSize pixels = (QSizeF(size()) * ratio).toSize().expandedTo(QSize(1, 1));
  for (QImage* layer : {&unsungLayer_, &sungLayer_}) {
    if (layer->size() != pixels) {
      *layer = QImage(pixels, QImage::Format_RGB32);
    }
    // Set before the painter is created, so that drawing uses the same logical coordinates as the
    // pieces.
    layer->setDevicePixelRatio(ratio);
    layer->fill(QColor::fromRgba(kBackground));
    QPainter painter(layer);
    painter.setRenderHint(QPainter::TextAntialiasing);
    DrawPieces(painter, layer == &sungLayer_);
  }
}

void KaraokePreviewWindow::DrawPieces(QPainter& painter, bool sung) const {
  // The sung layer leaves out the title and the dimmed lines, because paintEvent copies only the
  // rectangles from SungRect, and these never cover either.
  if (!sung && titleRect_) {
    painter.setFont(titleFont_);
    painter.setPen(QColor::fromRgba(kTitle));
    painter.drawText(QPointF(titleRect_->left(), titleRect_->top() + titleAscent_), titleText_);
  }
  painter.setFont(font_);
  for (const Piece& piece : pieces_) {
    const bool dimmed = state_.Lines[piece.Line].Dimmed;
    if (sung && dimmed) {
      continue;
    }
    painter.setPen(QColor::fromRgba(sung ? kSung : dimmed ? kDimmed : kUnsung));
    // drawText with a point places the baseline there, hence the ascent added to the top of the
    // box.
    painter.drawText(QPointF(piece.Rect.left(), piece.Rect.top() + ascent_), piece.Text);
  }
}

// The part of a piece shown sung: from its left edge to its sung width, in whole pixels, with
// room above and below for the glyphs that reach past the line's box.
QRect KaraokePreviewWindow::SungRect(const Piece& piece) const {
  const PreviewLine& line = state_.Lines[piece.Line];
  const PreviewSyllable& syllable = line.Syllables[piece.Syllable];
  // Marked syllables are left to PaintMarked.
  if (line.Dimmed || syllable.Marked) {
    return {};
  }
  // Sung is a share of the whole syllable, so the piece's offset is taken off. For a syllable 100
  // wide cut into 60 and 40, a share of 0.75 fills the first piece and 15 of the second.
  const double sungWidth =
      std::clamp(syllable.Sung * piece.SyllableWidth - piece.Offset, 0.0, piece.Rect.width());
  if (sungWidth <= 0) {
    return {};
  }
  const int left = int(std::floor(piece.Rect.left()));
  const int right = int(std::lround(piece.Rect.left() + sungWidth));
  const int top = int(std::floor(piece.Rect.top())) - 2;
  const int bottom = int(std::ceil(piece.Rect.bottom())) + 2;
  // QRect counts its corner points as inside, hence the minus one: left 100 and right 115 cover 15
  // pixels. Equal edges make an empty rectangle, which paintEvent skips.
  return QRect(QPoint(left, top), QPoint(right - 1, bottom));
}

void KaraokePreviewWindow::paintEvent(QPaintEvent* event) {
  EnsureLayout();
  if (unsungLayer_.isNull()) {
    RenderLayers();
  }
  QPainter painter(this);
  // The layers are opaque, so their pixels replace what is there without blending.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  const QRect exposed = event->rect();
  // The target is in logical coordinates but the source rectangle is in the image's own pixels, so
  // it is scaled by the ratio.
  painter.drawImage(
      exposed, unsungLayer_,
      QRectF(exposed.topLeft() * devicePixelRatio(), exposed.size() * devicePixelRatio()));
  for (const Piece& piece : pieces_) {
    const QRect sung = SungRect(piece).intersected(exposed);
    if (!sung.isEmpty()) {
      painter.drawImage(
          sung, sungLayer_,
          QRectF(sung.topLeft() * devicePixelRatio(), sung.size() * devicePixelRatio()));
    }
  }
  // Text drawn directly needs blending again for its smoothed edges. Marked pieces come last
  // because neither layer holds their colour.
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  for (const Piece& piece : pieces_) {
    if (state_.Lines[piece.Line].Syllables[piece.Syllable].Marked &&
        exposed.intersects(piece.Rect.toAlignedRect().adjusted(-2, -2, 2, 2))) {
      PaintMarked(painter, piece);
    }
  }
}

// The edit cursor's syllable while stopped: in the cursor's colour, underlined, over the
// background (its unsung drawing cleared first so that no other colour shows at its edges).
void KaraokePreviewWindow::PaintMarked(QPainter& painter, const Piece& piece) const {
  const QColor colour = QColor::fromRgba(kMarked);
  painter.fillRect(piece.Rect.adjusted(0, -2, 0, 2), QColor::fromRgba(kBackground));
  painter.setFont(font_);
  painter.setPen(colour);
  painter.drawText(QPointF(piece.Rect.left(), piece.Rect.top() + ascent_), piece.Text);
  // The underline is a sixteenth of the box's height but at least 2: a box 80 high gets 5.
  const double thickness = std::max(2.0, piece.Rect.height() / 16);
  painter.fillRect(
      QRectF(piece.Rect.left(), piece.Rect.bottom() - thickness, piece.Rect.width(), thickness),
      colour);
}

void KaraokePreviewWindow::resizeEvent(QResizeEvent* event) {
  // Only marks the layout as stale; the next paint or rectangle query makes the new one, so
  // several resizes in a row cost one layout.
  layoutValid_ = false;
  QWidget::resizeEvent(event);
}

void KaraokePreviewWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F11) {
    // Flipping just this bit keeps the others, so a maximized window is maximized again after full
    // screen.
    setWindowState(windowState() ^ Qt::WindowFullScreen);
    return;
  }
  // Outside full screen, Escape goes on to the base class like other keys.
  if (event->key() == Qt::Key_Escape && isFullScreen()) {
    setWindowState(windowState() & ~Qt::WindowFullScreen);
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace cantorelle
