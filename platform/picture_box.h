#pragma once

#include <QWidget>

#include "platform/image_surface.h"

namespace cantorelle {

// The score picture Picture1: a widget of 7575 x 4215 twips (505 x 281 pixels at 96 dpi) or
// larger, as the window gives it room, that shows the persistent image of its surface and reports
// mouse presses in twips. The image keeps what was drawn until the program draws over it; call
// update() after drawing to show it.
//
// A zoom makes the widget larger as a screen of a higher pixel ratio would: the picture keeps its
// twips, the widget is zoom times as many logical pixels, and the image is drawn at the screen's
// ratio times the zoom, so that it shows pixel for pixel, never stretched.
class PictureBox : public QWidget {
  Q_OBJECT

 public:
  // The image's pixel ratio is the screen's (of the parent, or the primary screen).
  explicit PictureBox(QWidget* parent = nullptr);
  // The same with a given device pixel ratio.
  PictureBox(double devicePixelRatio, QWidget* parent);
  ~PictureBox() override;

  ImageSurface& Surface() { return surface_; }
  const ImageSurface& Surface() const { return surface_; }

  // 1 for 100 %. The image is made again, blank: the caller draws the page again.
  void SetZoom(double zoom);
  double Zoom() const { return zoom_; }
  // Twips of room above the classic picture for the song's highest notes: the widget grows by
  // them upwards (its classic part lies below them) and presses keep their twips from the
  // classic top. The image is made again, blank.
  void SetHeadroom(int32_t twips);
  int32_t Headroom() const { return surface_.Headroom(); }
  // Twips of room below the classic picture for the song's lowest notes and the lyric row under
  // them: the widget and its image grow downwards by them. The image is made again, blank.
  void SetFootroom(int32_t twips);
  int32_t Footroom() const { return footroom_; }
  // Pixels beyond the picture's smallest size at the zoom, which the window's extra room gives:
  // the picture grows by that many logical pixels, its twips by as many at the zoom. A change
  // makes the image again, blank: the caller draws the page again.
  void SetExtraPixels(QSize extra);
  QSize ExtraPixels() const { return extra_; }

 signals:
  // button: 1 left, 2 right, 4 middle; the press point in twips from the top-left corner.
  void mousePressed(int button, double xTwips, double yTwips);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  double screenRatio_;
  void ApplySize();

  double zoom_ = 1.0;
  QSize extra_{0, 0};
  int32_t headroom_ = 0;  // twips above the classic picture
  int32_t footroom_ = 0;  // twips below it
  ImageSurface surface_;
};

}  // namespace cantorelle
