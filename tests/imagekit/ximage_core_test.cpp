// The image object itself: storage, pixel access, palette, alpha, selection,
// statistics, copying and the packed-DIB form.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "imagekit/codecs/read_ahead_file.h"
#include "imagekit/ximage.h"
#include "imagekit/xiofile.h"
#include "imagekit/xmemfile.h"

namespace {

// Builds small pictures pixel by pixel and checks what CxImage stores, reports and refuses, then
// does the same for the memory, file and read-ahead streams. Each test makes its own objects, but
// the steps inside a test build on one another: a background colour, mask or alpha plane set early
// decides what later lines expect, so their order matters. Colours are compared by red, green and
// blue only, because the fourth byte of RGBQUAD carries alpha. The stream test runs one walk over
// several readers of the same file and expects identical bytes from each.
bool SameColor(RGBQUAD a, RGBQUAD b) {
  return a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue;
}

TEST(CxImageCore, CreateSetsDibLayoutForEveryDepth) {
  struct Case {
    DWORD bpp, width, eff_width, colors;
  };
  // Rows are rounded up to 4 bytes: 33 pixels of 1 bit need 5 bytes and take 8, 5 pixels of 24
  // bits need 15 and take 16. The 8-bit case therefore totals 40 + 256 * 4 + 8 * 3 = 1088 bytes.
  for (const Case c :
       {Case{1, 33, 8, 2}, Case{4, 9, 8, 16}, Case{8, 5, 8, 256}, Case{24, 5, 16, 0}}) {
    CxImage image;
    ASSERT_NE(image.Create(c.width, 3, c.bpp, CXIMAGE_FORMAT_BMP), nullptr) << c.bpp;
    EXPECT_EQ(image.GetEffWidth(), c.eff_width) << c.bpp;
    EXPECT_EQ(image.GetNumColors(), c.colors) << c.bpp;
    EXPECT_EQ(image.GetType(), static_cast<DWORD>(CXIMAGE_FORMAT_BMP));
    const auto* head = reinterpret_cast<const BITMAPINFOHEADER*>(image.GetDIB());
    EXPECT_EQ(head->biSize, 40u);
    EXPECT_EQ(head->biBitCount, c.bpp);
    EXPECT_EQ(image.GetSize(), 40 + c.colors * 4 + c.eff_width * 3);
  }
}

TEST(CxImageCore, CreateRefusesBadDepthsAndSizesBeyondTheLimits) {
  CxImage image;
  EXPECT_EQ(image.Create(10, 10, 16), nullptr);
  EXPECT_STRNE(image.GetLastError(), "");
  EXPECT_EQ(image.Create(0, 10, 24), nullptr);
  EXPECT_EQ(image.Create(CXIMAGE_MAX_DIMENSION + 1, 1, 8), nullptr);
  EXPECT_EQ(image.Create(30000, 30000, 24), nullptr);  // 2.7 GB of pixels
  EXPECT_FALSE(image.IsValid());
  // The limit covers pixels, not the palette: 100x100 needs 10000 bytes and is refused, while
  // 10x10 needs 12 * 10 = 120 and passes, although header and palette bring the whole to 1184.
  image.SetMaxMemory(1000);
  EXPECT_EQ(image.Create(100, 100, 8), nullptr);
  EXPECT_NE(image.Create(10, 10, 8), nullptr);
}

TEST(CxImageCore, RowsAreStoredBottomUp) {
  CxImage image(4, 3, 24);
  image.SetPixelColor(1, 0, RGB(10, 20, 30));  // bottom row of the picture
  // Pixel 1 starts at byte 3 of its row, and the bytes lie in the order blue, green, red, the
  // reverse of the arguments of RGB.
  const BYTE* bottom_row = image.GetBits(0);
  EXPECT_EQ(bottom_row[3], 30);  // blue first
  EXPECT_EQ(bottom_row[4], 20);
  EXPECT_EQ(bottom_row[5], 10);
  // The first row after the header and palette is the bottom row.
  EXPECT_EQ(image.GetDIB() + 40, bottom_row);
  // Three rows are numbered 0 to 2; asking for one beyond them gives null, not an address past the
  // picture.
  EXPECT_EQ(image.GetBits(3), nullptr);
}

// Thirteen pixels end partway through a byte at 1 and 4 bits. All indexes are written before the
// first is read, so a write that disturbs another pixel in its byte is caught, and row 0 must
// still be zero.
TEST(CxImageCore, PackedIndexesKeepTheirNeighbours) {
  for (DWORD bpp : {1u, 4u, 8u}) {
    CxImage image(13, 2, bpp);
    const BYTE max = static_cast<BYTE>((1u << bpp) - 1);
    for (long x = 0; x < 13; ++x) {
      image.SetPixelIndex(x, 1, static_cast<BYTE>(x % (max + 1)));
    }
    for (long x = 0; x < 13; ++x) {
      EXPECT_EQ(image.GetPixelIndex(x, 1), x % (max + 1)) << bpp << " x=" << x;
      EXPECT_EQ(image.GetPixelIndex(x, 0), 0) << bpp;
    }
  }
}

TEST(CxImageCore, OutsideReadsGiveTheBackgroundElsePixelZero) {
  CxImage image(3, 3, 24);
  image.SetPixelColor(0, 0, RGB(1, 2, 3));
  // No background has been set yet, so the answer for a place outside is the colour of pixel (0,
  // 0). Once one is set, it takes precedence.
  EXPECT_TRUE(SameColor(image.GetPixelColor(-1, 5), CxImage::RGBtoRGBQUAD(RGB(1, 2, 3))));
  image.SetBkgndColor({9, 8, 7, 0});
  EXPECT_TRUE(SameColor(image.GetPixelColor(3, 0), RGBQUAD{9, 8, 7, 0}));
  image.SetPixelColor(7, 7, RGB(200, 200, 200));  // ignored

  CxImage palette(3, 3, 8);
  palette.SetPixelIndex(0, 0, 17);
  EXPECT_EQ(palette.GetPixelIndex(-1, 0), 17);
  palette.SetBkgndIndex(200);
  EXPECT_EQ(palette.GetPixelIndex(-1, 0), 200);
  EXPECT_EQ(palette.GetPixelColor(9, 9).rgbRed, 200);  // grey ramp entry 200
}

TEST(CxImageCore, GetPixelColorAlphaByte) {
  CxImage image(2, 2, 24);
  EXPECT_EQ(image.GetPixelColor(0, 0, true).rgbReserved, 255);  // opaque without alpha
  image.AlphaCreate();
  image.AlphaSet(1, 1, 77);
  EXPECT_EQ(image.GetPixelColor(1, 1, true).rgbReserved, 77);
  // With the last argument true, the fourth byte of the colour is written to the alpha plane as
  // well.
  image.SetPixelColor(0, 1, RGBQUAD{1, 2, 3, 44}, true);
  EXPECT_EQ(image.AlphaGet(0, 1), 44);
}

TEST(CxImageCore, PaletteImagesStoreTheNearestEntry) {
  CxImage image(2, 1, 4);
  // RGBQUAD lists blue first, so entry 1 is red and entry 2 is blue.
  const RGBQUAD pal[3] = {{0, 0, 0, 0}, {0, 0, 250, 0}, {250, 0, 0, 0}};
  image.SetPalette(pal, 3);
  image.SetPixelColor(0, 0, RGB(240, 10, 10));  // reddish
  image.SetPixelColor(1, 0, RGB(5, 5, 200));    // bluish
  EXPECT_EQ(image.GetPixelIndex(0, 0), 1);
  EXPECT_EQ(image.GetPixelIndex(1, 0), 2);
  // Ties go to the first entry; the important-colour count limits the search.
  EXPECT_EQ(image.GetNearestIndex({0, 0, 0, 0}), 0);
  // With two important colours only entries 0 and 1 are searched. The exact blue in entry 2 is out
  // of reach, and black is closer to blue than red is.
  image.SetClrImportant(2);
  EXPECT_EQ(image.GetNearestIndex({250, 0, 0, 0}), 0);
}

TEST(CxImageCore, GrayScaleMeansEveryEntryGrey) {
  CxImage image(2, 2, 8);
  EXPECT_TRUE(image.IsGrayScale());
  // One coloured entry is enough, although no pixel was given index 5: the palette is judged, not
  // the pixels.
  image.SetPaletteColor(5, 10, 20, 30);
  EXPECT_FALSE(image.IsGrayScale());
  CxImage rgb(2, 2, 24);
  EXPECT_FALSE(rgb.IsGrayScale());
}

TEST(CxImageCore, InterpolationAndOverflow) {
  CxImage image(2, 1, 24);
  image.SetPixelColor(0, 0, RGB(0, 0, 0));
  image.SetPixelColor(1, 0, RGB(200, 100, 50));
  // Halfway between the two pixel centres each channel is the average: (0 + 200) / 2 = 100 for
  // red.
  RGBQUAD mid = image.GetPixelColorInterpolated(0.5f, 0.0f, IM_BILINEAR, OM_REPEAT);
  EXPECT_EQ(mid.rgbRed, 100);
  EXPECT_EQ(mid.rgbGreen, 50);
  EXPECT_EQ(mid.rgbBlue, 25);
  // Exactly on a pixel centre every kernel gives that pixel.
  for (InterpolationMethod m : {IM_NEAREST_NEIGHBOUR, IM_BILINEAR, IM_BSPLINE, IM_BICUBIC,
                                IM_BICUBIC2, IM_LANCZOS, IM_BOX, IM_HERMITE}) {
    const RGBQUAD c = image.GetPixelColorInterpolated(1.0f, 0.0f, m, OM_REPEAT);
    if (m != IM_BSPLINE) {  // the B-spline smooths even at the centres
      EXPECT_EQ(c.rgbRed, 200) << m;
    }
  }
  const RGBQUAD black{0, 0, 0, 0};
  EXPECT_TRUE(SameColor(image.GetPixelColorWithOverflow(5, 0, OM_BACKGROUND, &black), black));
  EXPECT_EQ(image.GetPixelColorWithOverflow(5, 0, OM_BACKGROUND).rgbRed, 255);  // white
  // The picture is 2 wide. Column 2 wraps round to column 0, which is black, but mirrors back to
  // column 1, whose red is 200; column -1 mirrors to column 0. OM_REPEAT instead holds the nearest
  // edge pixel, so (9, 9) reads (1, 0).
  EXPECT_EQ(image.GetPixelColorWithOverflow(2, 0, OM_WRAP).rgbRed, 0);
  EXPECT_EQ(image.GetPixelColorWithOverflow(2, 0, OM_MIRROR).rgbRed, 200);
  EXPECT_EQ(image.GetPixelColorWithOverflow(-1, 0, OM_MIRROR).rgbRed, 0);
  EXPECT_EQ(image.GetPixelColorWithOverflow(9, 9, OM_REPEAT).rgbRed, 200);
  EXPECT_EQ(image.GetPixelColorWithOverflow(9, 9, OM_TRANSPARENT).rgbReserved, 0);
  // Hostile coordinates stay harmless.
  image.GetPixelColorInterpolated(NAN, 1e30f, IM_LANCZOS, OM_WRAP);
  // The results are not compared; the calls only have to return. Values such as 1e30 do not fit an
  // integer coordinate, so they cannot just be cast.
  image.GetPixelColorInterpolated(-1e30f, 1e30f, IM_BICUBIC, OM_MIRROR);
}

TEST(CxImageCore, AlphaOperations) {
  CxImage image(3, 2, 24);
  EXPECT_FALSE(image.AlphaIsValid());
  image.AlphaCreate();
  EXPECT_EQ(image.AlphaGet(2, 1), 255);
  image.AlphaSet(2, 1, 0);
  // A new plane is 255 throughout and one pixel was set to 0, so inverting leaves 255 at that
  // pixel and 0 everywhere else. The split and the copy below rely on this pattern.
  image.AlphaInvert();
  EXPECT_EQ(image.AlphaGet(2, 1), 255);
  EXPECT_EQ(image.AlphaGet(0, 0), 0);

  CxImage split;
  ASSERT_TRUE(image.AlphaSplit(&split));
  EXPECT_EQ(split.GetBpp(), 8);
  EXPECT_EQ(split.GetPixelIndex(2, 1), 255);
  EXPECT_EQ(split.GetPixelIndex(0, 0), 0);

  // A grey picture as the plane.
  CxImage other(3, 2, 24);
  other.AlphaSet(split);
  EXPECT_EQ(other.AlphaGet(2, 1), 255);
  EXPECT_EQ(other.AlphaGet(1, 1), 0);
  CxImage wrong_size(4, 2, 8);
  // A plane must have the picture's own size: 4x2 does not fit 3x2, in either direction.
  EXPECT_FALSE(other.AlphaSet(wrong_size));
  EXPECT_FALSE(wrong_size.AlphaCopy(other));

  // Stripping blends over the transparent colour, scaled by the maximum.
  CxImage strip(1, 1, 24);
  strip.SetPixelColor(0, 0, RGB(0, 0, 0));
  // The BYTE type picks the overload that fills the whole plane with one value.
  strip.AlphaSet(BYTE{255});
  // The maximum scales the stored alpha: 255 * 128 / 255 = 128. Black at 128 over white then
  // leaves 255 * (255 - 128) / 255 = 127.
  strip.AlphaSetMax(128);
  strip.SetTransColor({255, 255, 255, 0});
  ASSERT_TRUE(strip.AlphaStrip());
  EXPECT_FALSE(strip.AlphaIsValid());
  EXPECT_EQ(strip.GetPixelColor(0, 0).rgbRed, 127);
}

TEST(CxImageCore, AlphaStripOfAPalettePictureMakesItTrueColour) {
  CxImage image(2, 1, 8);
  image.SetPaletteColor(1, 200, 0, 0);
  image.SetPixelIndex(0, 0, 1);
  image.AlphaCreate();
  image.AlphaSet(0, 0, 0);  // fully transparent over the transparent colour
  image.SetTransColor({0, 255, 0, 0});
  // Alpha belongs to pixels here, so two pixels of one index may blend to different colours. A
  // single palette entry cannot hold both, which is why the result is 24-bit.
  ASSERT_TRUE(image.AlphaStrip());
  EXPECT_EQ(image.GetBpp(), 24);
  EXPECT_FALSE(image.AlphaIsValid());
  EXPECT_EQ(image.GetPixelColor(0, 0).rgbGreen, 255);
  EXPECT_EQ(image.GetPixelColor(0, 0).rgbRed, 0);
  EXPECT_EQ(image.GetPixelColor(1, 0).rgbRed, 0);  // entry 0, opaque, unchanged
  CxImage plain(2, 2, 24);
  EXPECT_FALSE(plain.AlphaStrip());  // nothing to strip
}

TEST(CxImageCore, PaletteAlpha) {
  CxImage image(2, 1, 8);
  EXPECT_FALSE(image.AlphaPaletteIsValid());
  // The fifth argument is the entry's own alpha. Pixels with that index report it although the
  // picture has no alpha plane.
  image.SetPaletteColor(3, 100, 100, 100, 0);
  image.SetPaletteColor(4, 0, 0, 0, 255);
  EXPECT_TRUE(image.AlphaPaletteIsValid());
  image.SetPixelIndex(0, 0, 3);
  EXPECT_EQ(image.GetPixelColor(0, 0, true).rgbReserved, 0);
  image.SetTransColor({255, 255, 255, 0});
  // Here the blend is done on the palette entries themselves, and afterwards the palette no longer
  // counts as having alpha.
  ASSERT_TRUE(image.AlphaStrip());
  // Entry 3 was fully transparent: it becomes the transparent colour.
  EXPECT_EQ(image.GetPaletteColor(3).rgbRed, 255);
  EXPECT_EQ(image.GetPaletteColor(4).rgbRed, 0);
  EXPECT_FALSE(image.AlphaPaletteIsValid());
}

TEST(CxImageCore, SelectionRectanglePolygonAndBox) {
  CxImage image(20, 10, 8);
  EXPECT_FALSE(image.SelectionIsValid());
  EXPECT_TRUE(image.SelectionIsInside(3, 3));              // everything counts without a mask
  ASSERT_TRUE(image.SelectionAddRect(RECT{12, 2, 5, 6}));  // corners in any order
  RECT box;
  ASSERT_TRUE(image.SelectionGetBox(box));
  // Both corners belong to the rectangle, so columns 5 to 12 and rows 2 to 6 are selected. The box
  // gives right and top one past the last pixel: 13 and 7.
  EXPECT_EQ(box.left, 5);
  EXPECT_EQ(box.right, 13);
  EXPECT_EQ(box.bottom, 2);
  EXPECT_EQ(box.top, 7);
  EXPECT_TRUE(image.SelectionIsInside(5, 2));
  EXPECT_TRUE(image.SelectionIsInside(12, 6));
  EXPECT_FALSE(image.SelectionIsInside(13, 6));
  EXPECT_FALSE(image.SelectionIsInside(4, 2));

  // Without clearing, the earlier rectangle would stay in the mask and widen the polygon's box to
  // 13.
  image.SelectionClear();
  const POINT triangle[] = {{0, 0}, {9, 0}, {0, 9}};
  ASSERT_TRUE(image.SelectionAddPolygon(triangle, 3));
  EXPECT_TRUE(image.SelectionIsInside(1, 1));
  EXPECT_TRUE(image.SelectionIsInside(9, 0));  // the outline belongs to it
  EXPECT_FALSE(image.SelectionIsInside(8, 8));
  ASSERT_TRUE(image.SelectionGetBox(box));
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 10);
  EXPECT_EQ(box.top, 10);
  // A polygon far outside selects nothing; a rectangle is clipped.
  CxImage other(20, 10, 8);
  const POINT outside[] = {{-50, -50}, {-40, -50}, {-40, -40}};
  EXPECT_FALSE(other.SelectionAddPolygon(outside, 3));
  // Clipping leaves columns 0 to 2 and rows 0 to 9, hence a box from left 0 to top 10.
  EXPECT_TRUE(other.SelectionAddRect(RECT{-5, 100, 2, -3}));
  other.SelectionGetBox(box);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.top, 10);

  CxImage copy(20, 10, 24);
  // The mask is copied between pictures of the same size even though one has 8 bits and the other
  // 24.
  ASSERT_TRUE(copy.SelectionCopy(image));
  EXPECT_TRUE(copy.SelectionIsInside(1, 1));
  image.SelectionDelete();
  EXPECT_FALSE(image.SelectionIsValid());
}

