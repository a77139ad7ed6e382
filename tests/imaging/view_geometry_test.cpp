// The view's arithmetic: layout, window to picture pixels and back, scroll
// positions across zoom changes, printed sizes.
#include <gtest/gtest.h>

#include "imaging/core/view_geometry.h"

namespace imaging {
namespace {

// Each edge is half the free space, truncated, and the far edge is the near edge plus the
// truncated zoomed size. At zoom 0.75 a height of 10 becomes 7.5, so 7; the top is 393 / 2 = 196
// and the bottom 196 + 7 = 203. Rounding the two edges separately could change the drawn size.
TEST(ViewGeometry, ThePictureIsCentredWhenItFitsAndStartsAtTheCornerWhenNot) {
  const struct {
    ViewSize client;
    int w, h;
    float zoom;
    ImageRect rect;
  } cases[] = {
      {{600, 400}, 100, 80, 1.0f, {250, 160, 350, 240}},
      {{600, 400}, 100, 80, 8.0f, {0, 0, 800, 640}},
      {{600, 400}, 101, 80, 1.0f, {249, 160, 350, 240}},  // 249.5 truncated
      {{600, 400}, 100, 80, 0.25f, {287, 190, 312, 210}},
      {{600, 400}, 1000, 10, 0.75f, {0, 196, 750, 203}},  // wide: only centred vertically
      {{600, 400}, 3, 3, 3.7f, {294, 194, 305, 205}},     // trunc(11.1) = 11
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.zoom);
    EXPECT_EQ(ComputeImageRect(c.client, c.w, c.h, c.zoom), c.rect);
  }
}

// Unstretched, a point loses the picture's corner, gains the scroll position and is divided by the
// zoom: 240 - 250 gives -10, and (0 + 100) / 8 = 12.5 gives 12. Stretched, only the ratio of
// picture to window counts: 599 * 100 / 600 = 99.8 gives 99.
TEST(ViewGeometry, WindowPointsBecomePicturePixelsTruncatedTowardZero) {
  const struct {
    ViewPoint point;
    ViewPoint scroll;
    float zoom;
    bool stretch;
    ViewPoint pixel;
  } cases[] = {
      {{250, 160}, {0, 0}, 1.0f, false, {0, 0}},
      {{349, 239}, {0, 0}, 1.0f, false, {99, 79}},
      {{240, 150}, {0, 0}, 1.0f, false, {-10, -10}},  // outside: not clamped
      {{0, 0}, {100, 50}, 8.0f, false, {12, 6}},
      {{4, 4}, {0, 0}, 8.0f, false, {0, 0}},
      {{599, 399}, {0, 0}, 1.0f, true, {99, 79}},  // stretched: x w / W
      {{300, 200}, {0, 0}, 1.0f, true, {50, 40}},
      {{300, 200}, {70, 70}, 4.0f, true, {50, 40}},  // zoom and scroll play no part
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y << " zoom " << c.zoom
                                    << (c.stretch ? " stretched" : ""));
    EXPECT_EQ(WindowToImage(c.point, c.scroll, {600, 400}, 100, 80, c.zoom, c.stretch), c.pixel);
  }
  // And back to the window, where outlines are drawn.
  EXPECT_EQ(ImageToWindow({0, 0}, {0, 0}, {600, 400}, 100, 80, 1.0f, false), (ViewPoint{250, 160}));
  // The way back does not undo the truncation: 12 * 8 - 100 = -4, although window point 0 maps to
  // pixel 12.
  EXPECT_EQ(ImageToWindow({12, 6}, {100, 50}, {600, 400}, 100, 80, 8.0f, false),
            (ViewPoint{-4, -2}));
  EXPECT_EQ(ImageToWindow({50, 40}, {0, 0}, {600, 400}, 100, 80, 1.0f, true),
            (ViewPoint{300, 200}));
}

// The new position is old position * new total / old total, so 120 * 1600 / 800 = 240. An axis
// whose new total fits the 500 x 400 window goes back to 0, and an old total of 0 leaves the
// position alone, as there is nothing to divide by.
TEST(ViewGeometry, AZoomChangeKeepsTheScrollPositionInProportion) {
  const struct {
    const char* name;
    ViewPoint old_position;
    ViewSize old_total;
    ViewSize new_total;
    ViewPoint position;
  } cases[] = {
      {"wider", {120, 0}, {800, 300}, {1600, 600}, {240, 0}},
      {"fits the window", {120, 30}, {800, 600}, {400, 300}, {0, 0}},
      // 160000 x 160000 does not fit in 32 bits.
      {"20000 pixels, 16 to 8", {160000, 0}, {320000, 160}, {160000, 80}, {80000, 0}},
      {"no old size", {35, 12}, {0, 0}, {800, 600}, {35, 12}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RestoreScroll(c.old_position, c.old_total, c.new_total, {500, 400}), c.position);
  }
}

// Pixels become dots as size * zoom * dpi / 96, truncated, with each axis using its own
// resolution: 10 * 600 / 96 = 62.5 gives 62, and 10 * 0.5 * 300 / 96 = 15.6 gives 15.
TEST(ViewGeometry, OnePixelPrintsAsOneScreenPixelAt96Dpi) {
  EXPECT_EQ(PrintedSize(960, 10, 600, 600, 1.0f), (ViewSize{6000, 62}));
  EXPECT_EQ(PrintedSize(960, 10, 600, 300, 0.5f), (ViewSize{3000, 15}));
  EXPECT_EQ(PrintedSize(100, 80, 96, 96, 1.0f), (ViewSize{100, 80}));
}

}  // namespace
}  // namespace imaging
