#pragma once

// The karaoke preview: a window of its own that shows the lyrics as a karaoke player does, in
// large type scaled to the window on a dark background. The editor drives it through a
// KaraokePreviewSource and calls Refresh() whenever the song's position or its lyrics may have
// changed; the window rebuilds its lines only when the source's revision changes and repaints
// only what changed. The picture itself is the karaoke picture that the video export renders
// too. The window keeps only F11 (full screen) and Escape (leave full screen) for itself: every
// other key reaches the main window's commands, so that Tap Sync, play and undo work with the
// preview in front.

#include <QRectF>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

#include "kar/karaoke_lines.h"
#include "kar/karaoke_preview_source.h"
#include "kar/karaoke_preview_state.h"
#include "platform/karaoke_picture.h"

namespace cantorelle {

class KaraokePreviewWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr QRgb kBackground = KaraokePicture::kBackground;
  static constexpr QRgb kSung = KaraokePicture::kSung;
  static constexpr QRgb kUnsung = KaraokePicture::kUnsung;
  static constexpr QRgb kDimmed = KaraokePicture::kDimmed;
  static constexpr QRgb kTitle = KaraokePicture::kTitle;
  static constexpr QRgb kMarked = KaraokePicture::kMarked;

  explicit KaraokePreviewWindow(const KaraokePreviewSource& source, QWidget* parent = nullptr);

  // Reads the source again.
  void Refresh();

  const KaraokePreviewState& State() const { return state_; }
  // Where the pieces of a syllable (line and syllable index into State().Lines) are drawn:
  // more than one rectangle when the line wraps inside it. Laid out for the current size.
  std::vector<QRectF> SyllableRects(std::size_t line, std::size_t syllable);
  std::optional<QRectF> TitleRect();
  // The type size of the words in pixels, as laid out for the current size.
  double TextPixelSize();
  // The window whose commands receive the keys the preview does not use.
  void SetKeyTarget(QWidget* window);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // Lays the state out for the window's size and ratio (when they or the words changed): true
  // when it was laid out again.
  bool EnsureLayout();
  // A key the preview does not use itself goes to the main window's actions.
  bool PassOn(QKeyEvent* event);

  const KaraokePreviewSource& source_;
  std::optional<uint64_t> revision_;
  KaraokeLines lines_;
  std::string title_;
  KaraokePreviewState state_;
  KaraokePicture picture_;
  QWidget* keyTarget_ = nullptr;
};

}  // namespace cantorelle
