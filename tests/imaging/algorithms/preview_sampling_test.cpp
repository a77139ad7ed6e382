// A window of a picture's nearest-pixel reduction, sampled without reducing
// the rest: the same pixels and alpha as that part of the kit's reduction.
#include <gtest/gtest.h>

#include "imaging/algorithms/preview_sampling.h"
#include "tests/imagekit/test_images.h"

namespace imaging {
namespace {

TEST(PreviewSampling, AWindowIsThatPartOfTheNearestPixelReduction) {
  for (DWORD bpp : {8u, 24u}) {
    CxImage source = imagekit_test::Pattern(333, 251, bpp);
    ASSERT_TRUE(source.AlphaCreate());
    for (long y = 0; y < 251; ++y) {
      for (long x = 0; x < 333; ++x)
        source.AlphaSet(x, y, static_cast<BYTE>(x * 7 + y));
    }
    source.AlphaSetMax(200);
    CxImage reduced;
    ASSERT_TRUE(source.Resample(97, 61, 1, &reduced));
    const struct {
      long left, bottom, width, height;
    } windows[] = {{0, 0, 97, 61}, {10, 5, 40, 30}, {96, 60, 1, 1}, {50, 0, 47, 61}};
    for (const auto& w : windows) {
      SCOPED_TRACE(testing::Message() << bpp << " bits, " << w.left << ", " << w.bottom);
      const CxImage window =
          SampleReducedWindow(source, 97, 61, w.left, w.bottom, w.width, w.height);
      ASSERT_EQ(window.GetWidth(), static_cast<DWORD>(w.width));
      ASSERT_EQ(window.GetHeight(), static_cast<DWORD>(w.height));
      EXPECT_EQ(window.AlphaGetMax(), 200);
      for (long y = 0; y < w.height; ++y) {
        for (long x = 0; x < w.width; ++x) {
          const RGBQUAD a = window.GetPixelColor(x, y, false);
          const RGBQUAD b = reduced.GetPixelColor(w.left + x, w.bottom + y, false);
          ASSERT_EQ(std::tie(a.rgbRed, a.rgbGreen, a.rgbBlue),
                    std::tie(b.rgbRed, b.rgbGreen, b.rgbBlue))
              << x << ", " << y;
          ASSERT_EQ(window.AlphaGet(x, y), reduced.AlphaGet(w.left + x, w.bottom + y));
        }
      }
    }
  }
}

TEST(PreviewSampling, NothingToSampleGivesNoPicture) {
  const CxImage source = imagekit_test::Pattern(10, 10, 24);
  EXPECT_FALSE(SampleReducedWindow(source, 5, 5, 0, 0, 0, 5).IsValid());
  EXPECT_FALSE(SampleReducedWindow(source, 0, 5, 0, 0, 1, 1).IsValid());
  EXPECT_FALSE(SampleReducedWindow(CxImage(), 5, 5, 0, 0, 1, 1).IsValid());
  EXPECT_FALSE(SampleReducedWindow(source, 5, 5, 0, 0, 5, 5).AlphaIsValid());
}

}  // namespace
}  // namespace imaging