TEST(CxImageCore, HistogramAndMeanFollowTheSelection) {
  CxImage image(4, 1, 24);
  image.SetPixelColor(0, 0, RGB(255, 255, 255));
  image.SetPixelColor(1, 0, RGB(255, 0, 0));
  long red[256], gray[256];
  // Channels passed as null are not counted. The 2 returned is the highest count in the arrays:
  // two pixels have red 255 and two have red 0.
  EXPECT_EQ(image.Histogram(red, nullptr, nullptr, gray), 2);
  EXPECT_EQ(red[255], 2);
  EXPECT_EQ(red[0], 2);
  EXPECT_EQ(gray[255], 1);
  EXPECT_EQ(gray[76], 1);  // 255 * 0.299
  EXPECT_NEAR(image.Mean(), (255 + 76) / 4.0, 1e-3);
  // Equal corners still select one pixel, the white one at (0, 0), so the mean rises from 82.75 to
  // 255.
  image.SelectionAddRect(RECT{0, 0, 0, 0});
  EXPECT_NEAR(image.Mean(), 255.0, 1e-3);
}

TEST(CxImageCore, MeanOfPalettePicturesTakesTheirEntriesGreyLevels) {
  for (DWORD bpp : {1u, 4u, 8u}) {
    CxImage image(8, 2, bpp);
    image.SetPaletteColor(0, 0, 0, 0);
    image.SetPaletteColor(1, 255, 0, 0);  // grey 76
    for (long x = 0; x < 8; ++x) {
      image.SetPixelIndex(x, 0, 0);
      image.SetPixelIndex(x, 1, 0);
    }
    // Three of the 16 pixels get the grey level 76, so the mean is 228 / 16 = 14.25 whatever the
    // depth. Columns 0 and 7 are the two ends of the packed row.
    for (long x : {0L, 5L, 7L})
      image.SetPixelIndex(x, 1, 1);
    EXPECT_NEAR(image.Mean(), 76 * 3 / 16.0, 1e-4) << bpp << " bits";
  }
}

