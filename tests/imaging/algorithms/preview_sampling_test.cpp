// The previews' box-filter reduction: each reduced pixel the rounded mean of
// the source pixels under it, and a window of the reduction made without
// reducing the rest.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "imaging/algorithms/preview_sampling.h"
#include "tests/imagekit/test_images.h"

namespace imaging {
namespace {

// A 24-bit picture whose blue, green and red are given per pixel (rows from
// the bottom, as the kit counts them).
CxImage Colours(long width, long height, const std::vector<RGBQUAD>& pixels) {
  CxImage image(static_cast<DWORD>(width), static_cast<DWORD>(height), 24);
  for (long y = 0; y < height; ++y) {
    // `pixels` is row by row, so its first `width` entries become the bottom row.
    for (long x = 0; x < width; ++x)
      image.SetPixelColor(x, y, pixels[static_cast<std::size_t>(y * width + x)]);
  }
  return image;
}

// Gives the channels in the order the tuples below are written. The fourth byte is left out; alpha
// is compared through AlphaGet instead.
std::tuple<int, int, int> Bgr(const CxImage& image, long x, long y) {
  const RGBQUAD c = image.GetPixelColor(x, y, false);
  return {c.rgbBlue, c.rgbGreen, c.rgbRed};
}

TEST(PreviewReduction, EachPixelIsTheRoundedMeanOfTheSourceUnderIt) {
  // 5 x 2 to 2 x 1: columns 0..1 and 2..4, both rows.
  const CxImage source = Colours(5, 2,
                                 {{0, 10, 255, 0},
                                  {1, 20, 255, 0},
                                  {2, 30, 0, 0},
                                  {3, 40, 0, 0},
                                  {4, 50, 0, 0},
                                  {1, 0, 255, 0},
                                  {1, 0, 254, 0},
                                  {0, 0, 0, 0},
                                  {0, 0, 0, 0},
                                  {200, 0, 0, 0}});
  // The width does not divide evenly, so the two reduced pixels cover 4 and 6 source pixels. Each
  // sum has to be divided by its own count.
  const CxImage reduced = Reduced(source, 2, 1);
  ASSERT_TRUE(reduced.IsValid());
  EXPECT_EQ(reduced.GetBpp(), 24u);
  // (0 + 1 + 1 + 1) / 4 = 0.75; (10 + 20) / 4 = 7.5 rounds up; 1019 / 4.
  EXPECT_EQ(Bgr(reduced, 0, 0), std::make_tuple(1, 8, 255));
  // (2 + 3 + 4 + 200) / 6 = 34.8; 120 / 6 = 20.
  EXPECT_EQ(Bgr(reduced, 1, 0), std::make_tuple(35, 20, 0));

  // Down to one pixel: the mean of all.
  EXPECT_EQ(Bgr(Reduced(source, 1, 1), 0, 0), std::make_tuple(21, 15, 102));
  // Up: every reduced pixel still takes one source pixel at least.
  const CxImage up = Reduced(source, 10, 4);
  // Going up, a reduced pixel takes the source pixel at its scaled-down position, rounded down:
  // (9, 3) gives 9 * 5 / 10 = 4 and 3 * 2 / 4 = 1, and (5, 1) gives 2 and 0.
  EXPECT_EQ(Bgr(up, 0, 0), Bgr(source, 0, 0));
  EXPECT_EQ(Bgr(up, 9, 3), Bgr(source, 4, 1));
  EXPECT_EQ(Bgr(up, 5, 1), Bgr(source, 2, 0));
}

TEST(PreviewReduction, PaletteColoursAndAlphaAreAveragedAndTheAlphaMaximumKept) {
  // Two palette entries in columns: the mean of their colours.
  CxImage source(4, 2, 8);
  source.SetPaletteColor(0, 0, 0, 0);
  source.SetPaletteColor(1, 255, 101, 10);  // red, green, blue
  ASSERT_TRUE(source.AlphaCreate());
  for (long y = 0; y < 2; ++y) {
    for (long x = 0; x < 4; ++x) {
      // Odd and even columns alternate between the two entries, so each reduced pixel sees both
      // equally: blue 10 / 2 = 5, green 101 / 2 = 50.5, rounded to 51, and red 255 / 2 = 127.5,
      // rounded to 128. Averaging the indices would give no such colour.
      source.SetPixelIndex(x, y, static_cast<BYTE>(x % 2));
      // Columns 0 and 1 are 255; columns 2 and 3 are 80 and 120, whose mean is 100.
      source.AlphaSet(x, y, static_cast<BYTE>(x < 2 ? 255 : 40 * x));
    }
  }
  // The maximum is carried over as a setting and not multiplied in: the first alpha stays 255
  // although the maximum is 200.
  source.AlphaSetMax(200);
  const CxImage reduced = Reduced(source, 2, 1);
  EXPECT_EQ(reduced.GetBpp(), 24u);
  EXPECT_EQ(Bgr(reduced, 0, 0), std::make_tuple(5, 51, 128));
  ASSERT_TRUE(reduced.AlphaIsValid());
  EXPECT_EQ(reduced.AlphaGet(0, 0), 255);
  EXPECT_EQ(reduced.AlphaGet(1, 0), 100);
  EXPECT_EQ(reduced.AlphaGetMax(), 200);
  // A source without an alpha layer must not gain one.
  EXPECT_FALSE(Reduced(imagekit_test::Pattern(10, 10, 24), 5, 5).AlphaIsValid());
}

TEST(PreviewReduction, AWindowIsThatPartOfTheWholeReduction) {
  for (DWORD bpp : {4u, 8u, 24u}) {
    // 333 to 97 and 251 to 61 are not whole ratios, so the source spans vary between 3 and 4
    // columns and between 4 and 5 rows. A window that counted its spans from its own corner would
    // differ from the whole reduction.
    CxImage source = imagekit_test::Pattern(333, 251, bpp);
    ASSERT_TRUE(source.AlphaCreate());
    for (long y = 0; y < 251; ++y) {
      for (long x = 0; x < 333; ++x)
        source.AlphaSet(x, y, static_cast<BYTE>(x * 7 + y));
    }
    const CxImage whole = Reduced(source, 97, 61);
    // The whole area, a piece inside it, the single last pixel at (96, 60), and a strip that ends
    // exactly at the right edge (50 + 47 = 97).
    const struct {
      long left, bottom, width, height;
    } windows[] = {{0, 0, 97, 61}, {10, 5, 40, 30}, {96, 60, 1, 1}, {50, 0, 47, 61}};
    for (const auto& w : windows) {
      SCOPED_TRACE(testing::Message() << bpp << " bits, " << w.left << ", " << w.bottom);
      const CxImage window = ReducedWindow(source, 97, 61, w.left, w.bottom, w.width, w.height);
      ASSERT_EQ(window.GetWidth(), static_cast<DWORD>(w.width));
      ASSERT_EQ(window.GetHeight(), static_cast<DWORD>(w.height));
      for (long y = 0; y < w.height; ++y) {
        for (long x = 0; x < w.width; ++x) {
          ASSERT_EQ(Bgr(window, x, y), Bgr(whole, w.left + x, w.bottom + y)) << x << ", " << y;
          ASSERT_EQ(window.AlphaGet(x, y), whole.AlphaGet(w.left + x, w.bottom + y));
        }
      }
    }
  }
}

TEST(PreviewReduction, NothingToReduceGivesNoPicture) {
  const CxImage source = imagekit_test::Pattern(10, 10, 24);
  // In order: an empty window, a reduction of no width, a window wider than the reduction, one
  // starting left of it, and one passing its top (4 + 2 = 6 of 5 rows). Windows that stick out are
  // refused, not clipped.
  const struct {
    long reduced_width, reduced_height, left, bottom, width, height;
  } cases[] = {{5, 5, 0, 0, 0, 5},
               {0, 5, 0, 0, 1, 1},
               {5, 5, 0, 0, 6, 5},
               {5, 5, -1, 0, 2, 2},
               {5, 5, 0, 4, 1, 2}};
  for (const auto& c : cases) {
    EXPECT_FALSE(ReducedWindow(source, c.reduced_width, c.reduced_height, c.left, c.bottom, c.width,
                               c.height)
                     .IsValid())
        << c.reduced_width << " " << c.left << " " << c.bottom << " " << c.width;
  }
  // A source without pixels gives an invalid picture as well, so callers have to test IsValid
  // before using the result.
  EXPECT_FALSE(Reduced(CxImage(), 5, 5).IsValid());
}

}  // namespace
}  // namespace imaging
