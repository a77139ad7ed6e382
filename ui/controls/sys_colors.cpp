/*
 * Maps Windows-style colour indexes and COLORREF values to Qt colours, and paints the frames,
 * edges and focus dots of the controls. SysColor is the one place where an index meets a palette
 * role. DrawEdge fetches its four colours there and lays two Draw3dRect frames one inside the
 * other. Nothing is kept between calls, so a changed palette shows at the next paint.
 */
#include "ui/controls/sys_colors.h"

#include <QPainter>
#include <QPalette>

namespace ui {

QColor SysColor(const QPalette& palette, int index) {
  switch (index) {
    case COLOR_ACTIVECAPTION:
      return palette.color(QPalette::Active, QPalette::Highlight);
    case COLOR_GRADIENTACTIVECAPTION: {
      // The palette has no second caption colour: the caption colour half
      // way towards the base colour stands in for it.
      const QColor a = palette.color(QPalette::Active, QPalette::Highlight);
      const QColor b = palette.color(QPalette::Active, QPalette::Base);
      // Each channel is averaged in whole numbers, so 0 and 255 give 127.
      return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2,
                    (a.blue() + b.blue()) / 2);
    }
    case COLOR_WINDOWFRAME:
      return palette.color(QPalette::Active, QPalette::Shadow);
    case COLOR_WINDOWTEXT:
      return palette.color(QPalette::Active, QPalette::WindowText);
    case COLOR_CAPTIONTEXT:
      return palette.color(QPalette::Active, QPalette::HighlightedText);
    case COLOR_APPWORKSPACE:
      // The ground behind documents: a grey between the button face and its
      // shadow.
      return palette.color(QPalette::Active, QPalette::Mid);
    case COLOR_BTNFACE:
      return palette.color(QPalette::Active, QPalette::Button);
    case COLOR_BTNSHADOW:
      return palette.color(QPalette::Active, QPalette::Dark);
    case COLOR_GRAYTEXT:
      // Grey text alone reads the Disabled group; every other index reads Active, so the colours
      // do not change when the window loses focus.
      return palette.color(QPalette::Disabled, QPalette::Text);
    case COLOR_BTNTEXT:
      return palette.color(QPalette::Active, QPalette::ButtonText);
    case COLOR_BTNHIGHLIGHT:
      return palette.color(QPalette::Active, QPalette::Light);
    case COLOR_3DDKSHADOW:
      return palette.color(QPalette::Active, QPalette::Shadow);
    case COLOR_3DLIGHT:
      return palette.color(QPalette::Active, QPalette::Midlight);
    case COLOR_INFOBK:
      return palette.color(QPalette::Active, QPalette::ToolTipBase);
    default:
      // An index without a case gets the window background rather than an invalid colour.
      return palette.color(QPalette::Active, QPalette::Window);
  }
}

QColor ToQColor(COLORREF c) {
  return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// A COLORREF built here has no alpha, so a translucent colour comes back opaque from ToQColor.
COLORREF ToColorRef(const QColor& c) {
  return RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue()));
}

void Draw3dRect(QPainter& p, const QRect& r, const QColor& top_left, const QColor& bottom_right) {
  if (r.width() <= 0 || r.height() <= 0)
    return;
  const int x = r.x(), y = r.y(), w = r.width(), h = r.height();
  // The top and left strips stop one pixel short. For a 10 by 6 rectangle at 0,0 the top covers
  // columns 0 to 8, and the right strip then takes all of column 9.
  p.fillRect(QRect(x, y, w - 1, 1), top_left);
  p.fillRect(QRect(x, y, 1, h - 1), top_left);
  p.fillRect(QRect(x + w - 1, y, 1, h), bottom_right);
  p.fillRect(QRect(x, y + h - 1, w, 1), bottom_right);
}

void DrawEdge(QPainter& p, const QRect& r, Edge edge, const QPalette& palette) {
  const QColor light = SysColor(palette, COLOR_3DLIGHT);
  const QColor dark_shadow = SysColor(palette, COLOR_3DDKSHADOW);
  const QColor highlight = SysColor(palette, COLOR_BTNHIGHLIGHT);
  const QColor shadow = SysColor(palette, COLOR_BTNSHADOW);
  // The second frame sits one pixel further in. A rectangle two pixels wide or high leaves it
  // empty, and Draw3dRect then draws nothing for it.
  const QRect inner = r.adjusted(1, 1, -1, -1);
  if (edge == Edge::kRaised) {
    Draw3dRect(p, r, light, dark_shadow);
    Draw3dRect(p, inner, highlight, shadow);
  } else {
    Draw3dRect(p, r, shadow, highlight);
    Draw3dRect(p, inner, dark_shadow, light);
  }
}

void DrawFocusRect(QPainter& p, const QRect& r, const QColor& color) {
  if (r.width() <= 0 || r.height() <= 0)
    return;
  // Every other pixel along the edges, starting at the top-left corner.
  int i = 0;
  // The counter runs on through all four edges, so the dots keep alternating round the corners.
  auto dot = [&](int x, int y) {
    if (i++ % 2 == 0)
      p.fillRect(QRect(x, y, 1, 1), color);
  };
  const int l = r.left(), t = r.top(), rr = l + r.width() - 1, b = t + r.height() - 1;
  // Each loop stops before its last corner and the next one starts there, so no corner is counted
  // twice. A 4 by 3 rectangle visits 10 pixels and paints 5.
  for (int x = l; x < rr; ++x)
    dot(x, t);
  for (int y = t; y < b; ++y)
    dot(rr, y);
  for (int x = rr; x > l; --x)
    dot(x, b);
  for (int y = b; y > t; --y)
    dot(l, y);
}

}  // namespace ui
