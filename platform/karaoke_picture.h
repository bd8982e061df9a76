#pragma once

// The karaoke picture: the lyrics as a karaoke player shows them, in large type scaled to the
// picture on a dark background (or an image). One renderer for every place the words are shown:
// the preview window paints it on screen, the video export into each frame.
//
// A paragraph is laid out once for a picture size: its type size is chosen so that all of its
// lines, the title above them and the next paragraph's first line fit, and it stays while the
// same paragraph shows, stopped or playing, so that the words never change size when the song
// starts or wrap differently as lines come and go.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QRegion>
#include <QSize>
#include <QString>
#include <cstddef>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "kar/karaoke_lines.h"
#include "kar/karaoke_preview_state.h"

class QPainter;

namespace cantorelle {

class KaraokePicture {
 public:
  static constexpr QRgb kBackground = 0xFF10101C;
  static constexpr QRgb kSung = 0xFFFFC814;  // syllables already sung
  // Syllables still to sing; in a duet, a line's own colour (PreviewLine::Colour) instead.
  static constexpr QRgb kUnsung = 0xFFF0F0F0;
  static constexpr QRgb kDimmed = 0xFF646478;  // the next paragraph's first line
  static constexpr QRgb kTitle = 0xFF78C8FF;   // the song title before the first syllable
  static constexpr QRgb kMarked = 0xFFFF6060;  // the edit cursor's syllable while stopped

  KaraokePicture();

  // The song whose paragraphs are shown; forgets the type sizes chosen for the old one.
  void SetSong(KaraokeLines lines, std::string title);
  // An image behind the words, scaled to cover the picture; a null image for the dark
  // background.
  void SetBackground(QImage image);

  // Shows a state at a size in device-independent pixels and a device pixel ratio. The text is
  // laid out and drawn again only when the words or the size changed; true when it was.
  bool Show(const KaraokePreviewState& state, QSize size, qreal ratio = 1.0);
  const KaraokePreviewState& State() const { return state_; }

  // Paints the part of the picture inside exposed (in picture coordinates) with painter.
  void Paint(QPainter& painter, const QRect& exposed) const;

  // Where the pieces of a syllable (line and syllable index into State().Lines) are drawn: more
  // than one rectangle when the line wraps inside it.
  std::vector<QRectF> SyllableRects(std::size_t line, std::size_t syllable) const;
  std::optional<QRectF> TitleRect() const { return titleRect_; }
  // The type size of the words in pixels.
  double PixelSize() const { return pixelSize_; }
  // What must be painted again after the sung parts or the marks changed from before (with the
  // same words).
  QRegion ChangedRegion(const KaraokePreviewState& before) const;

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
  struct Layout {
    std::vector<Piece> Pieces;
    std::optional<QRectF> TitleRect;
    bool Fits = false;
  };

  double SizeForParagraph(std::size_t paragraph);
  void SetFonts(double pixelSize);
  Layout LayOut(const std::vector<PreviewLine>& lines, const QString& title) const;
  void RenderLayers();
  void DrawPieces(QPainter& painter, bool sung) const;
  void PaintMarked(QPainter& painter, const Piece& piece) const;
  QRect SungRect(const Piece& piece) const;

  KaraokeLines lines_;
  std::string title_;
  QImage background_;
  // The type size chosen for each paragraph at the size it was chosen for.
  std::map<std::pair<std::size_t, std::pair<int, int>>, double> sizes_;

  KaraokePreviewState state_;
  bool shown_ = false;
  QSize size_;
  qreal ratio_ = 1.0;
  double pixelSize_ = 0;
  QFont font_;
  QFont titleFont_;
  double ascent_ = 0;
  double titleAscent_ = 0;
  std::vector<Piece> pieces_;
  std::optional<QRectF> titleRect_;
  QString titleText_;
  // The laid-out text drawn twice, once as it shows unsung (with the title and the dimmed
  // line) and once all sung: a picture copies from the two, so large type, which Qt draws glyph
  // by glyph as outlines, is drawn only when the words or the size change.
  QImage unsungLayer_;
  QImage sungLayer_;
};

// The picture's type: the words in bold, the title in the regular weight (the disc draws its
// pages in it too).
QFont KaraokeFont(bool title);

// The state the picture shows at a time of the song, for a render (a video frame): playing at
// the position of that time by the tempo map.
KaraokePreviewState PlayingStateAt(const KaraokeLines& lines, const TempoMap& tempo,
                                   const std::string& title, double seconds);

}  // namespace cantorelle
