// Helpers of the screenshot tests, which look at a window as the X server
// drew it.
#pragma once

#include <QImage>
#include <QRect>
#include <QSet>
#include <QWidget>

namespace ui::test {

// How many different colours a part of the picture has: drawn parts have
// many, an empty area one.
inline int Colours(const QImage& image, const QRect& area) {
  QSet<QRgb> colours;
  const QRect inside = area.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x)
      colours.insert(image.pixel(x, y));
  }
  return static_cast<int>(colours.size());
}

// Where a widget lies in the picture of the window that holds it.
inline QRect InFrame(const QWidget* widget, const QWidget* frame) {
  return QRect(widget->mapTo(frame, QPoint(0, 0)), widget->size());
}

}  // namespace ui::test