TEST(CxImageCore, CopyTransferAndPartialCopies) {
  CxImage image(5, 4, 8);
  image.SetPixelIndex(1, 1, 9);
  image.AlphaCreate();
  image.SelectionAddRect(RECT{0, 0, 1, 1});
  image.SetTransIndex(9);
  image.SetJpegQuality(55);

  CxImage full(image);
  EXPECT_EQ(full.GetPixelIndex(1, 1), 9);
  EXPECT_TRUE(full.AlphaIsValid());
  EXPECT_TRUE(full.SelectionIsValid());
  EXPECT_EQ(full.GetTransIndex(), 9);

  // The flags stand for pixels, selection and alpha in that order. Without pixels the copy still
  // has its size and storage, with index 0 at (1, 1), and settings such as the JPEG quality come
  // along.
  CxImage shell(image, false, false, true);
  EXPECT_TRUE(shell.IsValid());
  EXPECT_EQ(shell.GetWidth(), 5u);
  EXPECT_EQ(shell.GetPixelIndex(1, 1), 0);
  EXPECT_FALSE(shell.SelectionIsValid());
  EXPECT_TRUE(shell.AlphaIsValid());
  EXPECT_EQ(shell.GetJpegQuality(), 55);

  CxImage target;
  target.SetProgress(40);
  // The picture moves over and leaves the source empty, while the target keeps its own progress
  // value.
  target.Transfer(full);
  EXPECT_FALSE(full.IsValid());
  EXPECT_EQ(target.GetPixelIndex(1, 1), 9);
  EXPECT_EQ(target.GetProgress(), 40);

  CxImage info_only;
  // Settings alone are copied, so the object still holds no picture.
  info_only.CopyInfo(image);
  EXPECT_FALSE(info_only.IsValid());
  EXPECT_EQ(info_only.GetTransIndex(), 9);
}

