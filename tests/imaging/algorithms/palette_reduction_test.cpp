// Palette reduction, the standard palettes and the nearest-entry search.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "algorithm_pictures.h"
#include "imagekit/ximage.h"
#include "imaging/algorithms/nearest_colour.h"
#include "imaging/algorithms/standard_palettes.h"

namespace {

using algorithms_test::At;
using algorithms_test::Flat;
using algorithms_test::Levels;
using algorithms_test::LevelsOf;
using algorithms_test::Quad;
using algorithms_test::Rgb;
using algorithms_test::RgbOf;
using algorithms_test::SamePicture;

int ReducedIndex(Rgb colour, DWORD nbit) {
  CxImage image = Flat(2, 2, colour);
  EXPECT_TRUE(image.DecreaseBpp(nbit, false, nullptr, 0));
  EXPECT_EQ(image.GetBpp(), nbit);
  return image.GetPixelIndex(1, 1);
}

TEST(StandardPalettes, NearestEntriesOfKnownColours) {
  EXPECT_EQ(ReducedIndex({255, 0, 0}, 4), 9);
  EXPECT_EQ(ReducedIndex({255, 0, 0}, 8), 249);
  EXPECT_EQ(ReducedIndex({255, 170, 0}, 8), 16);
  // 160 is as near to 192 as to 128: the lower entry wins.
  EXPECT_EQ(ReducedIndex({160, 160, 160}, 4), 7);
}

TEST(StandardPalettes, TablesHaveTheirFamilies) {
  const auto& vga = imaging::StandardPalette16();
  EXPECT_EQ(RgbOf(vga[7]), (Rgb{192, 192, 192}));
  EXPECT_EQ(RgbOf(vga[12]), (Rgb{0, 0, 255}));
  const auto& system = imaging::StandardPalette256();
  // The reserved colours at both ends, the grey ramp between the families.
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(RgbOf(system[i]), RgbOf(vga[i])) << i;
  }
  EXPECT_EQ(RgbOf(system[255]), (Rgb{255, 255, 255}));
  EXPECT_EQ(RgbOf(system[247]), (Rgb{160, 160, 164}));
  for (size_t i = 226; i < 246; ++i) {
    const int grey = 242 - 12 * static_cast<int>(i - 226);
    EXPECT_EQ(RgbOf(system[i]), (Rgb{grey, grey, grey})) << i;
  }
  // Each family's full hue sits sixth of its twelve.
  for (size_t family = 0; family < 18; ++family) {
    const RGBQUAD full = system[10 + family * 12 + 6];
    EXPECT_TRUE(full.rgbRed >= 254 || full.rgbGreen >= 254 || full.rgbBlue >= 254) << family;
    EXPECT_EQ(std::min({full.rgbRed, full.rgbGreen, full.rgbBlue}), 0) << family;
  }
  for (const RGBQUAD& c : system) {
    EXPECT_EQ(c.rgbReserved, 0);
  }
}

TEST(StandardPalettes, SetStdPaletteByDepth) {
  CxImage eight(1, 1, 8);
  eight.SetStdPalette();
  EXPECT_EQ(RgbOf(eight.GetPaletteColor(16)), (Rgb{255, 170, 0}));
  CxImage four(1, 1, 4);
  four.SetStdPalette();
  EXPECT_EQ(RgbOf(four.GetPaletteColor(9)), (Rgb{255, 0, 0}));
  CxImage one(1, 1, 1);
  one.SetPaletteColor(1, 10, 20, 30);
  one.SetStdPalette();
  EXPECT_EQ(RgbOf(one.GetPaletteColor(1)), (Rgb{10, 20, 30}));
  CxImage empty;
  empty.SetStdPalette();
  EXPECT_FALSE(empty.IsValid());
}

