// The icon button's arithmetic: its kind from the button style, where the icon
// and the caption go, and the pixels of the corner marks. Plain functions over
// Windows-style rectangles (right and bottom exclusive).
#pragma once

#include <QPoint>
#include <vector>

#include "platform/wintypes.h"

namespace ui {

enum class IconButtonKind : int { kPush = 0, kCheckBox = 2, kRadio = 4 };

struct IconButtonStyle {
  IconButtonKind kind = IconButtonKind::kPush;
  bool push_like = false;  // forced for push buttons
  bool flat = false;
};

// Kind, push-like and flat from a button style's bits.
IconButtonStyle DeriveIconButtonStyle(UINT style);
// The caption's text format for the style's horizontal alignment bits.
UINT CaptionFormatFor(UINT style);
// 0x100 (left) and 0x200 (right) stand; every other value means centred (0x300).
int NormalizeIconAlignment(int alignment);

// The icon's rectangle on a button of size W x H: the icon's own size (twice
// its hot spot, i.e. its centre), placed by the alignment.
RECT IconPlacement(int icon_width, int icon_height, int alignment, int margin, int button_width,
                   int button_height);

// The caption's rectangle inside the item rectangle, making room for the icon:
// beside it when it is aligned left or right, under it when it is centred.
RECT CaptionRect(const RECT& item, int margin, bool has_icon, int alignment, const RECT& icon_rect);

// The pixels of the four L-shaped corner marks inside the item rectangle.
// shift moves them one pixel down-right; a push-like button's right and
// bottom marks sit one pixel further in.
std::vector<QPoint> CornerMarkPixels(const RECT& item, int shift, bool push_like);

}  // namespace ui
