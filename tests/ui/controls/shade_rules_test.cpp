// The shaded button's bitmap and its shading.
#include <gtest/gtest.h>

#include <tuple>

#include "platform/random15.h"
#include "ui/controls/shaded_owner_button.h"

bool operator==(const RGBQUAD& a, const RGBQUAD& b) {
  return a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue;
}
void PrintTo(const RGBQUAD& q, std::ostream* os) {
  *os << "rgb(" << int(q.rgbRed) << ',' << int(q.rgbGreen) << ',' << int(q.rgbBlue) << ')';
}

namespace ui {
namespace {

TEST(ShadeBitmap, CreateLaysOutHeaderPaletteAndPaddedRows) {
  CShadeBitmap bitmap;
  ASSERT_NE(bitmap.Create(15, 20, 8), nullptr);
  EXPECT_EQ(bitmap.Width(), 15);
  EXPECT_EQ(bitmap.Height(), 20);
  EXPECT_EQ(bitmap.RowBytes(), 16);
  EXPECT_EQ(bitmap.PaletteSize(), 256);
  CShadeBitmap mono;
  ASSERT_NE(mono.Create(33, 2, 1), nullptr);
  EXPECT_EQ(mono.RowBytes(), 8);
  EXPECT_EQ(mono.PaletteSize(), 2);
  CShadeBitmap deep;
  ASSERT_NE(deep.Create(3, 1, 24), nullptr);
  EXPECT_EQ(deep.PaletteSize(), 0);
  EXPECT_EQ(deep.RowBytes(), 12);
  // Sizes and depths that cannot be made leave the bitmap empty.
  for (auto [w, h, bits] : {std::tuple{-1, 5, 8}, std::tuple{5, -1, 8}, std::tuple{5, 5, 7},
                            std::tuple{100000, 100000, 32}}) {
    CShadeBitmap bad;
    EXPECT_EQ(bad.Create(w, h, bits), nullptr);
    EXPECT_TRUE(bad.IsEmpty());
  }
}

TEST(ShadeBitmap, PaletteBlendAndCopy) {
  CShadeBitmap bitmap;
  bitmap.Create(2, 2, 8);
  bitmap.SetPaletteIndex(0, 0, 0, 0);
  bitmap.SetPaletteIndex(1, 200, 100, 50);
  bitmap.SetPaletteIndex(256, 9, 9, 9);  // past the palette: ignored
  bitmap.Bits()[0] = 1;
  bitmap.BlendPalette(RGB(55, 55, 255), 5);
  EXPECT_EQ(bitmap.PaletteEntry(0), (RGBQUAD{12, 2, 2, 0}));
  // (55 x 5 + 200 x 95) / 100 = 192, (55 x 5 + 100 x 95) / 100 = 97,
  // (255 x 5 + 50 x 95) / 100 = 60.
  EXPECT_EQ(bitmap.PaletteEntry(1), (RGBQUAD{60, 97, 192, 0}));

  CShadeBitmap copy;
  copy.Copy(bitmap);
  EXPECT_EQ(copy.PaletteEntry(1), bitmap.PaletteEntry(1));
  EXPECT_EQ(copy.PixelIndex(0, 0), 1);
  // Above 100 % counts as 100 %.
  copy.BlendPalette(RGB(1, 2, 3), 250);
  EXPECT_EQ(copy.PaletteEntry(1), (RGBQUAD{3, 2, 1, 0}));
  EXPECT_EQ(bitmap.PaletteEntry(1), (RGBQUAD{60, 97, 192, 0}));  // the source is untouched
}

TEST(VerticalShade, PaletteRunsFromShadowThroughFaceToHighlight) {
  CShadeBitmap face;
  MakeVerticalShade(face, 4, 4, 8, RGB(0, 0, 0), RGB(128, 128, 128), RGB(255, 255, 255),
                    RGB(0, 0, 0), 0, [] { return 0; });
  struct Case {
    int index;
    BYTE value;
  };
  // Entry 128 is set twice; the second value, (128 x 127 + 255) / 128, stays.
  for (const Case c : {Case{0, 0}, Case{64, 64}, Case{127, 127}, Case{128, 128}, Case{129, 129},
                       Case{200, 200}, Case{255, 255}}) {
    EXPECT_EQ(face.PaletteEntry(c.index).rgbRed, c.value) << c.index;
  }
}

TEST(VerticalShade, RowsRunDarkToLightWithBoundedNoise) {
  // Noise at its lowest and highest: each pixel moves by -8 or +8.
  for (int noise : {0, 32767}) {
    CShadeBitmap face;
    MakeVerticalShade(face, 15, 20, 8, RGB(0, 0, 0), RGB(128, 128, 128), RGB(255, 255, 255),
                      RGB(55, 55, 255), 5, [noise] { return noise; });
    const int grain = noise == 0 ? -8 : 8;
    // Row r from the bottom has index 8 + r x 239 / 20.
    EXPECT_EQ(face.PixelIndex(0, 0), 8 + grain);
    EXPECT_EQ(face.PixelIndex(14, 10), 8 + 10 * 239 / 20 + grain);
    EXPECT_EQ(face.PixelIndex(3, 19), 8 + 19 * 239 / 20 + grain);
  }
  // Granularity 0: a divisor of 32767, so only the very top value adds 1.
  CShadeBitmap smooth;
  int calls = 0;
  MakeVerticalShade(smooth, 2, 2, 0, RGB(0, 0, 0), RGB(128, 128, 128), RGB(255, 255, 255),
                    RGB(0, 0, 0), 0, [&calls] { return calls++ == 0 ? 32767 : 32766; });
  EXPECT_EQ(smooth.PixelIndex(0, 0), 1);
  EXPECT_EQ(smooth.PixelIndex(1, 0), 0);
  EXPECT_EQ(smooth.PixelIndex(0, 1), 127);
  // A large granularity wraps round modulo 256 instead of overflowing.
  CShadeBitmap coarse;
  MakeVerticalShade(coarse, 1, 1, 200, RGB(0, 0, 0), RGB(128, 128, 128), RGB(255, 255, 255),
                    RGB(0, 0, 0), 0, [] { return 0; });
  EXPECT_EQ(coarse.PixelIndex(0, 0), 0);
}

TEST(VerticalShade, ASeededGeneratorRepeatsAndARunningOneDoesNot) {
  auto shade = [](platform::Random15& rng) {
    CShadeBitmap face;
    MakeVerticalShade(face, 15, 20, 8, RGB(0, 0, 0), RGB(128, 128, 128), RGB(255, 255, 255),
                      RGB(55, 55, 255), 5, [&rng] { return rng.Next(); });
    return face.ToImage();
  };
  platform::Random15 a(7), b(7);
  const QImage first = shade(a);
  EXPECT_EQ(first, shade(b));
  EXPECT_NE(first, shade(a));  // the sequence went on
}

}  // namespace
}  // namespace ui
