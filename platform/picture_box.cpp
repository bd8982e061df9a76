#include "platform/picture_box.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <cmath>

#include "score/score_layout.h"

namespace cantorelle {
namespace {

constexpr double kTwipsPerPixelF = kTwipsPerPixel;

double ScreenRatio(const QWidget* parent) {
  if (parent != nullptr) {
    return parent->devicePixelRatioF();
  }
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->devicePixelRatio() : 1.0;
}

int MouseButtonCode(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return 1;
    case Qt::RightButton:
      return 2;
    case Qt::MiddleButton:
      return 4;
    default:
      return 0;
  }
}

// The widget's size in logical pixels at a zoom: twips / 15 x zoom, cut to whole pixels as the
// window places its controls.
QSize ZoomedSize(double zoom, int32_t headroom = 0, int32_t footroom = 0) {
  return QSize(static_cast<int>(std::floor(kPictureWidth / kTwipsPerPixelF * zoom + 1e-9)),
               static_cast<int>(std::floor(
                   (kPictureHeight + headroom + footroom) / kTwipsPerPixelF * zoom + 1e-9)));
}

}  // namespace

PictureBox::PictureBox(QWidget* parent) : PictureBox(ScreenRatio(parent), parent) {}

PictureBox::PictureBox(double devicePixelRatio, QWidget* parent)
    : QWidget(parent),
      screenRatio_(devicePixelRatio > 0 ? devicePixelRatio : 1.0),
      surface_(screenRatio_) {
  setObjectName(QStringLiteral("Picture1"));
  setFixedSize(ZoomedSize(1.0));
  // The image covers the whole widget: nothing behind it needs painting.
  setAttribute(Qt::WA_OpaquePaintEvent);
  QPalette background = palette();
  background.setColor(QPalette::Window, Qt::white);
  setPalette(background);
  setAutoFillBackground(false);
}

PictureBox::~PictureBox() = default;

void PictureBox::SetZoom(double zoom) {
  zoom_ = zoom > 0 ? zoom : 1.0;
  surface_.SetDevicePixelRatio(screenRatio_ * zoom_);
  ApplySize();
}

void PictureBox::SetExtraPixels(QSize extra) {
  extra_ = extra.expandedTo(QSize(0, 0));
  ApplySize();
}

// The smallest picture keeps its twips exactly at every zoom; extra pixels add their twips at
// the zoom, cut to whole twips.
void PictureBox::ApplySize() {
  setFixedSize(ZoomedSize(zoom_, headroom_, footroom_) + extra_);
  const auto twips = [this](int pixels) {
    return static_cast<int32_t>(std::floor(pixels * kTwipsPerPixelF / zoom_ + 1e-9));
  };
  surface_.SetSizeInTwips(kPictureWidth + twips(extra_.width()),
                          kPictureHeight + footroom_ + twips(extra_.height()));
  update();
}

void PictureBox::SetHeadroom(int32_t twips) {
  headroom_ = std::max(twips, 0);
  surface_.SetHeadroom(headroom_);
  ApplySize();
}

void PictureBox::SetFootroom(int32_t twips) {
  footroom_ = std::max(twips, 0);
  ApplySize();
}

// The image has the screen's ratio times the zoom in pixels per twips / 15, the widget the
// screen's ratio per logical pixel: one image pixel to one pixel of the screen.
void PictureBox::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QImage& image = surface_.Image();
  const QRectF source(event->rect().topLeft() * screenRatio_, event->rect().size() * screenRatio_);
  painter.drawImage(QRectF(event->rect()), image, source);
  // The cursor band lies under the ink: multiplied over the picture, white turns light red and
  // black stays black.
  const QRectF band = surface_.CursorBand();
  if (!band.isEmpty()) {
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    painter.fillRect(QRectF(band.topLeft() * zoom_, band.size() * zoom_) & QRectF(event->rect()),
                     QColor::fromRgb(ImageSurface::CursorBandColour()));
  }
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
  const int button = MouseButtonCode(event->button());
  if (button != 0) {
    emit mousePressed(button, event->position().x() * kTwipsPerPixelF / zoom_,
                      event->position().y() * kTwipsPerPixelF / zoom_);
  }
  event->accept();
}

}  // namespace cantorelle