// The test pattern of the program's "CreateFromArray" command: 32-bit rows, no
// flip, the fourth byte becoming the alpha plane.
TEST(CxImageCore, CreateFromArrayKeepsRowsAndAlpha) {
  std::vector<BYTE> buffer(256 * 256 * 4);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      BYTE* p = &buffer[(y * 256 + x) * 4];
      // Each channel follows a different formula, so a mix-up shows: at (10, 20) blue is 10, green
      // 20, red 30 and the fourth byte 245.
      p[0] = static_cast<BYTE>(x);
      p[1] = static_cast<BYTE>(y);
      p[2] = static_cast<BYTE>(x ^ y);
      p[3] = static_cast<BYTE>(255 - x);
    }
  }
  CxImage image;
  // A row is 256 * 4 = 1024 bytes. Without flipping, the first row of the buffer becomes row 0,
  // the bottom one.
  ASSERT_TRUE(image.CreateFromArray(buffer.data(), 256, 256, 32, 1024, false));
  EXPECT_EQ(image.GetBpp(), 24);
  ASSERT_TRUE(image.AlphaIsValid());
  const RGBQUAD c = image.GetPixelColor(10, 20, true);
  EXPECT_EQ(c.rgbBlue, 10);
  EXPECT_EQ(c.rgbGreen, 20);
  EXPECT_EQ(c.rgbRed, 10 ^ 20);
  EXPECT_EQ(c.rgbReserved, 245);
  CxImage flipped;
  ASSERT_TRUE(flipped.CreateFromArray(buffer.data(), 256, 256, 32, 1024, true));
  // Flipped, row 20 of the buffer lands at 255 - 20 = 235.
  EXPECT_EQ(flipped.GetPixelColor(10, 255 - 20).rgbGreen, 20);
  // A row length of 1000 is too short for 256 pixels of 4 bytes and is refused.
  EXPECT_FALSE(flipped.CreateFromArray(buffer.data(), 256, 256, 32, 1000, false));
}