TEST(NearestIndex, KitLookupRules) {
  CxImage image(1, 1, 8);
  image.SetPaletteColor(3, 10, 10, 10);
  image.SetPaletteColor(4, 10, 10, 10);
  image.SetPaletteColor(5, 200, 0, 0);
  // Equal entries: the lower index.
  EXPECT_EQ(image.GetNearestIndex(Quad({10, 10, 10})), 3);
  // The answer is remembered per colour, all four bytes: the same colour
  // keeps its answer while the palette changes behind the cache's back, a
  // colour differing in the fourth byte is searched again.
  image.GetPalette()[2] = RGBQUAD{10, 10, 10, 0};
  EXPECT_EQ(image.GetNearestIndex(Quad({10, 10, 10})), 3);
  RGBQUAD other = Quad({10, 10, 10});
  other.rgbReserved = 1;
  EXPECT_EQ(image.GetNearestIndex(other), 2);
  // A new palette clears the cache.
  EXPECT_EQ(image.GetNearestIndex(Quad({255, 0, 0})), 5);
  image.SetStdPalette();
  EXPECT_EQ(image.GetNearestIndex(Quad({255, 0, 0})), 249);
  // Only the important colours are searched.
  image.SetClrImportant(16);
  EXPECT_EQ(image.GetNearestIndex(Quad({255, 170, 0})), 15);
}

TEST(NearestIndex, SortedSearchGivesTheKitsAnswers) {
  std::mt19937 gen(9);
  for (int round = 0; round < 40; ++round) {
    CxImage image(1, 1, 8);
    for (int i = 0; i < 256; ++i) {
      // Few distinct values, so that equal distances are common.
      image.SetPaletteColor(static_cast<BYTE>(i), static_cast<BYTE>(gen() % 8 * 36),
                            static_cast<BYTE>(gen() % 8 * 36), static_cast<BYTE>(gen() % 8 * 36));
    }
    const DWORD important = round % 3 == 0 ? 1 + gen() % 255 : 0;
    image.SetClrImportant(important);
    imaging::NearestColour search(image.GetPalette(), important != 0 ? important : 256);
    for (int i = 0; i < 500; ++i) {
      const Rgb c{static_cast<int>(gen() % 256), static_cast<int>(gen() % 256),
                  static_cast<int>(gen() % 256)};
      ASSERT_EQ(search.Find(static_cast<BYTE>(c.r), static_cast<BYTE>(c.g), static_cast<BYTE>(c.b)),
                image.GetNearestIndex(Quad(c)))
          << round << ": " << c.r << " " << c.g << " " << c.b;
    }
  }
}

TEST(DecreaseBpp, DiffusedMiddleGreyAlternates) {
  CxImage image = Flat(6, 4, {128, 128, 128});
  ASSERT_TRUE(image.DecreaseBpp(1, true, nullptr, 0));
  EXPECT_EQ(image.GetBpp(), 1);
  // Rows from the top; the bottom row (diffused first) starts white.
  EXPECT_EQ(LevelsOf(image, true), (std::vector<int>{0, 1, 0, 1, 0, 1,  //
                                                     1, 0, 1, 0, 1, 0,  //
                                                     0, 1, 0, 1, 0, 1,  //
                                                     1, 0, 1, 0, 1, 0}));
  // Without diffusion 128 is nearer to white.
  CxImage plain = Flat(6, 4, {128, 128, 128});
  ASSERT_TRUE(plain.DecreaseBpp(1, false, nullptr, 0));
  EXPECT_EQ(LevelsOf(plain, true), std::vector<int>(24, 1));
}

TEST(DecreaseBpp, ErrorsLeavingThePictureAreDropped) {
  // The white first pixel's negative error: its share for the column before
  // the first goes nowhere, and a share of -127 * 2 / 16 truncates to -15.
  CxImage image = Levels(3, 2, {200, 160, 60, 128, 60, 60});
  ASSERT_TRUE(image.DecreaseBpp(1, true, nullptr, 0));
  EXPECT_EQ(LevelsOf(image, true), (std::vector<int>{1, 0, 1, 1, 0, 0}));
}

