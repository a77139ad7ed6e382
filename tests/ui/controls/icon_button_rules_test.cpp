// The icon button's kind, icon placement, caption room and corner marks.
#include <gtest/gtest.h>

#include <algorithm>

#include "ui/controls/control_messages.h"
#include "ui/controls/icon_button_layout.h"

bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
void PrintTo(const RECT& r, std::ostream* os) {
  *os << '{' << r.left << ',' << r.top << ',' << r.right << ',' << r.bottom << '}';
}

namespace ui {
namespace {

TEST(IconButtonStyle, KindComesFromTheLowStyleBits) {
  struct Case {
    UINT style;
    IconButtonKind kind;
    bool push_like;
    bool flat;
  };
  const Case cases[] = {
      {BS_PUSHBUTTON, IconButtonKind::kPush, true, false},
      {BS_DEFPUSHBUTTON, IconButtonKind::kPush, true, false},
      {BS_AUTOCHECKBOX, IconButtonKind::kCheckBox, false, false},
      {BS_AUTORADIOBUTTON, IconButtonKind::kRadio, false, false},
      // The histogram's flat toggles.
      {0x9003, IconButtonKind::kCheckBox, true, true},
      {BS_AUTORADIOBUTTON | BS_PUSHLIKE, IconButtonKind::kRadio, true, false},
      {BS_FLAT, IconButtonKind::kPush, true, true},
  };
  for (const Case& c : cases) {
    const IconButtonStyle s = DeriveIconButtonStyle(c.style);
    EXPECT_EQ(s.kind, c.kind) << std::hex << c.style;
    EXPECT_EQ(s.push_like, c.push_like) << std::hex << c.style;
    EXPECT_EQ(s.flat, c.flat) << std::hex << c.style;
  }
  EXPECT_EQ(CaptionFormatFor(BS_LEFT), 36u);
  EXPECT_EQ(CaptionFormatFor(BS_RIGHT), 38u);
  EXPECT_EQ(CaptionFormatFor(BS_CENTER), 37u);
  EXPECT_EQ(CaptionFormatFor(0), 37u);
}

TEST(IconButtonLayout, IconPlacementByAlignment) {
  struct Case {
    int icon_w, icon_h, alignment, button_w, button_h;
    RECT expected;
  };
  const Case cases[] = {
      {16, 16, 0x300, 75, 23, {29, 3, 45, 19}},
      {16, 16, 0x100, 75, 23, {3, 3, 19, 19}},
      {16, 16, 0x200, 75, 23, {56, 3, 72, 19}},
      // Any other alignment is centred (the lock button asks for 0xF00).
      {16, 16, 3840, 75, 23, {29, 3, 45, 19}},
      // An icon larger than the button stays at the top-left corner.
      {32, 32, 0x300, 20, 20, {0, 0, 32, 32}},
      // Odd sizes: twice the hot spot.
      {15, 15, 0x300, 75, 23, {30, 4, 44, 18}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IconPlacement(c.icon_w, c.icon_h, c.alignment, 3, c.button_w, c.button_h), c.expected)
        << c.alignment;
  }
}

TEST(IconButtonLayout, CaptionMakesRoomForTheIcon) {
  const RECT item{0, 0, 75, 23};
  const RECT none{0, 0, 0, 0};
  EXPECT_EQ(CaptionRect(item, 3, false, 0x100, none), (RECT{5, 0, 70, 23}));
  const RECT left{3, 3, 19, 19};
  EXPECT_EQ(CaptionRect(item, 3, true, 0x100, left), (RECT{21, 0, 70, 23}));
  EXPECT_EQ(CaptionRect(item, 3, true, 0x200, RECT{56, 3, 72, 19}), (RECT{5, 0, 54, 23}));
  // Centred: the caption starts under the icon.
  const RECT tall{0, 0, 75, 40};
  EXPECT_EQ(CaptionRect(tall, 3, true, 0x300, RECT{29, 3, 45, 19}), (RECT{5, 19, 70, 36}));
}

TEST(IconButtonLayout, CornerMarksAreFourPixelArms) {
  const RECT item{0, 0, 20, 20};
  const auto marks = CornerMarkPixels(item, 0, false);
  EXPECT_EQ(marks.size(), 32u);
  auto has = [&](const std::vector<QPoint>& list, int x, int y) {
    return std::find(list.begin(), list.end(), QPoint(x, y)) != list.end();
  };
  // Top-left: the arm along the top from x 4 to 7 and down from y 3 to 6,
  // the corner itself drawn by the downward arm.
  for (int x = 3; x <= 7; ++x)
    EXPECT_TRUE(has(marks, x, 3)) << x;
  EXPECT_FALSE(has(marks, 8, 3));
  for (int y = 3; y <= 6; ++y)
    EXPECT_TRUE(has(marks, 3, y)) << y;
  EXPECT_FALSE(has(marks, 3, 7));
  // Bottom-right at 20 - 3 - 1 = 16.
  EXPECT_TRUE(has(marks, 16, 16));
  EXPECT_TRUE(has(marks, 12, 16));
  EXPECT_TRUE(has(marks, 16, 13));
  EXPECT_FALSE(has(marks, 16, 12));

  // Push-like: the right and bottom marks one pixel further in; a shift of 1
  // moves everything down-right.
  const auto push = CornerMarkPixels(item, 0, true);
  EXPECT_TRUE(has(push, 15, 15));
  EXPECT_FALSE(has(push, 16, 16));
  EXPECT_TRUE(has(push, 3, 3));
  const auto shifted = CornerMarkPixels(item, 1, false);
  EXPECT_TRUE(has(shifted, 4, 4));
  EXPECT_TRUE(has(shifted, 17, 17));
  EXPECT_FALSE(has(shifted, 3, 3));
}

}  // namespace
}  // namespace ui
