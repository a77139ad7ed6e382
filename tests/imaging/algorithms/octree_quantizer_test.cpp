// The octree quantizer: leaves, merging, grouping into small palettes, and
// the packed bitmaps it reads.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "algorithm_pictures.h"
#include "imagekit/ximage.h"
#include "imaging/algorithms/octree_quantizer.h"

namespace {

using algorithms_test::Quad;
using algorithms_test::Rgb;
using algorithms_test::RgbOf;

// The quantizer with its insertion step reachable, to feed large counts.
class OctreeProbe : public COctreeQuantizer {
 public:
  using COctreeQuantizer::COctreeQuantizer;
  using COctreeQuantizer::InsertColor;
};

// A 24-bit picture with the colours in a row, each repeated `times`.
CxImage Row(const std::vector<Rgb>& colours, int times = 1) {
  CxImage image(static_cast<DWORD>(colours.size() * times), 1, 24);
  long x = 0;
  for (const Rgb& c : colours) {
    for (int i = 0; i < times; ++i) {
      image.SetPixelColor(x++, 0, Quad(c));
    }
  }
  return image;
}

std::vector<RGBQUAD> PaletteOf(COctreeQuantizer& q, const CxImage& image, size_t entries) {
  EXPECT_TRUE(q.AddImage(std::span<const BYTE>(image.GetDIB(), image.GetSize())));
  std::vector<RGBQUAD> palette(entries, RGBQUAD{0, 0, 0, 0});
  q.BuildPalette(palette);
  return palette;
}

TEST(OctreeQuantizer, ThreeColoursGiveThreeEntries) {
  COctreeQuantizer q(16, 8);
  const CxImage image = Row({{250, 0, 0}, {0, 0, 250}, {0, 250, 0}, {250, 0, 0}});
  const std::vector<RGBQUAD> palette = PaletteOf(q, image, 16);
  EXPECT_EQ(q.LeafCount(), 3u);
  // Tree order: the child index is red bit << 2 | green bit << 1 | blue bit.
  EXPECT_EQ(RgbOf(palette[0]), (Rgb{0, 0, 250}));
  EXPECT_EQ(RgbOf(palette[1]), (Rgb{0, 250, 0}));
  EXPECT_EQ(RgbOf(palette[2]), (Rgb{250, 0, 0}));
  for (size_t i = 3; i < 16; ++i) {
    EXPECT_EQ(RgbOf(palette[i]), (Rgb{0, 0, 0})) << i;
  }
}

TEST(OctreeQuantizer, SevenBitsAverageColoursOneStepApart) {
  COctreeQuantizer q(256, 7);
  const CxImage image = Row({{100, 50, 20}, {101, 51, 21}, {101, 51, 21}, {101, 51, 21}});
  const std::vector<RGBQUAD> palette = PaletteOf(q, image, 256);
  EXPECT_EQ(q.LeafCount(), 1u);
  EXPECT_EQ(RgbOf(palette[0]), (Rgb{100, 50, 20}));  // 403 / 4, 203 / 4, 83 / 4
  COctreeQuantizer eight(256, 8);
  PaletteOf(eight, image, 256);
  EXPECT_EQ(eight.LeafCount(), 2u);
}

TEST(OctreeQuantizer, ColourBitsBeyondSevenOrNegativeMeanEight) {
  const CxImage image = Row({{100, 50, 20}, {101, 51, 21}});
  for (int bits : {9, -1, 8}) {
    COctreeQuantizer q(256, bits);
    PaletteOf(q, image, 256);
    EXPECT_EQ(q.LeafCount(), 2u) << bits;
  }
}

TEST(OctreeQuantizer, SmallPalettesGroupNeighbouringLeavesByCount) {
  // 16 leaves: red 0, 64, 128 or 192 with green and blue 0 or 128. Leaves in
  // tree order come in pairs that differ only in red's bit 6.
  std::vector<Rgb> pixels;
  for (int top = 0; top < 8; ++top) {
    for (int low = 0; low < 2; ++low) {
      const Rgb c{(top >> 2) * 128 + low * 64, ((top >> 1) & 1) * 128, (top & 1) * 128};
      for (int i = 0; i < top + 1 + 2 * low; ++i) {
        pixels.push_back(c);
      }
    }
  }
  COctreeQuantizer q(8, 8);
  const std::vector<RGBQUAD> palette = PaletteOf(q, Row(pixels), 16);
  EXPECT_EQ(q.LeafCount(), 16u);
  for (int top = 0; top < 8; ++top) {
    const int n0 = top + 1;
    const int n1 = top + 3;
    const int red = (top >> 2) * 128 + 64 * n1 / (n0 + n1);
    EXPECT_EQ(RgbOf(palette[static_cast<size_t>(top)]),
              (Rgb{red, ((top >> 1) & 1) * 128, (top & 1) * 128}))
        << top;
  }
  for (size_t i = 8; i < 16; ++i) {
    EXPECT_EQ(RgbOf(palette[i]), (Rgb{0, 0, 0}));
  }
}

TEST(OctreeQuantizer, MergesTheDeepestNodeCreatedLast) {
  // Reds 0 .. 16: the 17th leaf's parent (created last) merges first, alone,
  // which saves nothing; then the parent of 14 and 15.
  std::vector<Rgb> colours;
  for (int red = 0; red <= 16; ++red) {
    colours.push_back({red, 0, 0});
  }
  COctreeQuantizer q(16, 8);
  const std::vector<RGBQUAD> palette = PaletteOf(q, Row(colours), 16);
  EXPECT_EQ(q.LeafCount(), 16u);
  std::vector<int> reds;
  for (const RGBQUAD& c : palette) {
    reds.push_back(c.rgbRed);
  }
  EXPECT_EQ(reds, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16}));
}

