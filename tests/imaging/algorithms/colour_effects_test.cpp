// Colour effects: light, colorize, the hue palette, noise, jitter, contour,
// repair and the circle transforms.
#include <gtest/gtest.h>

#include <vector>

#include "algorithm_pictures.h"
#include "imagekit/ximage.h"
#include "imaging/algorithms/effect_random.h"

namespace {

using algorithms_test::At;
using algorithms_test::Flat;
using algorithms_test::Levels;
using algorithms_test::LevelsOf;
using algorithms_test::Quad;
using algorithms_test::Rgb;
using algorithms_test::SamePicture;

// Every level 0..255 once, as a 16 x 16 grey picture.
CxImage Ramp() {
  std::vector<int> levels(256);
  for (int i = 0; i < 256; ++i) {
    levels[static_cast<size_t>(i)] = i;
  }
  return Levels(16, 16, levels);
}

// Each call starts from a fresh ramp, where level i sits at index i, so the output for a level is
// read back at that same index. level must be 0..255.
int LightOf(long brightness, long contrast, int level) {
  CxImage image = Ramp();
  EXPECT_TRUE(image.Light(brightness, contrast));
  return LevelsOf(image)[static_cast<size_t>(level)];
}

// Contrast scales the distance from 128, then brightness is added: with contrast -25, level 0
// gives 128 - 128 x 0.75 = 32 and 255 gives 223.25, cut to 223. Results are held to 0..255, so 250
// + 20 gives 255. With contrast 0, levels above the middle may come out one below the plain sum:
// 129 gives 128, 200 + 20 gives 219.
TEST(Light, ShiftsAndScalesAroundTheMiddle) {
  struct Case {
    long brightness, contrast;
    int in, out;
  } cases[] = {
      {20, 0, 0, 20},     {20, 0, 200, 219}, {20, 0, 250, 255},  {0, -25, 0, 32},
      {0, -25, 255, 223}, {0, 25, 0, 0},     {0, 0, 128, 128},   {0, 0, 129, 128},
      {0, 0, 255, 254},   {0, 0, 127, 127},  {-100, 0, 128, 28}, {-100, 0, 228, 127},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LightOf(c.brightness, c.contrast, c.in), c.out)
        << c.brightness << " " << c.contrast << " at " << c.in;
  }
}

TEST(Light, MapsThePaletteOfAPalettePicture) {
  // Pixel 1 keeps index 200 while palette entry 200 moves to 219. Mapping the indexes as well
  // would apply the shift twice.
  CxImage image = Levels(2, 1, {0, 200}, 8);
  ASSERT_TRUE(image.Light(20, 0));
  EXPECT_EQ(image.GetPixelIndex(1, 0), 200);
  EXPECT_EQ(image.GetPaletteColor(200).rgbRed, 219);
  CxImage empty;
  EXPECT_FALSE(empty.Light(20, 0));
}

// Full strength puts in hue 12 and saturation 50. The half blend is the mean of old and new, cut
// to a whole number: red (200 + 149) / 2 = 174.5 gives 174.
TEST(Colorize, ReplacesOrBlendsHueAndSaturation) {
  CxImage full = Flat(2, 2, {200, 100, 50});
  ASSERT_TRUE(full.Colorize(12, 50, 1.0f));
  EXPECT_EQ(At(full, 1, 1), (Rgb{149, 114, 100}));
  CxImage half = Flat(2, 2, {200, 100, 50});
  ASSERT_TRUE(half.Colorize(12, 50, 0.5f));
  EXPECT_EQ(At(half, 0, 0), (Rgb{174, 107, 75}));
  // Blends beyond 0..1 are taken as their bounds.
  CxImage none = Flat(1, 1, {200, 100, 50});
  ASSERT_TRUE(none.Colorize(12, 50, -3.0f));
  EXPECT_EQ(At(none, 0, 0), (Rgb{200, 100, 50}));
  CxImage over = Flat(1, 1, {200, 100, 50});
  ASSERT_TRUE(over.Colorize(12, 50, 7.0f));
  EXPECT_EQ(At(over, 0, 0), (Rgb{149, 114, 100}));
}

TEST(Colorize, ChangesOnlyTheSelection) {
  CxImage image = Flat(3, 1, {200, 100, 50});
  ASSERT_TRUE(image.SelectionAddPixel(1, 0));
  ASSERT_TRUE(image.Colorize(12, 50, 1.0f));
  EXPECT_EQ(At(image, 0, 0), (Rgb{200, 100, 50}));
  EXPECT_EQ(At(image, 1, 0), (Rgb{149, 114, 100}));
  EXPECT_EQ(At(image, 2, 0), (Rgb{200, 100, 50}));
}

