// Colour-space conversions, the channel splits and Combine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "algorithm_pictures.h"
#include "imagekit/ximage.h"

namespace {

using algorithms_test::At;
using algorithms_test::Flat;
using algorithms_test::Quad;
using algorithms_test::Rgb;
using algorithms_test::RgbOf;

// Components of a colour of another space: first, second, third.
Rgb Components(RGBQUAD q) {
  // Conversions return their result in an RGBQUAD, the first component in rgbRed, the second in
  // rgbGreen, the third in rgbBlue. For HSL that is hue, saturation, lightness.
  return RgbOf(q);
}

struct ConversionCase {
  const char* name;
  // HSLtoRGB is overloaded; this pointer type picks the form that takes an RGBQUAD, not a
  // COLORREF.
  RGBQUAD (*convert)(RGBQUAD);
  Rgb in;
  Rgb out;
};

TEST(ColourSpaces, KnownValues) {
  // The numbers pin the byte rounding as well: red becomes hue 0, saturation 255, lightness 128,
  // and that converts back to 255, 1, 1, not to pure red. Greys have no hue of their own: white
  // and black report 170, and hue 77 has no effect when saturation is 0.
  const ConversionCase cases[] = {
      {"HSL of white", CxImage::RGBtoHSL, {255, 255, 255}, {170, 0, 255}},
      {"HSL of red", CxImage::RGBtoHSL, {255, 0, 0}, {0, 255, 128}},
      {"HSL of blue", CxImage::RGBtoHSL, {0, 0, 255}, {170, 255, 128}},
      {"HSL of brown", CxImage::RGBtoHSL, {128, 64, 32}, {14, 153, 80}},
      {"HSL of black", CxImage::RGBtoHSL, {0, 0, 0}, {170, 0, 0}},
      // A hue below the red axis wraps to the top of the byte.
      {"HSL of purple-red", CxImage::RGBtoHSL, {255, 0, 40}, {249, 255, 128}},
      {"RGB of hue 0", CxImage::HSLtoRGB, {0, 255, 128}, {255, 1, 1}},
      {"RGB of hue 12", CxImage::HSLtoRGB, {12, 50, 128}, {152, 117, 103}},
      {"RGB of grey", CxImage::HSLtoRGB, {77, 0, 128}, {128, 128, 128}},
      {"YUV of white", CxImage::RGBtoYUV, {255, 255, 255}, {255, 128, 128}},
      {"YUV of red", CxImage::RGBtoYUV, {255, 0, 0}, {76, 85, 255}},
      {"RGB of YUV grey", CxImage::YUVtoRGB, {100, 128, 128}, {100, 100, 100}},
      {"RGB of YUV blue", CxImage::YUVtoRGB, {29, 255, 107}, {0, 0, 253}},
      {"YIQ of white", CxImage::RGBtoYIQ, {255, 255, 255}, {254, 127, 128}},
      {"RGB of YIQ", CxImage::YIQtoRGB, {254, 127, 128}, {253, 254, 255}},
      {"XYZ of white", CxImage::RGBtoXYZ, {255, 255, 255}, {242, 255, 255}},
      {"RGB of XYZ white", CxImage::XYZtoRGB, {242, 255, 255}, {253, 255, 254}},
      {"RGB of XYZ red", CxImage::XYZtoRGB, {105, 54, 4}, {255, 0, 0}},
  };
  for (const ConversionCase& c : cases) {
    EXPECT_EQ(Components(c.convert(Quad(c.in))), c.out) << c.name;
  }
  // The second form reads hue, saturation and lightness from a COLORREF.
  EXPECT_EQ(RgbOf(CxImage::HSLtoRGB(RGB(12, 50, 128))), (Rgb{152, 117, 103}));
  // RGBQUAD lists blue first, so this is lightness 128, saturation 50, hue 12. The incoming
  // reserved byte 99 must not be passed on.
  EXPECT_EQ(CxImage::HSLtoRGB(RGBQUAD{128, 50, 12, 99}).rgbReserved, 0);
}

// Hue is in degrees and the result moves between the two levels: at 30 it is halfway up, 0.25 +
// 0.5 x 30 / 60 = 0.5; at 120 on the upper level; at 210 halfway down; at 300 on the lower. 390
// becomes 30 and -150 becomes 210.
TEST(ColourSpaces, HueToRgbSteps) {
  EXPECT_FLOAT_EQ(CxImage::HueToRGB(0.25f, 0.75f, 30.0f), 0.5f);
  EXPECT_FLOAT_EQ(CxImage::HueToRGB(0.25f, 0.75f, 120.0f), 0.75f);
  EXPECT_FLOAT_EQ(CxImage::HueToRGB(0.25f, 0.75f, 210.0f), 0.5f);
  EXPECT_FLOAT_EQ(CxImage::HueToRGB(0.25f, 0.75f, 300.0f), 0.25f);
  // One turn is taken off above 360 or added below 0.
  EXPECT_FLOAT_EQ(CxImage::HueToRGB(0.25f, 0.75f, 390.0f), 0.5f);
  EXPECT_FLOAT_EQ(CxImage::HueToRGB(0.25f, 0.75f, -150.0f), 0.5f);
}

// HSLtoRGB has no clamp: every input must land in the byte without wrapping,
// which shows as the lightness of the result staying next to the input's.
TEST(ColourSpaces, EveryHslColourConvertsWithoutWrapping) {
  for (int h = 0; h < 256; ++h) {
    for (int s = 0; s < 256; ++s) {
      for (int l = 0; l < 256; ++l) {
        const RGBQUAD c = CxImage::HSLtoRGB(
            RGBQUAD{static_cast<BYTE>(l), static_cast<BYTE>(s), static_cast<BYTE>(h), 0});
        const int hi = std::max({c.rgbRed, c.rgbGreen, c.rgbBlue});
        const int lo = std::min({c.rgbRed, c.rgbGreen, c.rgbBlue});
        // Rounding may move the midpoint of the largest and smallest component by one. A component
        // wrapped from 256 to 0 in a near-white colour would pull it down to about 127. FAIL
        // leaves the test at the first bad colour, so the sixteen million cases cannot flood the
        // output.
        if (std::abs((hi + lo) / 2 - l) > 1) {
          FAIL() << "hsl " << h << " " << s << " " << l << " gives " << int(c.rgbRed) << " "
                 << int(c.rgbGreen) << " " << int(c.rgbBlue);
        }
      }
    }
  }
}

TEST(ColourSpaces, HslRoundTripKeepsLightness) {
  std::mt19937 gen(5);
  for (int i = 0; i < 20000; ++i) {
    // The cast keeps the low byte of each draw, and the fixed seed gives the same 20000 colours on
    // each run. Only lightness is compared, since byte rounding can change the colour itself on
    // the way back.
    const RGBQUAD c{static_cast<BYTE>(gen()), static_cast<BYTE>(gen()), static_cast<BYTE>(gen()),
                    0};
    const RGBQUAD hsl = CxImage::RGBtoHSL(c);
    const RGBQUAD back = CxImage::HSLtoRGB(hsl);
    ASSERT_LE(std::abs(CxImage::RGBtoHSL(back).rgbBlue - hsl.rgbBlue), 1)
        << int(c.rgbRed) << " " << int(c.rgbGreen) << " " << int(c.rgbBlue);
  }
}

// A 3 x 2 picture of distinct colours, with a palette twin.
CxImage Colours() {
  CxImage image(3, 2, 24);
  const Rgb colours[6] = {{255, 255, 255}, {255, 0, 0}, {0, 128, 255},
                          {128, 64, 32},   {0, 0, 0},   {17, 200, 99}};
  for (long i = 0; i < 6; ++i) {
    image.SetPixelColor(i % 3, i / 3, Quad(colours[i]));
  }
  return image;
}

TEST(ChannelSplit, ChannelsHoldTheConvertedComponents) {
  CxImage image = Colours();
  CxImage h, s, l;
  ASSERT_TRUE(image.SplitHSL(&h, &s, &l));
  for (CxImage* ch : {&h, &s, &l}) {
    ASSERT_EQ(ch->GetBpp(), 8);
    ASSERT_EQ(ch->GetWidth(), 3u);
    ASSERT_TRUE(ch->IsGrayScale());
  }
  for (long y = 0; y < 2; ++y) {
    for (long x = 0; x < 3; ++x) {
      // The expected values come from RGBtoHSL itself, so this checks that each component lands in
      // the right channel and place; KnownValues checks the numbers.
      const RGBQUAD want = CxImage::RGBtoHSL(image.GetPixelColor(x, y));
      EXPECT_EQ(h.GetPixelIndex(x, y), want.rgbRed);
      EXPECT_EQ(s.GetPixelIndex(x, y), want.rgbGreen);
      EXPECT_EQ(l.GetPixelIndex(x, y), want.rgbBlue);
    }
  }
}

// Cyan, magenta and yellow are 255 less red, green and blue, with no black taken out: 10, 200, 30
// gives 245, 55, 225. The fourth channel is a weighted grey whose weights add up to 1024: 126770
// >> 10 = 123, and 255 for white.
TEST(ChannelSplit, CmykOfWhiteAndBlackIsTheGreyLevel) {
  CxImage image = Flat(2, 2, {255, 255, 255});
  image.SetPixelColor(1, 1, Quad({10, 200, 30}));
  CxImage c, m, y, k;
  ASSERT_TRUE(image.SplitCMYK(&c, &m, &y, &k));
  EXPECT_EQ(c.GetPixelIndex(0, 0), 0);
  EXPECT_EQ(m.GetPixelIndex(0, 0), 0);
  EXPECT_EQ(y.GetPixelIndex(0, 0), 0);
  EXPECT_EQ(k.GetPixelIndex(0, 0), 255);
  EXPECT_EQ(c.GetPixelIndex(1, 1), 245);
  EXPECT_EQ(m.GetPixelIndex(1, 1), 55);
  EXPECT_EQ(y.GetPixelIndex(1, 1), 225);
  EXPECT_EQ(k.GetPixelIndex(1, 1), (601 * 200 + 306 * 10 + 117 * 30) >> 10);
}

TEST(ChannelSplit, OnlyRequestedOutputsChange) {
  CxImage image = Colours();
  CxImage g;
  const CxImage untouched = Flat(1, 1, {1, 2, 3});
  ASSERT_TRUE(image.SplitRGB(nullptr, &g, nullptr));
  EXPECT_EQ(g.GetPixelIndex(1, 0), 0);
  EXPECT_EQ(g.GetPixelIndex(2, 0), 128);
  EXPECT_EQ(At(untouched, 0, 0), (Rgb{1, 2, 3}));
  // A palette picture splits by its colours, and may be its own output.
  CxImage grey(2, 1, 8);
  grey.SetPixelIndex(1, 0, 200);
  // Source and output are the same object, so the source has to be read before the output replaces
  // it.
  ASSERT_TRUE(grey.SplitYUV(&grey, nullptr, nullptr));
  EXPECT_EQ(grey.GetPixelIndex(1, 0), 200);
}

TEST(ChannelSplit, RefusesWithoutOutputsOrPixels) {
  CxImage image = Colours();
  const CxImage before(image);
  EXPECT_FALSE(image.SplitRGB(nullptr, nullptr, nullptr));
  EXPECT_FALSE(image.SplitCMYK(nullptr, nullptr, nullptr, nullptr));
  EXPECT_TRUE(algorithms_test::SamePicture(image, before));
  CxImage empty;
  CxImage out = Flat(1, 1, {9, 9, 9});
  // The refusal must come before the output is touched; out still holds its 9s.
  EXPECT_FALSE(empty.SplitXYZ(&out, nullptr, nullptr));
  EXPECT_EQ(At(out, 0, 0), (Rgb{9, 9, 9}));
}

TEST(ChannelCombine, RgbSplitAndCombineIsIdentity) {
  std::mt19937 gen(3);
  CxImage image(6, 5, 24);
  for (long y = 0; y < 5; ++y) {
    for (long x = 0; x < 6; ++x) {
      image.SetPixelColor(
          x, y,
          RGBQUAD{static_cast<BYTE>(gen()), static_cast<BYTE>(gen()), static_cast<BYTE>(gen()), 0});
    }
  }
  CxImage r, g, b, out;
  ASSERT_TRUE(image.SplitRGB(&r, &g, &b));
  // Colour space 0 takes the channels as red, green and blue without conversion, which is why an
  // exact match can be asked for.
  ASSERT_TRUE(out.Combine(&r, &g, &b, nullptr, 0));
  EXPECT_EQ(out.GetBpp(), 24);
  EXPECT_FALSE(out.AlphaIsValid());
  EXPECT_TRUE(algorithms_test::SamePicture(out, image));
}

TEST(ChannelCombine, ConvertsBySpaceResizesChannelsAndTakesAlpha) {
  // Channel 1 is 2 x 1; the others (and alpha) 1 x 1, stretched in place.
  CxImage h(2, 1, 8), s(1, 1, 8), l(1, 1, 8), a(1, 1, 8);
  h.SetPixelIndex(0, 0, 12);
  h.SetPixelIndex(1, 0, 12);
  s.SetPixelIndex(0, 0, 50);
  l.SetPixelIndex(0, 0, 128);
  a.SetPixelIndex(0, 0, 77);
  CxImage out;
  // The first channel sets the size, and the caller's own s and a are 2 wide after the call.
  // Colour space 1 reads the channels as HSL: 12, 50, 128 gives 152, 117, 103, as in KnownValues.
  ASSERT_TRUE(out.Combine(&h, &s, &l, &a, 1));
  EXPECT_EQ(s.GetWidth(), 2u);
  EXPECT_EQ(a.GetWidth(), 2u);
  ASSERT_EQ(out.GetWidth(), 2u);
  EXPECT_EQ(At(out, 1, 0), (Rgb{152, 117, 103}));
  ASSERT_TRUE(out.AlphaIsValid());
  EXPECT_EQ(out.AlphaGet(1, 0), 77);
  EXPECT_EQ(out.GetType(), CXIMAGE_FORMAT_UNKNOWN);
  // A colour space beyond the table combines the channels unchanged.
  ASSERT_TRUE(out.Combine(&h, &s, &l, nullptr, 9));
  EXPECT_EQ(At(out, 0, 0), (Rgb{12, 50, 128}));
}

TEST(ChannelCombine, RefusesMissingOrWrongChannelsAndKeepsTheImage) {
  CxImage r(2, 2, 8), g(2, 2, 8), colour = Flat(2, 2, {1, 2, 3});
  CxImage image = Flat(1, 1, {40, 50, 60});
  // Refused in turn: a missing channel, a colour picture as channel, a colour picture as alpha,
  // and an empty first channel. image must keep its pixel through all four.
  EXPECT_FALSE(image.Combine(&r, &g, nullptr, nullptr, 0));
  EXPECT_FALSE(image.Combine(&r, &g, &colour, nullptr, 0));
  EXPECT_FALSE(image.Combine(&r, &g, &g, &colour, 0));
  CxImage empty;
  EXPECT_FALSE(image.Combine(&empty, &g, &g, nullptr, 0));
  EXPECT_EQ(At(image, 0, 0), (Rgb{40, 50, 60}));
  // A channel may be the image itself.
  ASSERT_TRUE(r.Combine(&r, &g, &g, nullptr, 0));
  EXPECT_EQ(r.GetBpp(), 24);
}

}  // namespace