TEST(DecreaseBpp, WhenNothingIsToBeDone) {
  CxImage eight = Levels(2, 1, {3, 250}, 8);
  const CxImage before(eight);
  EXPECT_TRUE(eight.DecreaseBpp(8, true, nullptr, 0));
  EXPECT_TRUE(SamePicture(eight, before));
  // An important-colours count already below the one asked for.
  eight.SetClrImportant(10);
  const CxImage limited(eight);
  EXPECT_TRUE(eight.DecreaseBpp(8, false, nullptr, 20));
  EXPECT_TRUE(SamePicture(eight, limited));
  // 24 bits has no palette to reduce to; nor can a depth be raised.
  CxImage rgb = Flat(2, 2, {1, 2, 3});
  EXPECT_FALSE(rgb.DecreaseBpp(24, false, nullptr, 16));
  CxImage four(2, 2, 4);
  EXPECT_FALSE(four.DecreaseBpp(8, false, nullptr, 0));
  EXPECT_FALSE(rgb.DecreaseBpp(2, false, nullptr, 0));
  EXPECT_EQ(rgb.GetBpp(), 24);
  CxImage empty;
  EXPECT_FALSE(empty.DecreaseBpp(8, false, nullptr, 0));
}

TEST(DecreaseBpp, SameDepthRequantisesToFewerColours) {
  CxImage image = Levels(3, 1, {0, 100, 255}, 8);
  ASSERT_TRUE(image.DecreaseBpp(8, false, nullptr, 5));
  EXPECT_EQ(image.GetClrImportant(), 5u);
  // The standard palette's first five: black, maroon, green, olive, navy.
  EXPECT_EQ(LevelsOf(image, true), (std::vector<int>{0, 3, 3}));
}

TEST(DecreaseBpp, GivenPaletteAlphaAndSelectionCarryOver) {
  CxImage image = Flat(2, 1, {250, 10, 10});
  image.SetPixelColor(1, 0, Quad({10, 10, 250}));
  ASSERT_TRUE(image.AlphaCreate());
  image.AlphaSet(1, 0, 33);
  ASSERT_TRUE(image.SelectionAddPixel(0, 0));
  image.SetJpegQuality(55);
  const RGBQUAD palette[2] = {Quad({0, 0, 255}), Quad({255, 0, 0})};
  ASSERT_TRUE(image.DecreaseBpp(1, false, palette, 0));
  EXPECT_EQ(image.GetPixelIndex(0, 0), 1);
  EXPECT_EQ(image.GetPixelIndex(1, 0), 0);
  EXPECT_EQ(image.AlphaGet(1, 0), 33);
  EXPECT_TRUE(image.SelectionIsValid());
  EXPECT_EQ(image.GetJpegQuality(), 55);
  EXPECT_EQ(RgbOf(image.GetPaletteColor(1)), (Rgb{255, 0, 0}));
  // A 1-bit source ends with black and white again.
  ASSERT_TRUE(image.DecreaseBpp(1, false, palette, 2));
  EXPECT_EQ(RgbOf(image.GetPaletteColor(1)), (Rgb{255, 255, 255}));
}

TEST(DecreaseBpp, PaletteSourceDiffusesLikeItsColours) {
  // The diffused errors are not forced back onto the source's own palette.
  std::mt19937 gen(4);
  CxImage paletted(7, 5, 8);
  for (int i = 0; i < 256; ++i) {
    paletted.SetPaletteColor(static_cast<BYTE>(i), static_cast<BYTE>(gen()),
                             static_cast<BYTE>(gen()), static_cast<BYTE>(gen()));
  }
  for (long y = 0; y < 5; ++y) {
    for (long x = 0; x < 7; ++x) {
      paletted.SetPixelIndex(x, y, static_cast<BYTE>(x * 40 + y * 7));
    }
  }
  CxImage rgb(paletted);
  ASSERT_TRUE(rgb.IncreaseBpp(24));
  ASSERT_TRUE(paletted.DecreaseBpp(4, true, nullptr, 0));
  ASSERT_TRUE(rgb.DecreaseBpp(4, true, nullptr, 0));
  EXPECT_EQ(LevelsOf(paletted, true), LevelsOf(rgb, true));
}

}  // namespace