TEST(Colorize, PalettePictureChangesOnlyItsPalette) {
  CxImage image(2, 1, 8);
  image.SetPaletteColor(3, 200, 100, 50, 9);
  image.SetPixelIndex(1, 0, 3);
  ASSERT_TRUE(image.Colorize(12, 50, 0.5f));
  EXPECT_EQ(image.GetPixelIndex(1, 0), 3);
  const RGBQUAD blended = image.GetPaletteColor(3);
  EXPECT_EQ(algorithms_test::RgbOf(blended), (Rgb{174, 107, 75}));
  EXPECT_EQ(blended.rgbReserved, 9);
  // The entry was already blended once, so only the reserved byte is checked here: a partial blend
  // leaves it at 9, a full one sets it to 0.
  ASSERT_TRUE(image.Colorize(12, 50, 1.0f));
  EXPECT_EQ(image.GetPaletteColor(3).rgbReserved, 0);
}

// RGBQUAD lists blue first, so {120, 240, 85, 0} means lightness 120, saturation 240, hue 85. With
// 256 entries and scale 1 the hue is the entry number; in the 4-bit palette entry 5 reaches 5 x 17
// = 85. Scale 2 asks entry 200 for hue 400, whose low byte is 144.
TEST(HuePalette, SpreadsHuesOverTheEntries) {
  CxImage grey(2, 2, 8);
  grey.HuePalette(1.0f);
  EXPECT_EQ(algorithms_test::RgbOf(grey.GetPaletteColor(0)), (Rgb{232, 7, 7}));
  EXPECT_EQ(grey.GetPaletteColor(85).rgbGreen, 232);
  // Sixteen entries step by 17 hue levels.
  CxImage four(1, 1, 4);
  four.HuePalette(1.0f);
  EXPECT_EQ(four.GetPaletteColor(5).rgbGreen, CxImage::HSLtoRGB(RGBQUAD{120, 240, 85, 0}).rgbGreen);
  // Hues past 255 keep their low byte.
  CxImage wrapped(1, 1, 8);
  wrapped.HuePalette(2.0f);
  EXPECT_EQ(wrapped.GetPaletteColor(200).rgbRed,
            CxImage::HSLtoRGB(RGBQUAD{120, 240, static_cast<BYTE>(400 & 0xFF), 0}).rgbRed);
  CxImage rgb = Flat(1, 1, {1, 2, 3});
  rgb.HuePalette(1.0f);
  EXPECT_EQ(At(rgb, 0, 0), (Rgb{1, 2, 3}));
}

// A generator that repeats the given values.
std::function<int()> Cycle(std::vector<int> values) {
  // The lambda owns its values and its position, so a copy of the function goes on by itself from
  // the copied position. values must not be empty, as the index is taken modulo its size.
  return [values, i = size_t{0}]() mutable { return values[i++ % values.size()]; };
}

// At strength 50 the values 0, 16383 and 32767 give offsets -25, 0 and +24. Three values for three
// channels mean that both pixels start the cycle at the same place and get the same colour.
TEST(Noise, OffsetsFollowTheGenerator) {
  imaging::ScopedEffectRandom stub(Cycle({0, 16383, 32767}));
  CxImage image = Flat(2, 1, {100, 100, 100});
  ASSERT_TRUE(image.Noise(50));
  // Red, green, blue take the values in turn.
  EXPECT_EQ(At(image, 0, 0), (Rgb{75, 100, 124}));
  EXPECT_EQ(At(image, 1, 0), (Rgb{75, 100, 124}));
  // Clamped at the ends of the byte.
  CxImage bright = Flat(1, 1, {10, 250, 255});
  // The first stub is still in scope; locals end in reverse order, so this one goes first. Offsets
  // -25, +24, +24 turn 10, 250, 255 into -15, 274, 279 before clamping.
  imaging::ScopedEffectRandom extremes(Cycle({0, 32767, 32767}));
  ASSERT_TRUE(bright.Noise(50));
  EXPECT_EQ(At(bright, 0, 0), (Rgb{0, 255, 255}));
}

TEST(Noise, DrawsOnlyForSelectedPixels) {
  imaging::ScopedEffectRandom stub(Cycle({0, 32767, 0, 32767, 0, 32767}));
  CxImage image = Flat(3, 1, {100, 100, 100});
  ASSERT_TRUE(image.SelectionAddPixel(2, 0));
  ASSERT_TRUE(image.Noise(50));
  EXPECT_EQ(At(image, 0, 0), (Rgb{100, 100, 100}));
  EXPECT_EQ(At(image, 2, 0), (Rgb{75, 124, 75}));
}

