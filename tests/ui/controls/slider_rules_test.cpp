// The bitmap slider's arithmetic and its transparent drawing.
#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include "ui/controls/mask_blit.h"
#include "ui/controls/slider_geometry.h"

namespace ui {
namespace {

// The program's usual slider: a 160-pixel channel, an 11-pixel thumb,
// margins 2 and 2, range 0..100. Travel 145, thumb centre 7..152.
SliderGeometry Usual() {
  return SliderGeometry{160, 11, 2, 2, 0, 100};
}

TEST(SliderGeometry, ThumbCentreAndPositionConvertBothWays) {
  const SliderGeometry g = Usual();
  EXPECT_EQ(UsableLength(g), 145);
  struct Case {
    int pos;
    int centre;
  };
  for (const Case c : {Case{0, 7}, Case{50, 79}, Case{100, 152}, Case{1, 8}, Case{99, 150}}) {
    EXPECT_EQ(ThumbCenterForPos(g, c.pos), c.centre) << c.pos;
  }
  struct Back {
    int x;
    int pos;
  };
  // Truncated toward zero, not clamped: the caller clamps through SetPos.
  for (const Back b :
       {Back{7, 0}, Back{152, 100}, Back{79, 49}, Back{80, 50}, Back{153, 100}, Back{5, -1}}) {
    EXPECT_EQ(PosForThumbCenter(g, b.x), b.pos) << b.x;
  }
}

TEST(SliderGeometry, EmptyRangeOrTravelKeepsTheThumbAtTheLeftEnd) {
  SliderGeometry flat = Usual();
  flat.minimum = flat.maximum = 40;
  SliderGeometry narrow = Usual();
  narrow.channel_width = 12;  // narrower than margins and thumb
  SliderGeometry zero = Usual();
  zero.channel_width = 15;  // exactly margins and thumb: no travel
  EXPECT_EQ(UsableLength(narrow), 0);
  EXPECT_EQ(UsableLength(zero), 0);
  for (const SliderGeometry& g : {flat, narrow, zero}) {
    EXPECT_EQ(ThumbCenterForPos(g, g.maximum), 7);
    EXPECT_EQ(PosForThumbCenter(g, 100), g.minimum);
    EXPECT_EQ(DragStep(g, g.minimum, 500, 0).value_or(g.minimum), g.minimum);
  }
  EXPECT_EQ(ClampSliderPos(flat, 99), 40);
}

TEST(SliderGeometry, GrabKeepsThePointUnderTheMouseOnlyOnTheThumb) {
  const SliderGeometry g = Usual();  // position 50: thumb 74..84, centre 79
  EXPECT_EQ(DragOffset(g, 50, 81), 2);
  EXPECT_EQ(DragOffset(g, 50, 74), -5);
  EXPECT_EQ(DragOffset(g, 50, 84), 5);
  EXPECT_EQ(DragOffset(g, 50, 85), 0);
  EXPECT_EQ(DragOffset(g, 50, 20), 0);
}

TEST(SliderGeometry, DragStepsPostOnEveryNewColumnAndStopAtTheEnds) {
  const SliderGeometry g = Usual();
  // Same column as the thumb: nothing.
  EXPECT_EQ(DragStep(g, 50, 79, 0), std::nullopt);
  EXPECT_EQ(DragStep(g, 50, 81, 2), std::nullopt);
  // Grabbed 2 right of the centre, mouse moved 10 right: centre 89.
  EXPECT_EQ(DragStep(g, 50, 91, 2), 56);
  // Past either end: the centre stops at 7 or 153 and the positions are the
  // range's ends.
  EXPECT_EQ(DragStep(g, 50, -300, 0), 0);
  EXPECT_EQ(DragStep(g, 50, 1000, 0), 100);
  EXPECT_EQ(ClampThumbCenter(g, 1000), 153);
  EXPECT_EQ(ClampThumbCenter(g, -1000), 7);

  // A short range over a long channel: several columns share a position, and
  // each new column still reports, with the same value.
  SliderGeometry coarse = Usual();
  coarse.maximum = 10;
  int pos = 0;
  std::vector<int> posted;
  for (int x = 8; x <= 22; ++x) {
    if (auto p = DragStep(coarse, pos, x, 0)) {
      pos = *p;
      posted.push_back(*p);
    }
  }
  ASSERT_EQ(posted.size(), 15u);
  EXPECT_EQ(posted.front(), 0);
  EXPECT_EQ(posted[13], 0);     // column 21: 14 / 145 x 10 = 0.97
  EXPECT_EQ(posted.back(), 1);  // column 22
}

TEST(SliderGeometry, NavigationKeys) {
  const SliderGeometry g = Usual();
  struct Case {
    int pos;
    int key;
    std::optional<int> result;
  };
  const Case cases[] = {
      {50, VK_PRIOR, 30}, {50, VK_NEXT, 70},      {50, VK_END, 100},      {50, VK_HOME, 0},
      {50, VK_LEFT, 49},  {50, VK_UP, 49},        {50, VK_RIGHT, 51},     {50, VK_DOWN, 51},
      {10, VK_PRIOR, 0},  {95, VK_NEXT, 100},     {0, VK_LEFT, 0},        {100, VK_RIGHT, 100},
      {100, VK_END, 100}, {50, 41, std::nullopt}, {50, 32, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KeyStep(g, c.pos, 20, c.key), c.result) << c.pos << " key " << c.key;
  // No overflow at the ends of int.
  SliderGeometry wide = g;
  wide.minimum = INT_MIN;
  wide.maximum = INT_MAX;
  EXPECT_EQ(KeyStep(wide, INT_MIN, 20, VK_PRIOR), INT_MIN);
  EXPECT_EQ(KeyStep(wide, INT_MAX, 20, VK_NEXT), INT_MAX);
}

TEST(SliderGeometry, TickColumns) {
  EXPECT_EQ(TickColumns(100, 4), (std::vector<int>{25, 50, 75}));
  EXPECT_EQ(TickColumns(100, 3), (std::vector<int>{33, 66}));
  EXPECT_EQ(TickColumns(160, 2), (std::vector<int>{80}));
  EXPECT_TRUE(TickColumns(100, 1).empty());
  EXPECT_TRUE(TickColumns(100, 0).empty());
  EXPECT_TRUE(TickColumns(100, -3).empty());
}

QImage Row(std::initializer_list<QRgb> pixels) {
  QImage image(static_cast<int>(pixels.size()), 1, QImage::Format_ARGB32_Premultiplied);
  int x = 0;
  for (QRgb p : pixels)
    image.setPixel(x++, 0, p);
  return image;
}

TEST(MaskBlit, KeyColourPixelsLetTheDestinationThrough) {
  const QRgb magenta = qRgb(255, 0, 255), red = qRgb(255, 0, 0), green = qRgb(0, 255, 0);
  QImage thumb = PrepareBitmap(Row({magenta, red, magenta}));
  EXPECT_EQ(TransparentKey(thumb, kColorFromPixel, 0, 0), magenta);
  EXPECT_EQ(TransparentKey(thumb, RGB(1, 2, 3), 0, 0), qRgb(1, 2, 3));
  const QImage mask = MakeMask(thumb, magenta);
  EXPECT_EQ(mask.constScanLine(0)[0], 255);
  EXPECT_EQ(mask.constScanLine(0)[1], 0);
  ClearMaskedPixels(thumb, mask);

  QImage opaque = Row({green, green, green});
  BlitThroughMask(opaque, {0, 0}, thumb, mask, thumb.rect());
  EXPECT_EQ(opaque.pixel(0, 0), green);
  EXPECT_EQ(opaque.pixel(1, 0), red);
  EXPECT_EQ(opaque.pixel(2, 0), green);

  // Over nothing (a transparent channel): the key pixels stay transparent.
  QImage clear = Row({0, 0, 0});
  BlitThroughMask(clear, {0, 0}, thumb, mask, thumb.rect());
  EXPECT_EQ(clear.pixel(0, 0), 0u);
  EXPECT_EQ(clear.pixel(1, 0), red);

  // Drawn partly outside the destination: clipped, nothing else touched.
  QImage small = Row({green, green});
  BlitThroughMask(small, {1, 0}, thumb, mask, thumb.rect());
  EXPECT_EQ(small.pixel(0, 0), green);
  EXPECT_EQ(small.pixel(1, 0), green);
}

TEST(MaskBlit, AnotherBitmapsMaskCombinesBothAsTheRasterOperationsDo) {
  // (destination AND mask) OR source: where the mask keeps the destination
  // and the source is not cleared, the two are ORed.
  const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255);
  const QImage source = PrepareBitmap(Row({red, red}));
  QImage mask(2, 1, QImage::Format_Grayscale8);
  mask.scanLine(0)[0] = 255;
  mask.scanLine(0)[1] = 0;
  QImage dst = Row({green, blue});
  BlitThroughMask(dst, {0, 0}, source, mask, source.rect());
  EXPECT_EQ(dst.pixel(0, 0), qRgb(255, 255, 0));
  EXPECT_EQ(dst.pixel(1, 0), red);
}

}  // namespace
}  // namespace ui
