#pragma once

// The karaoke preview: a window of its own that shows the lyrics as a karaoke player does, in
// large type scaled to the window on a dark background. The editor drives it through a
// KaraokePreviewSource and calls Refresh() whenever the song's position or its lyrics may have
// changed; the window rebuilds its lines only when the source's revision changes and repaints
// only what changed.

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

#include "kar/karaoke_lines.h"
#include "kar/karaoke_preview_source.h"
#include "kar/karaoke_preview_state.h"

namespace cantorelle {

class KaraokePreviewWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr QRgb kBackground = 0xFF10101C;
  static constexpr QRgb kSung = 0xFFFFC814;    // syllables already sung
  static constexpr QRgb kUnsung = 0xFFF0F0F0;  // syllables still to sing
  static constexpr QRgb kDimmed = 0xFF646478;  // the next paragraph's first line
  static constexpr QRgb kTitle = 0xFF78C8FF;   // the song title before the first syllable
  static constexpr QRgb kMarked = 0xFFFF6060;  // the edit cursor's syllable while stopped

  explicit KaraokePreviewWindow(const KaraokePreviewSource& source, QWidget* parent = nullptr);

  // Reads the source again.
  void Refresh();

  const KaraokePreviewState& State() const { return state_; }
  // Where the pieces of a syllable (line and syllable index into State().Lines) are drawn:
  // more than one rectangle when the line wraps inside it. Laid out for the current size.
  std::vector<QRectF> SyllableRects(std::size_t line, std::size_t syllable);
  std::optional<QRectF> TitleRect();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // One run of text drawn at one place: a syllable, or the part of one between two spaces
  // where a line wraps.
  struct Piece {
    std::size_t Line = 0;
    std::size_t Syllable = 0;
    QString Text;
    QRectF Rect;        // its box; the text's baseline lies at Rect.top() + ascent
    double Offset = 0;  // where it starts within its syllable
    double SyllableWidth = 0;
  };

  void Relayout();
  void EnsureLayout();
  bool LayOut(double pixelSize);
  void RenderLayers();
  void DrawPieces(class QPainter& painter, bool sung) const;
  void PaintMarked(class QPainter& painter, const Piece& piece) const;
  QRect SungRect(const Piece& piece) const;
  QRegion ChangedRegion(const KaraokePreviewState& before) const;

  const KaraokePreviewSource& source_;
  std::optional<uint64_t> revision_;
  KaraokeLines lines_;
  std::string title_;
  KaraokePreviewState state_;

  bool layoutValid_ = false;
  QSize layoutSize_;
  QFont font_;
  QFont titleFont_;
  double ascent_ = 0;
  double titleAscent_ = 0;
  std::vector<Piece> pieces_;
  std::optional<QRectF> titleRect_;
  QString titleText_;
  // The laid-out text drawn twice, once as it shows unsung (with the title and the dimmed
  // line) and once all sung: a paint copies from the two, so large type, which Qt draws glyph
  // by glyph as outlines, is drawn only when the words or the size change.
  QImage unsungLayer_;
  QImage sungLayer_;
};

}  // namespace cantorelle