TEST(CxImageCore, DibBytesBothWays) {
  CxImage image(3, 2, 24);
  image.SetPixelColor(2, 1, RGB(1, 2, 3));
  image.AlphaCreate();
  image.AlphaSet(2, 1, 99);
  const std::vector<BYTE> dib = image.CopyToDib();
  // With alpha the packed form uses four bytes a pixel, the fourth for alpha: 40 + 24 = 64 bytes.
  ASSERT_EQ(dib.size(), 40u + 3 * 2 * 4);
  CxImage back;
  ASSERT_TRUE(back.CreateFromDib(dib));
  EXPECT_EQ(back.GetPixelColor(2, 1).rgbBlue, 3);
  EXPECT_EQ(back.AlphaGet(2, 1), 99);

  CxImage palette(9, 3, 4);
  palette.SetPaletteColor(2, 10, 20, 30);
  // The ninth pixel opens a new byte in the last row, so a row length worked out too short would
  // lose it.
  palette.SetPixelIndex(8, 2, 2);
  CxImage palette_back;
  ASSERT_TRUE(palette_back.CreateFromDib(palette.CopyToDib()));
  EXPECT_EQ(palette_back.GetBpp(), 4);
  EXPECT_EQ(palette_back.GetPixelColor(8, 2).rgbRed, 10);

  // Truncated and lying headers are refused.
  std::vector<BYTE> cut(dib.begin(), dib.end() - 1);
  EXPECT_FALSE(back.CreateFromDib(cut));
  std::vector<BYTE> huge = dib;
  // At four bytes a pixel this width makes a row of 2^32 bytes, which wraps to 0 in 32-bit
  // arithmetic and could then seem to fit.
  reinterpret_cast<BITMAPINFOHEADER*>(huge.data())->biWidth = 1 << 30;
  EXPECT_FALSE(back.CreateFromDib(huge));
  EXPECT_FALSE(back.CreateFromDib({}));
}

