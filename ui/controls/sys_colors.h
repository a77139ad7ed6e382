// The system colours the controls draw with, taken from a widget's palette,
// and the small frame-drawing helpers they share.
#pragma once

#include <QColor>
#include <QRect>

#include "platform/wintypes.h"

class QPainter;
class QPalette;

namespace ui {

// Indexes of the system colours the controls use.
enum SysColorIndex : int {
  COLOR_ACTIVECAPTION = 2,
  COLOR_WINDOWFRAME = 6,
  COLOR_WINDOWTEXT = 8,
  COLOR_CAPTIONTEXT = 9,
  COLOR_APPWORKSPACE = 12,
  COLOR_BTNFACE = 15,
  COLOR_BTNSHADOW = 16,
  COLOR_GRAYTEXT = 17,
  COLOR_BTNTEXT = 18,
  COLOR_BTNHIGHLIGHT = 20,
  COLOR_3DDKSHADOW = 21,
  COLOR_3DLIGHT = 22,
  COLOR_INFOBK = 24,
  COLOR_GRADIENTACTIVECAPTION = 27,
};

// The palette's colour for a system colour index (active colour group).
QColor SysColor(const QPalette& palette, int index);

QColor ToQColor(COLORREF c);
COLORREF ToColorRef(const QColor& c);

// A thin frame: top and left edges in one colour, right and bottom in the
// other (the right and bottom edges own the corners they share).
void Draw3dRect(QPainter& p, const QRect& r, const QColor& top_left, const QColor& bottom_right);

enum class Edge { kRaised, kSunken };
// A two-pixel 3-D edge around r, in the palette's colours.
void DrawEdge(QPainter& p, const QRect& r, Edge edge, const QPalette& palette);

// A dotted focus rectangle along the inside of r.
void DrawFocusRect(QPainter& p, const QRect& r, const QColor& color);

}  // namespace ui