TEST(Jitter, TakesTheNeighbourTheGeneratorPoints) {
  // 5 x 1 levels 10 20 30 40 50; radius 2 gives offsets -2, 0, 1.
  const CxImage source = Levels(5, 1, {10, 20, 30, 40, 50});
  {
    imaging::ScopedEffectRandom stub(Cycle({0, 16383}));  // dx -2, dy 0
    CxImage image(source);
    // Neighbours must be read from the picture as it was before the call: column 4 takes the old
    // 30 of column 2, not the 10 that column 2 holds afterwards.
    ASSERT_TRUE(image.Jitter(2));
    // Columns 0 and 1 would leave the picture: they keep their own value.
    EXPECT_EQ(LevelsOf(image), (std::vector<int>{10, 20, 10, 20, 30}));
  }
  {
    imaging::ScopedEffectRandom stub(Cycle({32767, 16383}));  // dx +1
    CxImage image(source);
    ASSERT_TRUE(image.Jitter(2));
    EXPECT_EQ(LevelsOf(image), (std::vector<int>{20, 30, 40, 50, 50}));
  }
  imaging::ScopedEffectRandom stub(Cycle({0, 32767}));
  CxImage still(source);
  ASSERT_TRUE(still.Jitter(0));
  EXPECT_TRUE(SamePicture(still, source));
}

TEST(Jitter, CarriesIndexesAndAlpha) {
  imaging::ScopedEffectRandom stub(Cycle({32767, 16383}));
  CxImage image = Levels(3, 1, {5, 6, 7}, 8);
  ASSERT_TRUE(image.AlphaCreate());
  // Alpha has to travel with the index: at dx +1, column 0 takes index 6 and alpha 99 from column
  // 1.
  image.AlphaSet(1, 0, 99);
  ASSERT_TRUE(image.Jitter(2));
  EXPECT_EQ(LevelsOf(image, true), (std::vector<int>{6, 7, 7}));
  EXPECT_EQ(image.AlphaGet(0, 0), 99);
}

TEST(Contour, KeepsTheLargestClimbSeenInVisitingOrder) {
  CxImage flat = Flat(3, 3, {255, 0, 100});
  ASSERT_TRUE(flat.Contour());
  EXPECT_EQ(LevelsOf(flat), std::vector<int>(9, 255));

  // Positions outside the picture count as the background colour. The outer eight pixels see 200
  // against their own 100 and give 255 - 200 = 55: the neighbour's level is subtracted, not the
  // difference, which would give 155. The centre touches no outside position and stays 255.
  CxImage bordered = Flat(3, 3, {100, 100, 100});
  bordered.SetBkgndColor(Quad({200, 200, 200}));
  ASSERT_TRUE(bordered.Contour());
  EXPECT_EQ(LevelsOf(bordered), (std::vector<int>{55, 55, 55, 55, 255, 55, 55, 55, 55}));

  // Centre 50: columns are visited outer, so the 120 on the left comes before
  // the 100 on the right; once 120 is kept, 100 - 50 no longer beats it.
  CxImage order = Levels(3, 3, {50, 50, 50, 120, 50, 100, 50, 50, 50});
  ASSERT_TRUE(order.Contour());
  EXPECT_EQ(LevelsOf(order)[4], 135);
}

TEST(RepairChannel, SmoothsInsideAndKeepsTheBorder) {
  CxImage channel = Levels(3, 3, {0, 0, 0, 0, 100, 0, 0, 0, 0}, 8);
  // The image the method is called on may differ in size from the channel; the smoothing happens
  // in place on the channel passed in.
  CxImage image = Flat(1, 1, {0, 0, 0});
  ASSERT_TRUE(image.RepairChannel(&channel, 0.25f));
  EXPECT_EQ(LevelsOf(channel, true), std::vector<int>(9, 0));

  const std::vector<int> levels = {9, 8, 7, 6, 5, 200, 3, 2, 1, 0, 50, 60, 70, 80, 90, 100};
  CxImage bigger = Levels(4, 4, levels, 8);
  ASSERT_TRUE(image.RepairChannel(&bigger, 0.1f));
  const std::vector<int> out = LevelsOf(bigger, true);
  // These are the twelve border positions of the 4 x 4 grid; 5, 6, 9 and 10 lie inside and may
  // change. Position 5 holds 200 between 8, 5, 3 and 0, so smoothing has to lower it.
  for (size_t i : {0, 1, 2, 3, 4, 7, 8, 11, 12, 13, 14, 15}) {
    EXPECT_EQ(out[i], levels[i]) << i;
  }
  EXPECT_LT(out[5], 200);
  CxImage untouched = Levels(4, 4, levels, 8);
  ASSERT_TRUE(image.RepairChannel(&untouched, 0.0f));
  EXPECT_EQ(LevelsOf(untouched, true), levels);
  EXPECT_FALSE(image.RepairChannel(nullptr, 0.25f));
}