TEST(OctreeQuantizer, SumsBeyondThirtyTwoBits) {
  OctreeProbe q(256, 1);
  q.InsertColor(255, 255, 255, 255, 1u << 25);
  q.InsertColor(129, 129, 129, 1, 1u << 25);
  std::vector<RGBQUAD> palette(1);
  q.BuildPalette(palette);
  EXPECT_EQ(RgbOf(palette[0]), (Rgb{192, 192, 192}));
  EXPECT_EQ(palette[0].rgbReserved, 128);
}

TEST(OctreeQuantizer, ReadsPaletteBitmapsWithTheirAlphaByte) {
  // 4 bits: even columns are the high nibble. One output colour shows the
  // pixel counts: colour 1 once, colour 2 twice.
  CxImage four(3, 1, 4);
  four.SetPaletteColor(1, 90, 0, 0, 30);
  four.SetPaletteColor(2, 0, 0, 180, 0);
  four.SetPixelIndex(0, 0, 1);
  four.SetPixelIndex(1, 0, 2);
  four.SetPixelIndex(2, 0, 2);
  COctreeQuantizer q(1, 8);
  const std::vector<RGBQUAD> palette = PaletteOf(q, four, 16);
  EXPECT_EQ(RgbOf(palette[0]), (Rgb{30, 0, 120}));
  EXPECT_EQ(palette[0].rgbReserved, 10);

  CxImage one(9, 2, 1);
  one.SetPaletteColor(0, 255, 0, 0);
  one.SetPaletteColor(1, 0, 0, 255);
  one.SetPixelIndex(8, 1, 1);
  COctreeQuantizer q1(16, 8);
  const std::vector<RGBQUAD> two = PaletteOf(q1, one, 16);
  EXPECT_EQ(q1.LeafCount(), 2u);
  EXPECT_EQ(RgbOf(two[0]), (Rgb{0, 0, 255}));
  EXPECT_EQ(RgbOf(two[1]), (Rgb{255, 0, 0}));
}

// A packed bitmap header with the given depth and palette size.
std::vector<BYTE> Bitmap(WORD bpp, DWORD colours_used, long width, long height, size_t bytes) {
  std::vector<BYTE> dib(bytes, 0);
  BITMAPINFOHEADER head{};
  head.biSize = sizeof(head);
  head.biWidth = width;
  head.biHeight = height;
  head.biPlanes = 1;
  head.biBitCount = bpp;
  head.biClrUsed = colours_used;
  std::memcpy(dib.data(), &head, sizeof(head));
  return dib;
}

TEST(OctreeQuantizer, RefusesWhatItCannotRead) {
  struct Case {
    const char* name;
    std::vector<BYTE> dib;
  } cases[] = {
      {"16 bits", Bitmap(16, 0, 2, 2, 40 + 16)},
      {"32 bits", Bitmap(32, 0, 2, 2, 40 + 16)},
      {"rows cut short", Bitmap(24, 0, 4, 4, 40 + 47)},
      {"palette cut short", Bitmap(8, 0, 1, 1, 40 + 1023)},
      {"index past the palette", Bitmap(8, 2, 1, 1, 40 + 8 + 4)},
      {"no header", std::vector<BYTE>(39, 0)},
      {"no width", Bitmap(24, 0, 0, 4, 40 + 64)},
  };
  cases[4].dib[40 + 8] = 5;
  for (Case& c : cases) {
    COctreeQuantizer q(16, 8);
    EXPECT_FALSE(q.AddImage(c.dib)) << c.name;
    std::vector<RGBQUAD> palette(16, RGBQUAD{1, 2, 3, 4});
    q.BuildPalette(palette);
    EXPECT_EQ(RgbOf(palette[0]), (Rgb{3, 2, 1})) << c.name;
  }
  // Colours-used 0 means the full palette of the depth.
  std::vector<BYTE> full = Bitmap(4, 0, 1, 1, 40 + 64 + 4);
  full[40 + 64] = 0xF0;
  full[40 + 15 * 4 + 2] = 77;
  COctreeQuantizer q(16, 8);
  EXPECT_TRUE(q.AddImage(full));
  std::vector<RGBQUAD> palette(16);
  q.BuildPalette(palette);
  EXPECT_EQ(palette[0].rgbRed, 77);
}

TEST(OctreeQuantizer, PaletteNeverOverrunsItsBuffer) {
  // 256 colours asked for, 16 entries to write (a 4-bit target).
  std::vector<Rgb> colours;
  for (int i = 0; i < 40; ++i) {
    colours.push_back({i * 6, 255 - i * 6, i * 3});
  }
  const CxImage image = Row(colours);
  COctreeQuantizer q(256, 8);
  std::vector<RGBQUAD> palette(17, RGBQUAD{9, 9, 9, 9});
  ASSERT_TRUE(q.AddImage(std::span<const BYTE>(image.GetDIB(), image.GetSize())));
  q.BuildPalette(std::span<RGBQUAD>(palette.data(), 16));
  EXPECT_EQ(q.LeafCount(), 40u);
  EXPECT_EQ(palette[16].rgbRed, 9);
}

}  // namespace
