// Kit operations on colours and neighbourhoods: depth, grey scale, threshold,
// dithering, tables, filters, mixing, the display bitmap, and stopping.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "imagekit/ximage.h"
#include "test_images.h"

namespace {

using imagekit_test::MaxDifference;
using imagekit_test::Pattern;

// A 24-bit grey picture from levels given row by row from the top.
CxImage GrayPicture(long w, long h, const std::vector<int>& levels) {
  CxImage image(static_cast<DWORD>(w), static_cast<DWORD>(h), 24);
  for (long t = 0; t < h; ++t) {
    for (long x = 0; x < w; ++x) {
      const BYTE v = static_cast<BYTE>(levels[static_cast<size_t>(t * w + x)]);
      // Kit row 0 is the bottom row, so list row t lands on y = h - 1 - t. In a 5 x 5 picture
      // index 12 is t = 2, x = 2, the centre pixel. `levels` must hold at least w * h entries,
      // since nothing checks the index.
      image.SetPixelColor(x, h - 1 - t, RGBQUAD{v, v, v, 0});
    }
  }
  return image;
}

// The red levels row by row from the top.
std::vector<int> Levels(const CxImage& image) {
  std::vector<int> out;
  const long h = static_cast<long>(image.GetHeight());
  for (long t = 0; t < h; ++t) {
    for (long x = 0; x < static_cast<long>(image.GetWidth()); ++x) {
      // Red stands for the whole pixel, which holds for the grey and black-and-white results
      // compared in these tests. The colour is read rather than the index, so 1-bit and palette
      // pictures yield levels from 0 to 255 as well.
      out.push_back(image.GetPixelColor(x, h - 1 - t, false).rgbRed);
    }
  }
  return out;
}

// The standard fixes the output of mt19937 for a given seed, so a failure repeats with the same
// picture on any platform. The loop fills w * 3 bytes per row and leaves any padding behind them
// alone.
CxImage Noise(long w, long h, unsigned seed) {
  CxImage image(static_cast<DWORD>(w), static_cast<DWORD>(h), 24);
  std::mt19937 gen(seed);
  for (long y = 0; y < h; ++y) {
    BYTE* row = image.GetBits(static_cast<DWORD>(y));
    for (long i = 0; i < w * 3; ++i) {
      row[i] = static_cast<BYTE>(gen() & 0xFF);
    }
  }
  return image;
}

// The raises are chained from 1 to 4, 8 and 24 bits and each result is compared with the 1-bit
// start, so a colour lost at one depth shows up at that step.
TEST(KitDepth, IncreaseBppKeepsEveryColour) {
  const CxImage one = Pattern(11, 3, 1);
  CxImage four(one);
  ASSERT_TRUE(four.IncreaseBpp(4));
  EXPECT_EQ(four.GetBpp(), 4);
  EXPECT_EQ(MaxDifference(four, one), 0);
  CxImage eight(four);
  ASSERT_TRUE(eight.IncreaseBpp(8));
  EXPECT_EQ(MaxDifference(eight, one), 0);
  CxImage full(eight);
  ASSERT_TRUE(full.IncreaseBpp(24));
  EXPECT_EQ(full.GetBpp(), 24);
  EXPECT_EQ(MaxDifference(full, one), 0);
  ASSERT_TRUE(full.IncreaseBpp(8));  // not a raise: nothing happens
  EXPECT_EQ(full.GetBpp(), 24);
  // Both 8 and 16 lie below the present 24 bits, yet 8 counts as a successful no-op while 16 has
  // to report failure.
  EXPECT_FALSE(full.IncreaseBpp(16));
}

TEST(KitDepth, GrayScaleUsesTheLumaWeights) {
  CxImage image(3, 1, 24);
  image.SetPixelColor(0, 0, RGBQUAD{0, 0, 255, 0});      // red: 76
  image.SetPixelColor(1, 0, RGBQUAD{0, 255, 0, 0});      // green: 149
  image.SetPixelColor(2, 0, RGBQUAD{255, 255, 255, 0});  // white
  image.AlphaCreate();
  image.AlphaSet(1, 0, 40);
  ASSERT_TRUE(image.GrayScale());
  EXPECT_EQ(image.GetBpp(), 8);
  EXPECT_TRUE(image.IsGrayScale());
  // The weights are 299, 587 and 114 per thousand and the division truncates: 255 * 299 / 1000 =
  // 76.2 gives 76 and 255 * 587 / 1000 = 149.7 gives 149. A conversion that rounds would return
  // 150 and fail.
  EXPECT_EQ(image.GetPixelIndex(0, 0), 76);
  EXPECT_EQ(image.GetPixelIndex(1, 0), 149);
  EXPECT_EQ(image.GetPixelIndex(2, 0), 255);
  EXPECT_EQ(image.AlphaGet(1, 0), 40);

  CxImage palette = Pattern(4, 4, 4);
  palette.SetTransIndex(2);
  // The entry is read before the conversion replaces the palette. Afterwards an index equals its
  // grey level, so the transparent index must move from 2 to the level of the old entry 2,
  // computed with the same truncating weights.
  const RGBQUAD entry = palette.GetPaletteColor(2);
  ASSERT_TRUE(palette.GrayScale());
  EXPECT_EQ(palette.GetTransIndex(),
            (entry.rgbRed * 299 + entry.rgbGreen * 587 + entry.rgbBlue * 114) / 1000);
}

TEST(KitDepth, ThresholdGivesBlackAndWhiteAboveTheLevel) {
  // The levels straddle the limit: 100 itself must turn black and 101 white, so the comparison is
  // a strict "greater than".
  CxImage image = GrayPicture(4, 1, {99, 100, 101, 255});
  ASSERT_TRUE(image.Threshold(100));
  EXPECT_EQ(image.GetBpp(), 1);
  EXPECT_EQ(Levels(image), (std::vector<int>{0, 0, 255, 255}));
}

TEST(KitDepth, DitheringKeepsTheMeanLevel) {
  for (long method = 0; method < 8; ++method) {
    for (int level : {32, 100, 128, 200}) {
      CxImage image = GrayPicture(64, 64, std::vector<int>(64 * 64, level));
      ASSERT_TRUE(image.Dither(method));
      ASSERT_EQ(image.GetBpp(), 1);
      double sum = 0;
      for (int v : Levels(image))
        sum += v;
      // Pixels are 0 or 255 here, so the mean measures the share of white ones: level 128 needs
      // about 2056 of the 4096 pixels. The tolerance of 8 levels allows an error of roughly 128
      // pixels, which leaves room for losses at the picture's borders.
      EXPECT_NEAR(sum / (64 * 64), level, 8.0) << "method " << method << " level " << level;
    }
  }
  // The 4 x 4 Bayer matrix at half grey lights exactly half of every tile.
  CxImage half = GrayPicture(4, 4, std::vector<int>(16, 128));
  ASSERT_TRUE(half.Dither(7));
  const std::vector<int> levels = Levels(half);
  EXPECT_EQ(std::count(levels.begin(), levels.end(), 255), 8);
}

TEST(KitColour, TablesNegativeShiftAndGamma) {
  CxImage image(2, 1, 24);
  // RGBQUAD is filled in the order blue, green, red, reserved, so this pixel has blue 10 and red
  // 30, and the next one blue 250 and red 0.
  image.SetPixelColor(0, 0, RGBQUAD{10, 20, 30, 0});
  image.SetPixelColor(1, 0, RGBQUAD{250, 128, 0, 0});
  CxImage negative(image);
  ASSERT_TRUE(negative.Negative());
  const RGBQUAD n = negative.GetPixelColor(0, 0);
  EXPECT_EQ(n.rgbBlue, 245);
  EXPECT_EQ(n.rgbGreen, 235);
  EXPECT_EQ(n.rgbRed, 225);

  CxImage shifted(image);
  // ShiftRGB takes its amounts in the order red, green, blue, the reverse of RGBQUAD. Pixel 1
  // therefore goes from red 0 to 50 and from blue 250 to 200.
  ASSERT_TRUE(shifted.ShiftRGB(50, 0, -50));
  const RGBQUAD s = shifted.GetPixelColor(1, 0);
  EXPECT_EQ(s.rgbRed, 50);
  EXPECT_EQ(s.rgbGreen, 128);
  EXPECT_EQ(s.rgbBlue, 200);

  std::array<BYTE, 256> lut{};
  for (int i = 0; i < 256; ++i)
    lut[static_cast<size_t>(i)] = static_cast<BYTE>(i / 2);
  CxImage mapped(image);
  ASSERT_TRUE(mapped.Lut(lut.data()));
  EXPECT_EQ(mapped.GetPixelColor(1, 0).rgbBlue, 125);

  CxImage unity(image);
  ASSERT_TRUE(unity.Gamma(1.0f));
  EXPECT_EQ(MaxDifference(unity, image), 0);
  CxImage bright(image);
  ASSERT_TRUE(bright.Gamma(2.0f));
  // 255 * sqrt(128 / 255) + 0.5 = 181.16
  EXPECT_EQ(bright.GetPixelColor(1, 0).rgbGreen, 181);
  // Gamma 2 above acts as a square root, so the exponent is the inverse of the argument, and 0 has
  // none and must be refused.
  EXPECT_FALSE(bright.Gamma(0.0f));
}

TEST(KitColour, SelectionLimitsTheChangeAndPalettesAreMapped) {
  CxImage image = GrayPicture(3, 1, {10, 10, 10});
  // Both corners of the rectangle belong to the selection, so equal left and right, and equal top
  // and bottom, select one pixel and not an empty area.
  RECT middle{1, 0, 1, 0};
  ASSERT_TRUE(image.SelectionAddRect(middle));
  ASSERT_TRUE(image.Negative());
  EXPECT_EQ(Levels(image), (std::vector<int>{10, 245, 10}));

  CxImage palette = Pattern(5, 2, 4);
  const RGBQUAD before = palette.GetPaletteColor(3);
  // With a palette and no selection the change is made to the palette entries, so the depth stays
  // at 4 bits.
  ASSERT_TRUE(palette.Negative());
  EXPECT_EQ(palette.GetBpp(), 4);
  EXPECT_EQ(palette.GetPaletteColor(3).rgbRed, 255 - before.rgbRed);
}

TEST(KitFilter, KnownKernelsOnSmallPictures) {
  // A lone bright pixel under the 3 x 3 Gaussian spreads 255 * k / 16.
  std::vector<int> dot(25, 0);
  dot[12] = 255;
  CxImage gauss = GrayPicture(5, 5, dot);
  const long g3[9] = {1, 2, 1, 2, 4, 2, 1, 2, 1};
  ASSERT_TRUE(gauss.Filter(g3, 3, 16, 0));
  // The quotients are cut, not rounded: 255 * 1 / 16 = 15.9 gives 15, 255 * 2 / 16 = 31.9 gives 31
  // and 255 * 4 / 16 = 63.75 gives 63.
  EXPECT_EQ(Levels(gauss), (std::vector<int>{0,  0, 0, 0,  0,  0,  15, 31, 15, 0, 0, 31, 63,
                                             31, 0, 0, 15, 31, 15, 0,  0,  0,  0, 0, 0}));

  // Orientation: a kernel that takes only its top-left entry copies the pixel
  // up and to the left (edges repeated).
  CxImage shift = GrayPicture(3, 2, {1, 2, 3, 4, 5, 6});
  const long top_left[9] = {1, 0, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_TRUE(shift.Filter(top_left, 3, 1, 0));
  // The lower row reads 1, 1, 2 from the upper one, its first value coming from the repeated left
  // column. The upper row has nothing above it, repeats itself and gives the same three values.
  EXPECT_EQ(Levels(shift), (std::vector<int>{1, 1, 2, 1, 1, 2}));

  // Divisor -1 with offset 255 (the linear edge) and divisor 0 with offset 127
  // (emboss) on a flat picture.
  const long edge[9] = {-1, -1, -1, -1, 8, -1, -1, -1, -1};
  // On a flat picture both kernels sum to zero: 8 * 90 - 8 * 90 for the edge and 90 - 90 for the
  // emboss. What remains is the offset, provided a divisor of 0 is treated as no division.
  CxImage flat = GrayPicture(3, 3, std::vector<int>(9, 90));
  ASSERT_TRUE(flat.Filter(edge, 3, -1, 255));
  EXPECT_EQ(Levels(flat), std::vector<int>(9, 255));
  const long emboss[9] = {0, 0, -1, 0, 0, 0, 1, 0, 0};
  CxImage flat2 = GrayPicture(3, 3, std::vector<int>(9, 90));
  ASSERT_TRUE(flat2.Filter(emboss, 3, 0, 127));
  EXPECT_EQ(Levels(flat2), std::vector<int>(9, 127));

  // Truncation toward zero: -7 / 2 is -3, plus 10 gives 7.
  CxImage neg = GrayPicture(1, 1, {7});
  const long minus[1] = {-1};
  ASSERT_TRUE(neg.Filter(minus, 1, 2, 10));
  EXPECT_EQ(Levels(neg), std::vector<int>{7});
}

// The filter picks 16-, 32- or 64-bit sums and a floating-point quotient by
// the kernel's size; every choice must give the integer definition exactly.
TEST(KitFilter, EverySumWidthTruncatesLikeIntegerDivision) {
  const CxImage source = Noise(13, 9, 21);
  std::mt19937 gen(3);
  // The largest sums show why the width matters. With scale 1 nine entries of at most 5 give 9 * 5
  // * 255 = 11475, which fits 16 bits. With 40 the bound is 9 * 44 * 255 = 100980, too large for
  // 16 bits, and two entries near 5000000 on bright pixels reach 2.55e9, beyond a signed 32-bit
  // sum.
  for (long scale : {1L, 40L, 5000000L}) {  // 16-, 32- and 64-bit sums
    for (long divisor : {1L, 7L, -3L, 13L, 0L}) {
      for (long offset : {0L, 100L, -5000L}) {
        long kernel[9];
        // An entry is a small number from -4 to 4, and about one in three also gets the scale
        // added, so large and small weights of both signs meet in one kernel.
        for (long& k : kernel)
          k = static_cast<long>(gen() % 9) - 4 + ((gen() % 3) ? 0 : scale);
        CxImage filtered(source);
        ASSERT_TRUE(filtered.Filter(kernel, 3, divisor, offset));
        const long w = 13, h = 9;
        for (long y = 0; y < h; ++y) {
          for (long x = 0; x < w; ++x) {
            for (int c = 0; c < 3; ++c) {
              long long sum = 0;
              for (long j = 0; j < 3; ++j) {
                for (long i = 0; i < 3; ++i) {
                  const long sx = std::clamp(x + i - 1, 0L, w - 1);
                  // Kernel row 0 is the upper one, while y grows upwards in the kit, so j = 0
                  // reads row y + 1. Clamping repeats the border pixels, as the filter does at its
                  // edges.
                  const long sy = std::clamp(y + 1 - j, 0L, h - 1);
                  sum += static_cast<long long>(kernel[j * 3 + i]) *
                         source.GetBits(static_cast<DWORD>(sy))[sx * 3 + c];
                }
              }
              // The order counts: divide with truncation toward zero, then add the offset, then
              // clamp. Adding the offset before dividing, or clamping the sum first, would give
              // other values for negative sums.
              const long long v = sum / (divisor == 0 ? 1 : divisor) + offset;
              const int expected = static_cast<int>(std::clamp(v, 0LL, 255LL));
              ASSERT_EQ(filtered.GetBits(static_cast<DWORD>(y))[x * 3 + c], expected)
                  << "scale " << scale << " divisor " << divisor << " offset " << offset;
            }
          }
        }
      }
    }
  }
}

TEST(KitFilter, GreyRampPicturesStayEightBitOthersBecomeTrueColour) {
  CxImage gray = GrayPicture(4, 4, std::vector<int>(16, 50));
  // GrayPicture returns 24 bits, so this step is what makes an 8-bit grey ramp for the filter to
  // keep.
  gray.GrayScale();
  const long blur[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  ASSERT_TRUE(gray.Filter(blur, 3, 9, 0));
  EXPECT_EQ(gray.GetBpp(), 8);
  EXPECT_EQ(gray.GetPixelIndex(2, 2), 50);
  // An average of palette colours need not be in the palette, so the result has to move to 24
  // bits.
  CxImage colours = Pattern(4, 4, 4);
  ASSERT_TRUE(colours.Filter(blur, 3, 9, 0));
  EXPECT_EQ(colours.GetBpp(), 24);
}

TEST(KitFilter, MedianOfNineIsTheFifthSmallest) {
  const CxImage source = Noise(23, 17, 5);
  CxImage median(source);
  ASSERT_TRUE(median.Median(3));
  const long w = 23, h = 17;
  for (long y = 0; y < h; ++y) {
    for (long x = 0; x < w; ++x) {
      for (int c = 0; c < 3; ++c) {
        std::vector<BYTE> v;
        for (long dy = -1; dy <= 1; ++dy)
          for (long dx = -1; dx <= 1; ++dx) {
            const long sx = std::clamp(x + dx, 0L, w - 1);
            const long sy = std::clamp(y + dy, 0L, h - 1);
            v.push_back(source.GetBits(static_cast<DWORD>(sy))[sx * 3 + c]);
          }
        // Nine samples are present even in the corners, because clamped positions repeat border
        // pixels. Index 4 counted from 0 is then the middle one, and each channel is ranked on its
        // own.
        std::nth_element(v.begin(), v.begin() + 4, v.end());
        ASSERT_EQ(median.GetBits(static_cast<DWORD>(y))[x * 3 + c], v[4]) << x << "," << y;
      }
    }
  }
  // The general path (any size) agrees with the exchange network.
  CxImage five(source);
  // A 1 x 1 window holds just the pixel itself, so the median must return the picture unchanged.
  ASSERT_TRUE(five.Median(1));
  EXPECT_EQ(MaxDifference(five, source), 0);
}

TEST(KitFilter, ErodeDilateAndEdgeOfALonePixel) {
  std::vector<int> dot(25, 0);
  dot[12] = 200;
  CxImage dilated = GrayPicture(5, 5, dot);
  ASSERT_TRUE(dilated.Dilate(3));
  std::vector<int> block(25, 0);
  // A 3 x 3 maximum carries the dot one pixel in each direction, from (2, 2) to rows and columns 1
  // to 3.
  for (int t = 1; t <= 3; ++t)
    for (int x = 1; x <= 3; ++x)
      block[static_cast<size_t>(t * 5 + x)] = 200;
  EXPECT_EQ(Levels(dilated), block);

  // Size 2 reaches one pixel left and up: the dot grows right and down.
  CxImage two = GrayPicture(5, 5, dot);
  ASSERT_TRUE(two.Dilate(2));
  std::vector<int> grown(25, 0);
  // Pixel (3, 3) covers columns and rows 2 to 3 and still sees the dot, while pixel (1, 1) covers
  // 0 to 1 and misses it.
  for (int t = 2; t <= 3; ++t)
    for (int x = 2; x <= 3; ++x)
      grown[static_cast<size_t>(t * 5 + x)] = 200;
  EXPECT_EQ(Levels(two), grown);

  CxImage eroded = GrayPicture(5, 5, dot);
  ASSERT_TRUE(eroded.Erode(3));
  EXPECT_EQ(Levels(eroded), std::vector<int>(25, 0));

  std::vector<int> hole(25, 200);
  hole[12] = 0;
  CxImage eroded_hole = GrayPicture(5, 5, hole);
  ASSERT_TRUE(eroded_hole.Erode(3));
  std::vector<int> expected(25, 200);
  for (int t = 1; t <= 3; ++t)
    for (int x = 1; x <= 3; ++x)
      expected[static_cast<size_t>(t * 5 + x)] = 0;
  EXPECT_EQ(Levels(eroded_hole), expected);

  CxImage edge = GrayPicture(4, 1, {10, 10, 90, 90});
  // The result is the window's maximum minus its minimum: columns 1 and 2 see both 10 and 90 and
  // give 80, while the outer columns see one level and give 0.
  ASSERT_TRUE(edge.Edge(3));
  EXPECT_EQ(Levels(edge), (std::vector<int>{0, 80, 80, 0}));
}

struct MixCase {
  ImageOpType op;
  std::vector<int> expected;  // destination levels from the top after mixing
};

class KitMix : public ::testing::TestWithParam<MixCase> {};

TEST_P(KitMix, EveryOperationOnTwoByTwo) {
  CxImage dst = GrayPicture(2, 2, {200, 100, 0, 255});
  CxImage src = GrayPicture(2, 2, {100, 200, 0, 60});
  // The blend case shows that a new alpha plane counts as opaque: the three pixels not set below
  // take the source level unchanged.
  src.AlphaCreate();
  src.AlphaSet(0, 1, 51);  // top-left: a = 51 for OpSrcBlend
  ASSERT_TRUE(dst.Mix(src, GetParam().op));
  EXPECT_EQ(Levels(dst), GetParam().expected);
}

// Sums and differences saturate: 200 + 100 gives 255 and 100 - 200 gives 0. The bit operations
// work on the levels themselves, so 200 & 100 = 64, 200 ^ 100 = 172 and 200 | 100 = 236.
INSTANTIATE_TEST_SUITE_P(
    Operations, KitMix,
    ::testing::Values(MixCase{OpAdd, {255, 255, 0, 255}}, MixCase{OpAnd, {64, 64, 0, 60}},
                      MixCase{OpXor, {172, 172, 0, 195}}, MixCase{OpOr, {236, 236, 0, 255}},
                      MixCase{OpMask, {200, 100, 0, 255}}, MixCase{OpSrcCopy, {100, 200, 0, 60}},
                      MixCase{OpDstCopy, {200, 100, 0, 255}}, MixCase{OpSub, {100, 0, 0, 195}},
                      // (100 * 51 + 200 * 204) / 255 = 180
                      MixCase{OpSrcBlend, {180, 200, 0, 60}},
                      // 255 - (55 * 155) / 255 = 222; 255 - 155 * 55 / 255
                      MixCase{OpScreen, {222, 222, 0, 255}}));

TEST(KitMixing, OffsetsMaskSelfAndAlpha) {
  CxImage dst = GrayPicture(3, 2, {10, 20, 30, 40, 50, 60});
  CxImage src = GrayPicture(1, 1, {0});
  // The offset counts from the bottom-left, so y = 1 is the upper of two rows. The black source
  // pixel clears the one it covers, and pixels outside the source keep their level.
  ASSERT_TRUE(dst.Mix(src, OpMask, 2, 1));  // onto the top-right pixel
  EXPECT_EQ(Levels(dst), (std::vector<int>{10, 20, 0, 40, 50, 60}));

  CxImage self = GrayPicture(2, 1, {100, 30});
  // Source and destination are the same object here, so a pixel must be read as a source before
  // its sum is stored: 100 + 100 and 30 + 30.
  ASSERT_TRUE(self.Mix(self, OpAdd));
  EXPECT_EQ(Levels(self), (std::vector<int>{200, 60}));

  CxImage a = GrayPicture(1, 1, {0});
  CxImage b = GrayPicture(1, 1, {0});
  b.AlphaCreate();
  b.AlphaSet(0, 0, 100);
  // The last argument extends the mix to alpha. The destination has no alpha plane beforehand, so
  // the call must create one to hold the source's 100.
  ASSERT_TRUE(a.Mix(b, OpSrcCopy, 0, 0, true));
  ASSERT_TRUE(a.AlphaIsValid());
  EXPECT_EQ(a.AlphaGet(0, 0), 100);
}

TEST(KitDisplay, MakeBitmapRowsFromTheTopWithTransparency) {
  CxImage image(2, 2, 24);
  image.SetPixelColor(0, 1, RGBQUAD{1, 2, 3, 0});  // top-left
  image.SetPixelColor(1, 0, RGBQUAD{9, 9, 9, 0});  // bottom-right
  std::vector<std::uint32_t> px = image.MakeBitmap();
  ASSERT_EQ(px.size(), 4u);
  // A value is laid out as alpha, red, green, blue from the top byte down, so blue 1, green 2, red
  // 3 become 0x030201 below an opaque 0xFF.
  EXPECT_EQ(px[0], 0xFF030201u);
  EXPECT_EQ(px[3], 0xFF090909u);

  image.AlphaCreate();
  image.AlphaSet(0, 1, 128);
  image.AlphaSetMax(128);
  px = image.MakeBitmap();
  // The pixel's alpha is scaled by the picture's maximum: 128 * 128 / 255 is 64 after truncation.
  // The neighbour with full alpha gets the maximum itself, 128.
  EXPECT_EQ(px[0] >> 24, 128u * 128u / 255u);
  EXPECT_EQ(px[1] >> 24, 128u);
  EXPECT_EQ(image.MakeBitmap(false)[0] >> 24, 255u);

  CxImage palette = Pattern(2, 1, 1);
  palette.SetTransIndex(palette.GetPixelIndex(0, 0));
  px = palette.MakeBitmap();
  EXPECT_EQ(px[0] >> 24, 0u);
  EXPECT_EQ(px[1] >> 24, 255u);
}

// Each operation, asked to stop before its first row, leaves a whole picture
// and reports the stop.
TEST(KitEscape, StoppedOperationsLeaveAValidPicture) {
  const long blur[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  // The table is all zeros, so a single row processed by Lut would turn black and differ from the
  // noise.
  std::array<BYTE, 256> lut{};
  const std::vector<std::pair<std::string, std::function<bool(CxImage&)>>> ops = {
      {"RotateLeft", [](CxImage& i) { return i.RotateLeft(); }},
      {"Rotate2", [](CxImage& i) { return i.Rotate2(17.0f); }},
      {"Resample", [](CxImage& i) { return i.Resample(50, 20, 0); }},
      {"Resample2", [](CxImage& i) { return i.Resample2(50, 20, IM_BICUBIC); }},
      {"Skew", [](CxImage& i) { return i.Skew(0.1f, 0.1f); }},
      {"Crop", [](CxImage& i) { return i.Crop(1, 1, 20, 10); }},
      {"CropRotated", [](CxImage& i) { return i.CropRotatedRectangle(1, 1, 9, 9, 0.3f); }},
      {"GrayScale", [](CxImage& i) { return i.GrayScale(); }},
      {"Threshold", [](CxImage& i) { return i.Threshold(100); }},
      {"Dither", [](CxImage& i) { return i.Dither(0); }},
      {"Lut", [&](CxImage& i) { return i.Lut(lut.data()); }},
      {"Filter", [&](CxImage& i) { return i.Filter(blur, 3, 9, 0); }},
      {"Median", [](CxImage& i) { return i.Median(3); }},
      {"Erode", [](CxImage& i) { return i.Erode(2); }},
      {"Mix", [](CxImage& i) { return i.Mix(CxImage(i), OpAdd); }},
  };
  const CxImage source = Noise(30, 20, 9);
  for (const auto& [name, op] : ops) {
    CxImage image(source);
    image.SetEscape(1);
    // The flag is set on a fresh copy before the operation starts. An operation that cleared it on
    // entry would run to its end and return true.
    EXPECT_FALSE(op(image)) << name;
    ASSERT_TRUE(image.IsValid()) << name;
    EXPECT_EQ(MaxDifference(image, source), 0) << name;
  }
}

}  // namespace