TEST(CxImageCore, ProgressAndEscapeAreSharedValues) {
  CxImage image(1, 1, 8);
  image.SetProgress(42);
  image.SetEscape(1);
  EXPECT_EQ(image.GetProgress(), 42);
  EXPECT_EQ(image.GetEscape(), 1);
  CxImage copy(image);
  EXPECT_EQ(copy.GetEscape(), 0);  // flags belong to the object, not the picture
}

TEST(CxImageCore, TextInfoDefaults) {
  CxImage image;
  CXTEXTINFO info;
  // The structure is uninitialised until this call, so every field read below has to be set by it.
  image.InitTextInfo(&info);
  EXPECT_STREQ(info.lfont.lfFaceName, "Arial");
  EXPECT_STRNE(info.text, "");
  EXPECT_GE(info.b_opacity, 0.0f);
  EXPECT_LE(info.b_opacity, 1.0f);
}

TEST(CxMemFile, GrowingAndFixedBuffers) {
  CxMemFile grow;
  grow.Open();
  EXPECT_TRUE(grow.WriteDword(0x11223344));
  // A growing file may be positioned past its end. The 4 bytes written so far reach only to offset
  // 4; one byte put at offset 10 makes the size 11.
  EXPECT_TRUE(grow.Seek(10, SEEK_SET));
  EXPECT_TRUE(grow.PutC(7));
  EXPECT_EQ(grow.Size(), 11);
  EXPECT_TRUE(grow.Seek(0, SEEK_SET));
  DWORD value = 0;
  EXPECT_TRUE(grow.ReadDword(value));
  EXPECT_EQ(value, 0x11223344u);
  EXPECT_FALSE(grow.Seek(-1, SEEK_SET));

  BYTE fixed[4] = {};
  CxMemFile view(fixed, 4);
  // A short write is reported by its count: 4 of 6 bytes fit. The read below likewise returns the
  // 4 bytes that exist, and the next GetC gives EOF.
  EXPECT_EQ(view.Write("abcdef", 1, 6), 4u);  // never grows a caller's buffer
  EXPECT_EQ(std::memcmp(fixed, "abcd", 4), 0);
  view.Seek(0, SEEK_SET);
  BYTE out[8];
  EXPECT_EQ(view.Read(out, 1, 8), 4u);
  EXPECT_EQ(view.GetC(), EOF);
}

