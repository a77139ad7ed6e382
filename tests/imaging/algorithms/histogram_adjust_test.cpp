// The histogram adjustments: the levels they give on grey pictures (where Y is
// the grey level itself), the pictures they leave alone, palette pictures
// keeping their indexes, and stopping at a chosen row.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "algorithm_pictures.h"
#include "imagekit/ximage.h"
#include "imaging/algorithms/histogram_adjust.h"

namespace {

using algorithms_test::At;
using algorithms_test::Flat;
using algorithms_test::Levels;
using algorithms_test::LevelsOf;
using algorithms_test::Rgb;
using algorithms_test::SamePicture;

using Adjustment = std::function<bool(CxImage&)>;

struct Named {
  const char* name;
  Adjustment run;
};

const std::vector<Named>& AllAdjustments() {
  static const std::vector<Named> all{
      {"Stretch", [](CxImage& i) { return i.HistogramStretch(0); }},
      {"Stretch1", [](CxImage& i) { return i.HistogramStretch(1); }},
      {"Stretch2", [](CxImage& i) { return i.HistogramStretch(2); }},
      {"Equalize", [](CxImage& i) { return i.HistogramEqualize(); }},
      {"Normalize", [](CxImage& i) { return i.HistogramNormalize(); }},
      {"Log", [](CxImage& i) { return i.HistogramLog(); }},
      {"Root", [](CxImage& i) { return i.HistogramRoot(); }},
  };
  return all;
}

TEST(HistogramStretch, AGreyRampPictureHasItsIndexesStretchedByEveryMethod) {
  for (long method : {0L, 1L, 2L, 7L}) {
    CxImage image = Levels(3, 2, {50, 100, 150, 150, 100, 50}, 8);
    EXPECT_TRUE(image.HistogramStretch(method));
    EXPECT_EQ(LevelsOf(image, true), (std::vector<int>{0, 127, 255, 255, 127, 0})) << method;
    EXPECT_TRUE(image.IsGrayScale());
    // The last row of the changing pass: 50 + 50 * 1 / 2.
    EXPECT_EQ(image.GetProgress(), 75);
  }
  // Already from 0 to 255: nothing to do.
  CxImage full = Levels(2, 1, {0, 255}, 8);
  const CxImage before(full);
  EXPECT_TRUE(full.HistogramStretch(0));
  EXPECT_TRUE(SamePicture(full, before));
}

TEST(HistogramStretch, TrueColourBrightnessStretch) {
  // 255 / (151 - 100) is 5 exactly, so the levels are exact.
  CxImage image = Levels(4, 1, {100, 120, 151, 130});
  EXPECT_TRUE(image.HistogramStretch(0));
  EXPECT_EQ(LevelsOf(image), (std::vector<int>{0, 100, 255, 150}));
  // Grey stays grey: only Y changed.
  EXPECT_EQ(At(image, 1, 0), (Rgb{100, 100, 100}));
}

TEST(HistogramStretch, ChannelStretchesLeaveFullRangesAlone) {
  // Red spans 0..255 and the others do not: one range over all channels is
  // already full, a range per channel is not.
  CxImage image = Flat(2, 1, {0, 100, 100});
  image.SetPixelColor(1, 0, algorithms_test::Quad({255, 150, 200}));
  const CxImage before(image);
  EXPECT_TRUE(image.HistogramStretch(1));
  EXPECT_TRUE(SamePicture(image, before));
  EXPECT_TRUE(image.HistogramStretch(2));
  EXPECT_EQ(At(image, 0, 0), (Rgb{0, 0, 0}));
  EXPECT_EQ(At(image, 1, 0), (Rgb{255, 255, 255}));

  CxImage full = Flat(2, 1, {0, 0, 0});
  full.SetPixelColor(1, 0, algorithms_test::Quad({255, 255, 255}));
  const CxImage full_before(full);
  EXPECT_TRUE(full.HistogramStretch(2));
  EXPECT_TRUE(SamePicture(full, full_before));

  // One range: the smallest and largest byte of any channel.
  CxImage narrow = Flat(2, 1, {60, 100, 80});
  narrow.SetPixelColor(1, 0, algorithms_test::Quad({111, 90, 70}));
  EXPECT_TRUE(narrow.HistogramStretch(1));
  EXPECT_EQ(At(narrow, 0, 0), (Rgb{0, 200, 100}));  // 255 (x - 60) / 51
  EXPECT_EQ(At(narrow, 1, 0), (Rgb{255, 150, 50}));
}

TEST(HistogramAdjustments, AUniformPicture) {
  const CxImage uniform = Flat(5, 4, {200, 120, 40});
  for (const auto& [name, run] : AllAdjustments()) {
    CxImage image(uniform);
    const bool result = run(image);
    const std::string n = name;
    if (n == "Stretch" || n == "Equalize" || n == "Normalize") {
      EXPECT_FALSE(result) << name;
      EXPECT_TRUE(SamePicture(image, uniform)) << name;
    } else if (n == "Stretch2") {
      // Each channel's one level maps onto itself.
      EXPECT_TRUE(result) << name;
      EXPECT_TRUE(SamePicture(image, uniform)) << name;
    } else {
      // Stretch1 spreads the channels' common range; Log and Root rewrite Y
      // even with nothing to spread. The picture stays one colour.
      EXPECT_TRUE(result) << name;
      EXPECT_FALSE(SamePicture(image, uniform)) << name;
      EXPECT_EQ(At(image, 0, 0), At(image, 4, 3)) << name;
    }
  }
  // One grey level other than black: Equalize has nothing to spread.
  CxImage grey = Levels(3, 1, {90, 90, 90});
  EXPECT_FALSE(grey.HistogramEqualize());
  EXPECT_EQ(LevelsOf(grey), (std::vector<int>{90, 90, 90}));
}

TEST(HistogramAdjustments, WithoutPixelsNothingHappens) {
  for (const auto& [name, run] : AllAdjustments()) {
    CxImage empty;
    EXPECT_FALSE(run(empty)) << name;
    EXPECT_FALSE(empty.IsValid());
  }
}

TEST(HistogramEqualize, MapsLevelsByTheirCumulativeCounts) {
  // Counts: 10 x 1, 20 x 1, 30 x 2; cumulative 1, 2, 4; low = count of 0 = 0.
  CxImage image = Levels(4, 1, {10, 20, 30, 30});
  EXPECT_TRUE(image.HistogramEqualize());
  EXPECT_EQ(LevelsOf(image), (std::vector<int>{63, 127, 255, 255}));
}

TEST(HistogramNormalize, AHundredByAHundredPictureTopsAt254) {
  // Row t from the top has level 20 + t: 100 pixels a level, threshold 100.
  // From below the count passes 100 at level 21, from above at 118.
  std::vector<int> levels;
  for (int t = 0; t < 100; ++t)
    levels.insert(levels.end(), 100, 20 + t);
  CxImage image = Levels(100, 100, levels);
  EXPECT_TRUE(image.HistogramNormalize());
  const std::vector<int> out = LevelsOf(image);
  auto level_of_row = [&](int t) { return out[static_cast<size_t>(t) * 100]; };
  EXPECT_EQ(level_of_row(0), 0);     // 20, below the span
  EXPECT_EQ(level_of_row(1), 0);     // 21, the span's bottom
  EXPECT_EQ(level_of_row(50), 128);  // 70: 254 * 49 / 97
  EXPECT_EQ(level_of_row(98), 254);  // 118, the span's top
  EXPECT_EQ(level_of_row(99), 255);  // 119, above it

  // Fewer than 100 pixels: threshold 0, the first and last level used.
  CxImage small = Levels(3, 1, {40, 60, 80});
  EXPECT_TRUE(small.HistogramNormalize());
  EXPECT_EQ(LevelsOf(small), (std::vector<int>{0, 127, 254}));
}

TEST(HistogramLogAndRoot, LevelsWithTheBrightestAt255) {
  const std::vector<int> levels{0, 100, 122, 123, 200, 255};
  CxImage log = Levels(6, 1, levels);
  EXPECT_TRUE(log.HistogramLog());
  EXPECT_EQ(LevelsOf(log)[0], 0);
  EXPECT_EQ(LevelsOf(log)[1], 212);
  EXPECT_EQ(LevelsOf(log)[5], 255);
  CxImage root = Levels(6, 1, levels);
  EXPECT_TRUE(root.HistogramRoot());
  EXPECT_EQ(LevelsOf(root), (std::vector<int>{0, 230, 254, 255, 255, 255}));
}

// A picture with a colour palette of 16 entries and indexes 0..15.
CxImage ColourPalettePicture() {
  CxImage image(8, 2, 4);
  for (BYTE i = 0; i < 16; ++i)
    image.SetPaletteColor(i, static_cast<BYTE>(i * 15), static_cast<BYTE>(200 - i * 9),
                          static_cast<BYTE>(30 + i * 4));
  for (long y = 0; y < 2; ++y)
    for (long x = 0; x < 8; ++x)
      image.SetPixelIndex(x, y, static_cast<BYTE>(y * 8 + x));
  return image;
}

TEST(HistogramAdjustments, PalettePicturesKeepTheirIndexesAndChangeTheirPalette) {
  const CxImage source = ColourPalettePicture();
  for (const auto& [name, run] : AllAdjustments()) {
    CxImage image(source);
    EXPECT_TRUE(run(image)) << name;
    EXPECT_EQ(LevelsOf(image, true), LevelsOf(source, true)) << name;
    bool palette_changed = false;
    for (BYTE i = 0; i < 16; ++i) {
      const RGBQUAD a = image.GetPaletteColor(i), b = source.GetPaletteColor(i);
      palette_changed |= a.rgbRed != b.rgbRed || a.rgbGreen != b.rgbGreen || a.rgbBlue != b.rgbBlue;
    }
    EXPECT_TRUE(palette_changed) << name;
  }
  // Stretch1 from the palette's own range: red 0..225, green 65..200, blue
  // 30..90 give one range 0..225.
  CxImage one(source);
  EXPECT_TRUE(one.HistogramStretch(1));
  EXPECT_EQ(one.GetPaletteColor(15).rgbRed, 255);
  EXPECT_EQ(one.GetPaletteColor(0).rgbRed, 0);
}

TEST(HistogramStretch, AReorderedGreyPaletteIsStretchedThroughItsEntries) {
  // Grey entries between 50 and 150 in scrambled order: not the ramp, so the
  // indexes stay and the entries are stretched by their grey levels.
  CxImage image(4, 1, 8);
  for (int i = 0; i < 256; ++i) {
    const BYTE v = static_cast<BYTE>(50 + (i * 37) % 101);
    image.SetPaletteColor(static_cast<BYTE>(i), v, v, v);
  }
  const BYTE indexes[] = {0, 1, 2, 3};
  for (long x = 0; x < 4; ++x)
    image.SetPixelIndex(x, 0, indexes[x]);
  ASSERT_TRUE(image.IsGrayScale());
  EXPECT_TRUE(image.HistogramStretch(0));
  for (long x = 0; x < 4; ++x)
    EXPECT_EQ(image.GetPixelIndex(x, 0), indexes[x]);
  // Entry 0 held 50, entry 1 87, entry 2 124: (v - 50) * 2.55.
  EXPECT_EQ(image.GetPaletteColor(0).rgbRed, 0);
  EXPECT_EQ(image.GetPaletteColor(1).rgbGreen, 94);
  EXPECT_EQ(image.GetPaletteColor(2).rgbBlue, 188);
}

TEST(HistogramAdjustments, EscapeAtARowKeepsTheRowsDoneAndReportsSuccess) {
  // Kit rows 0..9 with levels 10, 20, ... from the bottom; every adjustment
  // changes every row of it.
  std::vector<int> levels;
  for (int t = 0; t < 10; ++t)
    levels.insert(levels.end(), 3, 100 - 10 * t);
  const CxImage source = Levels(3, 10, levels);
  using Probed = std::function<bool(CxImage&, const imaging::HistogramRowProbe&)>;
  const std::vector<std::pair<const char*, Probed>> probed{
      {"Stretch", [](CxImage& i, auto& p) { return imaging::HistogramStretch(i, 0, p); }},
      {"Stretch2", [](CxImage& i, auto& p) { return imaging::HistogramStretch(i, 2, p); }},
      {"Equalize", [](CxImage& i, auto& p) { return imaging::HistogramEqualize(i, p); }},
      {"Normalize", [](CxImage& i, auto& p) { return imaging::HistogramNormalize(i, p); }},
      {"Log", [](CxImage& i, auto& p) { return imaging::HistogramLog(i, p); }},
      {"Root", [](CxImage& i, auto& p) { return imaging::HistogramRoot(i, p); }},
  };
  for (const auto& [name, run] : probed) {
    CxImage finished(source);
    ASSERT_TRUE(run(finished, {})) << name;
    for (long y = 0; y < 10; ++y)
      ASSERT_NE(At(finished, 0, y), At(source, 0, y)) << name << " leaves row " << y;
    for (int stop_pass : {0, 1}) {
      CxImage image(source);
      const long stop_row = 4;
      const bool result = run(image, [&](int pass, long row) {
        if (pass == stop_pass && row == stop_row)
          image.SetEscape(1);
      });
      EXPECT_TRUE(result) << name;
      for (long y = 0; y < 10; ++y) {
        const bool changed = stop_pass == 1 && y < stop_row;
        EXPECT_EQ(At(image, 0, y), At(changed ? finished : source, 0, y))
            << name << " pass " << stop_pass << " row " << y;
      }
    }
  }
}

}  // namespace
