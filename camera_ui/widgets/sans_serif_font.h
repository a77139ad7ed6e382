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

// The exposure time control and its fields.
inline constexpr int kTimeFontPixels = 12;

}  // namespace camera_ui