// A file larger than a read-ahead block: reads, skips back and forth, reads
// that straddle a block's end and reads larger than a block give the file's
// own bytes, from the file itself and through read-ahead blocks of several
// sizes; a read past the end gives what is there.
TEST(FileStreams, ReadsAndSeeksGiveTheFileBytes) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("cxiofile_" + std::to_string(::getpid()));
  std::vector<BYTE> bytes(700000);
  // Multiples of 7 alone repeat every 256 bytes; adding i / 251 makes places 4096 bytes apart
  // differ, so data taken from the wrong block is noticed.
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<BYTE>(i * 7 + i / 251);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  struct Step {
    std::int64_t offset;
    int origin;
    size_t read;
    std::int64_t at;  // where the read starts
  };
  // Relative steps count from the end of the previous read: 262140 + 16 - 100 = 262056, then
  // 262056 + 8192 + 8196 = 278444. The reads at 4090 and 99990 cross offsets 4096 and 100000, the
  // two block sizes given as numbers below.
  const Step steps[] = {
      {0, SEEK_SET, 8, 0},
      {4090, SEEK_SET, 20, 4090},
      {99990, SEEK_SET, 20, 99990},
      {0, SEEK_SET, 8, 0},
      {300000, SEEK_CUR, 8, 300008},
      {262140, SEEK_SET, 16, 262140},
      {-100, SEEK_CUR, 8192, 262056},
      {8196, SEEK_CUR, 4, 278444},
      {524280, SEEK_SET, 20000, 524280},
      {-5, SEEK_END, 5, 699995},
  };
  // Taking the base class lets the same steps run on the plain file and on each read-ahead stream.
  auto walk = [&](CxFile& stream, const std::string& name) {
    EXPECT_EQ(stream.Size(), 700000) << name;
    for (const Step& s : steps) {
      // A failed step ends the walk, since the relative seeks after it would start from the wrong
      // place.
      ASSERT_TRUE(stream.Seek(s.offset, s.origin)) << name << " " << s.at;
      EXPECT_EQ(stream.Tell(), s.at) << name;
      std::vector<BYTE> got(s.read);
      ASSERT_TRUE(stream.ReadExact(got.data(), got.size())) << name << " " << s.at;
      EXPECT_TRUE(std::equal(got.begin(), got.end(), bytes.begin() + s.at)) << name << " " << s.at;
    }
    // The last step read exactly to the end of the file, so nothing is left.
    EXPECT_EQ(stream.GetC(), EOF) << name;
    EXPECT_FALSE(stream.Seek(-1, SEEK_SET)) << name;
    ASSERT_TRUE(stream.Seek(699990, SEEK_SET)) << name;
    BYTE tail[20] = {};
    EXPECT_EQ(stream.Read(tail, 1, sizeof(tail)), 10u) << name;
    EXPECT_TRUE(std::equal(tail, tail + 10, bytes.begin() + 699990)) << name;
  };
  CxIOFile file;
  ASSERT_TRUE(file.Open(path.c_str(), "rb"));
  walk(file, "file");
  for (const size_t block : {size_t{4096}, size_t{100000}, ReadAheadFile::kDefaultBlock}) {
    // Puts the file at a known place that is not its start, to show that the read-ahead begins
    // where the file stands.
    ASSERT_TRUE(file.Seek(1000, SEEK_SET));
    {
      // The inner scope matters: the position is checked after the read-ahead is destroyed. One
      // byte was read at 12345, so the file must then stand at 12346, not at the end of a block
      // fetched in advance.
      ReadAheadFile ahead(file, block);
      EXPECT_EQ(ahead.Tell(), 1000);
      walk(ahead, "read ahead " + std::to_string(block));
      ASSERT_TRUE(ahead.Seek(12345, SEEK_SET));
      EXPECT_EQ(ahead.GetC(), bytes[12345]);
    }
    EXPECT_EQ(file.Tell(), 12346) << "the file stands where the read-ahead stood";
  }
  EXPECT_TRUE(file.Close());
  // Read and write together: what is written is read back.
  ASSERT_TRUE(file.Open(path.c_str(), "r+b"));
  ASSERT_TRUE(file.Seek(500000, SEEK_SET));
  EXPECT_TRUE(file.PutC(0xA5));
  // Writing moved the position one past the new byte, so it has to step back before reading it.
  ASSERT_TRUE(file.Seek(-1, SEEK_CUR));
  EXPECT_EQ(file.GetC(), 0xA5);
  file.Close();
  std::filesystem::remove(path);
}

}  // namespace
