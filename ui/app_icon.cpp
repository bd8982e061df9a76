#include "ui/app_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace cantorelle {
namespace {

QPixmap DrawIcon(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / 64.0, size / 64.0);

  // The page.
  painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 2));
  painter.setBrush(Qt::white);
  painter.drawRoundedRect(QRectF(3, 3, 58, 58), 8, 8);

  // The edit cursor's column, light red as on the score.
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xff, 0x00, 0x00, 0x50));
  painter.drawRect(QRectF(30, 8, 16, 44));

  // Five staff lines.
  painter.setPen(QPen(Qt::black, 1.6));
  for (int i = 0; i < 5; ++i) {
    const double y = 14 + i * 6;
    painter.drawLine(QPointF(8, y), QPointF(56, y));
  }

  // A note: its head on the third space, the stem and one flag.
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xc0, 0x00, 0x00));
  painter.save();
  painter.translate(36, 32);
  painter.rotate(-20);
  painter.drawEllipse(QRectF(-5.5, -4, 11, 8));
  painter.restore();
  painter.setPen(QPen(QColor(0xc0, 0x00, 0x00), 2.2));
  painter.drawLine(QPointF(40.8, 30.5), QPointF(40.8, 10));
  QPainterPath flag(QPointF(40.8, 10));
  flag.cubicTo(QPointF(44, 15), QPointF(50, 16), QPointF(47, 24));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(flag);

  // The lyric row.
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x20, 0x40, 0xa0));
  painter.drawRoundedRect(QRectF(12, 46, 14, 5), 2, 2);
  painter.drawRoundedRect(QRectF(31, 46, 12, 5), 2, 2);
  return pixmap;
}

}  // namespace

QIcon AppIcon() {
  QIcon icon;
  for (int size : {16, 32, 48, 64})
    icon.addPixmap(DrawIcon(size));
  return icon;
}

}  // namespace cantorelle
