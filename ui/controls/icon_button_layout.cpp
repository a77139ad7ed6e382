/*
 * Works out a button's kind, caption format and pixel geometry from plain numbers, without a
 * widget or stored state. The rectangle from IconPlacement is an input of CaptionRect, so both
 * must be given the same alignment and margin. Right and bottom edges lie one past the last pixel.
 */
#include "ui/controls/icon_button_layout.h"

#include <algorithm>
#include <cstdlib>

#include "ui/controls/control_messages.h"

namespace ui {

IconButtonStyle DeriveIconButtonStyle(UINT style) {
  IconButtonStyle result;
  result.push_like = (style & BS_PUSHLIKE) != 0;
  result.flat = (style & BS_FLAT) != 0;
  // The whole bit pattern must match, so style 2 is still a push button. Style 11 contains both 3
  // and 9, and counts as a check box because that is tested first.
  if ((style & 3) == 3) {
    result.kind = IconButtonKind::kCheckBox;
  } else if ((style & 9) == 9) {
    result.kind = IconButtonKind::kRadio;
  } else {
    result.kind = IconButtonKind::kPush;
    result.push_like = true;
  }
  return result;
}

UINT CaptionFormatFor(UINT style) {
  // Left and right have one bit each; both bits or neither mean centred.
  switch (style & 0x300) {
    case BS_LEFT:
      return DT_LEFT | DT_VCENTER | DT_SINGLELINE;
    case BS_RIGHT:
      return DT_RIGHT | DT_VCENTER | DT_SINGLELINE;
    default:
      return DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  }
}

int NormalizeIconAlignment(int alignment) {
  return alignment == 0x100 || alignment == 0x200 ? alignment : 0x300;
}

RECT IconPlacement(int icon_width, int icon_height, int alignment, int margin, int button_width,
                   int button_height) {
  // Halving and doubling rounds odd sizes down: an icon 17 wide gets a rectangle 16 wide.
  const int hot_x = icon_width / 2;
  const int hot_y = icon_height / 2;
  RECT r{0, 0, 2 * hot_x, 2 * hot_y};
  int x = 0;
  switch (NormalizeIconAlignment(alignment)) {
    case 0x100:
      x = margin;
      break;
    case 0x200:
      x = button_width - (r.right - r.left) - margin;
      break;
    default:
      // A button 100 wide puts a 16 wide icon at 50 - 8 = 42; an icon wider than the button starts
      // at 0.
      x = std::max(0, button_width / 2 - hot_x);
      break;
  }
  const int y = std::max(0, button_height / 2 - hot_y);
  r.left += x;
  r.right += x;
  r.top += y;
  r.bottom += y;
  return r;
}

RECT CaptionRect(const RECT& item, int margin, bool has_icon, int alignment,
                 const RECT& icon_rect) {
  RECT t = item;
  // With margin 3, a button 100 wide leaves 5 to 95 for the caption, and a 16 wide icon on the
  // left makes that 21 to 95.
  t.left += margin + 2;
  t.right -= margin + 2;
  if (has_icon) {
    const int icon_width = icon_rect.right - icon_rect.left;
    switch (NormalizeIconAlignment(alignment)) {
      case 0x100:
        t.left += icon_width;
        break;
      case 0x200:
        t.right -= icon_width;
        break;
      default:
        // A centred icon has the caption below it, from the icon's bottom edge down.
        t.top += icon_rect.bottom;
        t.bottom -= margin + 1;
        break;
    }
  }
  return t;
}

namespace {

// The pixels a line from a to b covers, without b (lines here are straight).
void AddLine(std::vector<QPoint>& out, QPoint a, QPoint b) {
  const int dx = b.x() > a.x() ? 1 : (b.x() < a.x() ? -1 : 0);
  const int dy = b.y() > a.y() ? 1 : (b.y() < a.y() ? -1 : 0);
  // Both ends must share a row or column, or the steps could miss b and never end. Equal ends add
  // nothing.
  for (QPoint p = a; p != b; p += QPoint(dx, dy))
    out.push_back(p);
}

}  // namespace

std::vector<QPoint> CornerMarkPixels(const RECT& item, int shift, bool push_like) {
  constexpr int a = 3;  // inset
  constexpr int b = 4;  // horizontal arm
  constexpr int c = 3;  // vertical arm
  const int d = shift;
  const int p = push_like ? 1 : 0;
  const int left = item.left + a + d;
  const int top = item.top + a + d;
  // For a push-like item 100 wide without shift, left is 3 and right is 100 - 1 - 3 - 1 = 95. The
  // shift moves the four marks right and down together, not inwards.
  const int right = item.right - p - a - 1 + d;
  const int bottom = item.bottom - p - a - 1 + d;
  std::vector<QPoint> out;
  // The horizontal arm stops before the corner and the vertical one starts on it, so each corner
  // pixel is listed once and a mark has 4 + 4 pixels.
  AddLine(out, {left + b, top}, {left, top});
  AddLine(out, {left, top}, {left, top + c + 1});
  AddLine(out, {right - b, top}, {right, top});
  AddLine(out, {right, top}, {right, top + c + 1});
  AddLine(out, {left + b, bottom}, {left, bottom});
  AddLine(out, {left, bottom}, {left, bottom - c - 1});
  AddLine(out, {right - b, bottom}, {right, bottom});
  AddLine(out, {right, bottom}, {right, bottom - c - 1});
  return out;
}

}  // namespace ui
