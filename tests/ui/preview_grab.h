#pragma once

// What the karaoke preview window's tests read of the window on the offscreen platform: its
// picture as grabbed, and the pixels of a colour in a part of it.

#include <QImage>
#include <QRectF>
#include <QtGlobal>
#include <vector>

#include "ui/karaoke_preview_window.h"

namespace cantorelle {

// Pixels of exactly one colour inside a rectangle of the image.
inline int Count(const QImage& image, const QRectF& area, QRgb colour) {
  const QRect r = area.toAlignedRect().intersected(image.rect());
  int count = 0;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = r.left(); x <= r.right(); ++x) {
      count += (row[x] | 0xFF000000u) == colour ? 1 : 0;
    }
  }
  return count;
}

inline QImage Grab(KaraokePreviewWindow& window) {
  return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The one rectangle of a syllable; an empty one, with a warning, when there are none or more.
inline QRectF Only(const std::vector<QRectF>& rects) {
  if (rects.size() != 1) {
    qWarning("expected one rectangle, got %d", int(rects.size()));
    return {};
  }
  return rects.front();
}

}  // namespace cantorelle
