// The font of the exposure controls' texts: the desktop's own sans-serif font
// at a size in pixels, where the controls were laid out for a bitmap font of
// that height.
#pragma once

#include <QFont>
#include <QGuiApplication>

namespace camera_ui {

inline QFont SansSerifFont(int pixel_size) {
  QFont font = QGuiApplication::font();
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixel_size);
  return font;
}

}  // namespace camera_ui