TEST(Repair, RepairsEachChannelAndCombinesWithAlpha) {
  CxImage image = Flat(3, 3, {0, 0, 0});
  // Only the centre differs from black, so its return to black shows that red and green were both
  // smoothed.
  image.SetPixelColor(1, 1, Quad({100, 40, 0}));
  ASSERT_TRUE(image.AlphaCreate());
  image.AlphaSet(2, 2, 7);
  ASSERT_TRUE(image.Repair(0.25f, 1, 0));
  EXPECT_EQ(image.GetBpp(), 24);
  EXPECT_EQ(At(image, 1, 1), (Rgb{0, 0, 0}));
  ASSERT_TRUE(image.AlphaIsValid());
  EXPECT_EQ(image.AlphaGet(2, 2), 7);
  CxImage empty;
  EXPECT_FALSE(empty.Repair(0.25f, 1, 0));
}

TEST(CircleTransform, TwirlWithoutTurningLeavesPixelsInPlace) {
  // A coefficient so large that the angle does not change: pixels on the axes
  // through the centre must come from themselves (diagonal ones may move by
  // the truncation of r cos a).
  std::vector<int> levels(25);
  for (int i = 0; i < 25; ++i) {
    levels[static_cast<size_t>(i)] = i * 10;
  }
  CxImage image = Levels(5, 5, levels);
  const CxImage source(image);
  ASSERT_TRUE(image.CircleTransform(2, 0, 1e9f));
  EXPECT_EQ(At(image, 1, 2), At(source, 1, 2));
  EXPECT_EQ(At(image, 3, 2), At(source, 3, 2));
  EXPECT_EQ(At(image, 2, 1), At(source, 2, 1));
  EXPECT_EQ(At(image, 2, 2), At(source, 2, 2));
}

TEST(CircleTransform, OutsideTheRadiusTakesTheBackground) {
  CxImage image = Flat(5, 5, {10, 20, 30});
  image.SetBkgndColor(Quad({1, 2, 3}));
  // The centre is (2, 2). The corner lies about 2.8 away and (2, 4) exactly 2 away, so the radius
  // itself already counts as outside.
  ASSERT_TRUE(image.CircleTransform(1, 2, 100.0f));
  EXPECT_EQ(At(image, 0, 0), (Rgb{1, 2, 3}));
  EXPECT_EQ(At(image, 2, 4), (Rgb{1, 2, 3}));  // at the radius
  EXPECT_EQ(At(image, 2, 2), (Rgb{10, 20, 30}));
}

TEST(CircleTransform, BathroomShiftsColumnsWithinTiles) {
  std::vector<int> levels(40);
  for (int i = 0; i < 40; ++i) {
    levels[static_cast<size_t>(i)] = i * 5;
  }
  CxImage image = Levels(40, 1, levels);
  ASSERT_TRUE(image.CircleTransform(4, 0, 1.0f));
  const std::vector<int> out = LevelsOf(image);
  // Column x takes x + (x mod 32) - 16; before column 0 the picture gives its
  // first pixel.
  EXPECT_EQ(out[0], 0);
  // The sources are 10 + 10 - 16 = 4, 20 + 20 - 16 = 24 and 33 + 1 - 16 = 18; at column 33 the
  // remainder has started again.
  EXPECT_EQ(out[10], levels[4]);
  EXPECT_EQ(out[20], levels[24]);
  EXPECT_EQ(out[33], levels[18]);
}

TEST(CircleTransform, PunchPinchAndCylinderKeepTheCentre) {
  // Type -1 is accepted too: the call reports success and the width stays.
  for (int type : {0, 1, 3, -1}) {
    CxImage image = Levels(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    ASSERT_TRUE(image.CircleTransform(type, 0, 100.0f)) << type;
    EXPECT_EQ(image.GetWidth(), 3u);
  }
  CxImage punch = Levels(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  ASSERT_TRUE(punch.CircleTransform(0, 0, 100.0f));
  EXPECT_EQ(LevelsOf(punch)[4], 5);
  CxImage empty;
  EXPECT_FALSE(empty.CircleTransform(0, 0, 1.0f));
}

}  // namespace
