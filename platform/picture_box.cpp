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

constexpr double kTwipsPerPixel = 15;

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

}  // namespace

PictureBox::PictureBox(QWidget* parent) : PictureBox(ScreenRatio(parent), parent) {}

PictureBox::PictureBox(double devicePixelRatio, QWidget* parent)
    : QWidget(parent), surface_(devicePixelRatio) {
  setObjectName(QStringLiteral("Picture1"));
  setFixedSize(static_cast<int>(std::lround(kPictureWidth / kTwipsPerPixel)),
               static_cast<int>(std::lround(kPictureHeight / kTwipsPerPixel)));
  // The image covers the whole widget: nothing behind it needs painting.
  setAttribute(Qt::WA_OpaquePaintEvent);
  QPalette background = palette();
  background.setColor(QPalette::Window, Qt::white);
  setPalette(background);
  setAutoFillBackground(false);
}

PictureBox::~PictureBox() = default;

void PictureBox::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QImage& image = surface_.Image();
  const QRectF source(event->rect().topLeft() * surface_.DevicePixelRatio(),
                      event->rect().size() * surface_.DevicePixelRatio());
  painter.drawImage(QRectF(event->rect()), image, source);
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
  const int button = MouseButtonCode(event->button());
  if (button != 0) {
    emit mousePressed(button, event->position().x() * kTwipsPerPixel,
                      event->position().y() * kTwipsPerPixel);
  }
  event->accept();
}

}  // namespace cantorelle
