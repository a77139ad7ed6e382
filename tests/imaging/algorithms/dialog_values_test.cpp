// The numbers of the image commands' dialogs: preview and resample sizes,
// skew slopes, slider positions, colour-picker colours, colour limits and
// the save options behind the Options radios.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "imaging/algorithms/dialog_values.h"

namespace imaging {
namespace {

TEST(DialogValues, WholeNumbersRoundAndSaturate) {
  EXPECT_EQ(RoundToInt32(149.99997), 150);
  EXPECT_EQ(RoundToInt32(-2.5), -3);
  EXPECT_EQ(TruncateToInt32(-2.9), -2);
  EXPECT_EQ(RoundToInt32(1e30), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(TruncateToInt32(-1e30), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(RoundToInt32(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(RoundToInt32(std::numeric_limits<double>::infinity()),
            std::numeric_limits<std::int32_t>::max());
}

TEST(DialogValues, PreviewSizes) {
  struct Case {
    long width, height;
    PreviewSize preview;
  };
  const Case cases[] = {
      {400, 100, {200, 50}},    {150, 120, {150, 120}},  // never enlarged
      {2592, 1944, {200, 150}},                          // 149.99997 rounds to 150
      {599, 3, {200, 1}},       {1000, 2, {200, 1}},     // at least one pixel
      {100, 400, {50, 200}},    {300, 300, {200, 200}}, {1, 1, {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    EXPECT_EQ(PreviewSizeOf(c.width, c.height), c.preview);
  }
  EXPECT_EQ(PreviewScale(400, 100), 0.5f);
  EXPECT_EQ(PreviewScale(150, 120), 1.0f);
}

TEST(DialogValues, ResampleSizes) {
  const float aspect = AspectRatio(1360, 1024);
  EXPECT_EQ(HeightForWidth(100, aspect), 75);  // the dialog's start height
  EXPECT_EQ(HeightForWidth(101, aspect), 76);  // 76.05: no drift to 75
  EXPECT_EQ(WidthForHeight(76, aspect), 101);
  EXPECT_EQ(HeightForWidth(100, AspectRatio(640, 480)), 75);
  EXPECT_EQ(AspectRatio(10, 0), 1.0f);

  EXPECT_EQ(FactorSize(1.5f, 640), 960);
  EXPECT_EQ(FactorSize(1.5f, 480), 720);
  EXPECT_EQ(FactorSize(0.7f, 640), 448);  // 447.99998 truncated would be 447
  EXPECT_EQ(FactorSize(-1.5f, 240), 360);
  EXPECT_EQ(FactorSize(1e30f, 640), std::numeric_limits<std::int32_t>::max());

  for (const char* unfinished : {"1.", "1.50", "0.0", "."})
    EXPECT_TRUE(FactorTextIsUnfinished(unfinished)) << unfinished;
  for (const char* finished : {"1.5", "10", "1", ""})
    EXPECT_FALSE(FactorTextIsUnfinished(finished)) << finished;
}

TEST(DialogValues, SkewSlopesAnglesAndGains) {
  const float slope = SkewSlope(5.5f, 550);
  EXPECT_EQ(slope, 0.01f);
  EXPECT_NEAR(SkewAngleDegrees(slope), 0.573, 0.0005);
  // 0.01f x 1000 is 9.99999977: the gain is 10, not 9.
  EXPECT_EQ(SkewGain(slope), 10);
  EXPECT_EQ(SkewGain(SkewSlope(-5.0f, 480)), -10);
  EXPECT_EQ(SkewSlope(5.0f, 0), 0.0f);
}

TEST(DialogValues, GammaOfTheSlider) {
  EXPECT_EQ(GammaThousandths(123), 1230);
  // 29 x 0.01f x 1000 is 289.99999: the position is passed on exactly.
  EXPECT_EQ(GammaThousandths(29), 290);
  EXPECT_EQ(GammaThousandths(0), 0);
  EXPECT_EQ(PreviewGamma(123), 123 * 0.01f);
}

TEST(DialogValues, RotateAngles) {
  struct Case {
    const char* text;
    float angle;
  };
  const Case cases[] = {{"400", 360.0f}, {"", 0.0f},   {"abc", 0.0f}, {"45", 45.0f},
                        {"360", 360.0f}, {"-5", 0.0f}, {"nan", 0.0f}, {"inf", 360.0f}};
  for (const Case& c : cases)
    EXPECT_EQ(RotateAngleOfText(c.text), c.angle) << c.text;
  EXPECT_EQ(RotateSliderPosition(40.9f), 40);
  EXPECT_EQ(TurnSlider(310, 90), 40);
  EXPECT_EQ(TurnSlider(0, 270), 270);
  EXPECT_EQ(TurnSlider(90, 270), 0);
}

TEST(DialogValues, OpacityPositions) {
  EXPECT_EQ(OpacityPosition(0.25f), 25);
  EXPECT_EQ(OpacityPosition(0.29f), 29);  // 28.999999 truncated would be 28
  EXPECT_EQ(OpacityPosition(1.7f), 100);
  EXPECT_EQ(OpacityPosition(-1.0f), 0);
  EXPECT_EQ(OpacityPosition(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(DialogValues, Utf8TextsAreCutBetweenCharacters) {
  const struct {
    std::string_view text;
    std::size_t max;
    std::size_t fit;
  } cases[] = {{"abc", 5, 3},
               {"abcdef", 4, 4},
               {"ab\xC3\xA9", 3, 2},                // e acute would be cut after its first byte
               {"ab\xC3\xA9", 4, 4},                // it fits
               {"\xE2\x82\xAC\xE2\x82\xAC", 5, 3},  // two euro signs: one fits
               {"\xF0\x9F\x99\x82x", 3, 0},         // a four-byte character does not fit in 3
               {"", 0, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(Utf8FitLength(c.text, c.max), c.fit) << c.text << " in " << c.max;
}

TEST(DialogValues, ColorizePickerColours) {
  // RGB mode: the low bytes of the offsets, so -50 is 206.
  EXPECT_EQ(ColorizePickerStart(false, 12, 50, 50, 0, -50), RGB(50, 0, 206));
  // HSL mode: hue 12, saturation 50 at lightness 128.
  EXPECT_EQ(ColorizePickerStart(true, 12, 50, 50, 0, -50), RGB(152, 117, 103));
  // A picked colour gives its hue and saturation; lightness is dropped.
  const HueSaturation red = HueSaturationOf(RGB(255, 0, 0));
  EXPECT_EQ(red.hue, 0);
  EXPECT_EQ(red.saturation, 255);
  const HueSaturation back = HueSaturationOf(RGB(152, 117, 103));
  EXPECT_EQ(back.hue, 12);
  EXPECT_NEAR(back.saturation, 50, 1);
}

TEST(DialogValues, DecreaseBppColourLimit) {
  struct Case {
    int bits;
    bool ticked;
    long limit;
    long maximum;
  };
  const Case cases[] = {{4, false, 100, 16}, {4, true, 200, 16}, {8, true, 100, 100},
                        {8, false, 1, 256},  {1, false, 100, 2}, {1, true, 256, 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(DecreaseBppMaxColours(c.bits, c.ticked, c.limit), c.maximum)
        << c.bits << " bits, limit " << c.limit;
  }
}

TEST(DialogValues, SaveOptionRadios) {
  EXPECT_EQ(TiffRadioOf(3), 1006);   // fax group 3 shows the fax radio ...
  EXPECT_EQ(TiffOptionOf(1006), 4);  // ... and comes back as group 4
  EXPECT_EQ(TiffRadioOf(32773), 1007);
  EXPECT_EQ(TiffRadioOf(8), 1003);  // deflate has no radio: the default
  EXPECT_EQ(TiffOptionOf(1009), 5);
  EXPECT_EQ(TiffOptionOf(1010), -1);
  EXPECT_EQ(GifRadioOf(2), 1012);
  EXPECT_EQ(GifRadioOf(7), 1010);
  EXPECT_EQ(PngRadioOf(1), 1014);
  EXPECT_EQ(PngOptionOf(1013), 0);

  EXPECT_TRUE(JpegOptionIsProgressive(24));
  EXPECT_TRUE(JpegOptionIsOptimized(24));
  EXPECT_EQ(JpegOptionOf(true, true), 24u);
  // Other bits are dropped on the way back.
  const DWORD other = 0xFF;
  EXPECT_EQ(JpegOptionOf(JpegOptionIsProgressive(other), JpegOptionIsOptimized(other)), 24u);
  EXPECT_EQ(JpegOptionOf(false, false), 0u);
}

}  // namespace
}  // namespace imaging
