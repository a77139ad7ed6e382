// Round trips through every codec, and files written by other programs
// (ImageMagick, libtiff's tools) read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "imagekit/codecs/gif_codec.h"
#include "imagekit/codecs/tiff_codec.h"
#include "imagekit/ximajpg.h"
#include "imagekit/xiofile.h"
#include "test_images.h"

namespace {

using namespace imagekit_test;

// One round trip: the format, depth and codec option to write with, and what the reader must give
// back.
struct RoundTrip {
  DWORD format;
  DWORD bpp;
  DWORD option;
  int tolerance;  // largest channel difference allowed
  WORD read_bpp;  // depth the reader gives back
};

// Writes a picture, checks that its bytes are recognised, then decodes them without naming the
// format, so detection and reader are tested together with the writer. Type, depth and pixels must
// all match the case.
TEST(Codecs, RoundTripsPerFormatAndDepth) {
  const RoundTrip cases[] = {
      {CXIMAGE_FORMAT_PNG, 1, 0, 0, 1},
      {CXIMAGE_FORMAT_PNG, 4, 0, 0, 4},
      {CXIMAGE_FORMAT_PNG, 8, 0, 0, 8},
      {CXIMAGE_FORMAT_PNG, 24, 0, 0, 24},
      {CXIMAGE_FORMAT_PNG, 24, cximage_option::kPngInterlaced, 0, 24},
      {CXIMAGE_FORMAT_PNG, 8, cximage_option::kPngInterlaced, 0, 8},
      {CXIMAGE_FORMAT_GIF, 1, cximage_option::kGifLzw, 0, 1},
      {CXIMAGE_FORMAT_GIF, 4, cximage_option::kGifLzw, 0, 4},
      {CXIMAGE_FORMAT_GIF, 8, cximage_option::kGifLzw, 0, 8},
      {CXIMAGE_FORMAT_GIF, 8, cximage_option::kGifNone, 0, 8},
      {CXIMAGE_FORMAT_GIF, 8, cximage_option::kGifRle, 0, 8},
      {CXIMAGE_FORMAT_GIF, 1, cximage_option::kGifNone, 0, 1},
      {CXIMAGE_FORMAT_GIF, 4, cximage_option::kGifRle, 0, 4},
      {CXIMAGE_FORMAT_TIF, 1, cximage_option::kTiffAuto, 0, 1},
      {CXIMAGE_FORMAT_TIF, 4, cximage_option::kTiffPackBits, 0, 4},
      {CXIMAGE_FORMAT_TIF, 8, cximage_option::kTiffLzw, 0, 8},
      {CXIMAGE_FORMAT_TIF, 8, cximage_option::kTiffNone, 0, 8},
      {CXIMAGE_FORMAT_TIF, 24, cximage_option::kTiffDeflate, 0, 24},
      {CXIMAGE_FORMAT_TIF, 24, cximage_option::kTiffLzw, 0, 24},
      {CXIMAGE_FORMAT_TIF, 24, cximage_option::kTiffJpeg, 8, 24},
      {CXIMAGE_FORMAT_ICO, 1, 0, 0, 1},
      {CXIMAGE_FORMAT_ICO, 4, 0, 0, 4},
      {CXIMAGE_FORMAT_ICO, 8, 0, 0, 8},
      {CXIMAGE_FORMAT_ICO, 24, 0, 0, 24},
      {CXIMAGE_FORMAT_JPG, 24, 0, 8, 24},
      {CXIMAGE_FORMAT_JPG, 24, cximage_option::kJpegProgressive, 8, 24},
      {CXIMAGE_FORMAT_JPG, 24, cximage_option::kJpegOptimize, 8, 24},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "format " << c.format << " bpp " << c.bpp << " option " << c.option);
    // Sizes that do not divide into bytes or strips evenly.
    const bool lossy = c.tolerance > 0;
    // Lossy cases use the smooth picture and ignore the case's bpp, because sharp patterns would
    // lose far more than the tolerance in JPEG coding. The width of 37 leaves a part byte at low
    // depths: at one bit a row fills four bytes and five bits of a fifth.
    CxImage image = lossy ? Smooth(37, 19) : Pattern(37, 19, c.bpp);
    image.SetCodecOption(c.option, c.format);
    image.SetJpegQuality(95);
    const std::vector<BYTE> bytes = EncodeToBytes(image, c.format);
    // Stops the test here when nothing was written, since the checks below need bytes to work on.
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(CxImage::DetectFormat(bytes), c.format);
    CxImage back = DecodeBytes(bytes, CXIMAGE_FORMAT_UNKNOWN);
    ASSERT_TRUE(back.IsValid());
    EXPECT_EQ(back.GetType(), c.format);
    EXPECT_EQ(back.GetBpp(), c.read_bpp);
    const int difference = MaxDifference(image, back);
    // The upper limit alone would accept a negative result, so the lower one is checked as well.
    EXPECT_GE(difference, 0);
    EXPECT_LE(difference, c.tolerance);
  }
}

// Writes the same two-colour pattern with both palette orders and six compression options.
// Whatever the option, JPEG included, the page must come back at one bit and without loss.
TEST(Codecs, BilevelTiffWithEveryCompression) {
  CxImage page(77, 23, 1);  // black and white palette: the fax codecs apply
  page.SetPaletteColor(0, 0, 0, 0);
  page.SetPaletteColor(1, 255, 255, 255);
  for (long y = 0; y < 23; ++y) {
    for (long x = 0; x < 77; ++x) {
      // Blocks of 5 x 3 pixels alternate like a chessboard: x = 7, y = 0 gives 1 and x = 7, y = 4
      // gives 1 ^ 1 = 0. Neither the blocks nor the width of 77 line up with whole bytes.
      page.SetPixelIndex(x, y, static_cast<BYTE>(((x / 5) ^ (y / 3)) & 1));
    }
  }
  // The indices stay as they are and only the two colours change places, so the picture turns into
  // its negative. A codec that ignores which index is white fails on one of the two.
  CxImage inverted(page);
  inverted.SetPaletteColor(0, 255, 255, 255);  // white is zero
  inverted.SetPaletteColor(1, 0, 0, 0);
  for (const CxImage* source : {&page, &inverted}) {
    for (DWORD option : {cximage_option::kTiffAuto, cximage_option::kTiffCcittRle,
                         cximage_option::kTiffCcittFax3, cximage_option::kTiffCcittFax4,
                         cximage_option::kTiffPackBits, cximage_option::kTiffJpeg}) {
      // The sources are const and shared by the options, so the option is set on a copy.
      CxImage image(*source);
      image.SetCodecOption(option, CXIMAGE_FORMAT_TIF);
      CxImage back = DecodeBytes(EncodeToBytes(image, CXIMAGE_FORMAT_TIF), CXIMAGE_FORMAT_TIF);
      EXPECT_EQ(back.GetBpp(), 1) << option;
      EXPECT_EQ(MaxDifference(image, back), 0) << option;
    }
  }
}

// An 8-bit grey picture must come back as 8-bit grey, not widened to colour. PNG and TIFF have to
// be exact; JPEG may differ by 8 levels.
TEST(Codecs, GreyPicturesStayGrey) {
  CxImage grey(20, 10, 8);  // grey ramp palette
  for (long x = 0; x < 20; ++x) {
    for (long y = 0; y < 10; ++y) {
      // The largest index is 19 * 12 + 9 = 237, so the cast to a byte cuts nothing off.
      grey.SetPixelIndex(x, y, static_cast<BYTE>(x * 12 + y));
    }
  }
  for (DWORD format : {CXIMAGE_FORMAT_PNG, CXIMAGE_FORMAT_TIF, CXIMAGE_FORMAT_JPG}) {
    std::vector<BYTE> bytes = EncodeToBytes(grey, format);
    CxImage back = DecodeBytes(bytes, format);
    EXPECT_EQ(back.GetBpp(), 8) << format;
    EXPECT_TRUE(back.IsGrayScale()) << format;
    EXPECT_LE(MaxDifference(grey, back), format == CXIMAGE_FORMAT_JPG ? 8 : 0) << format;
  }
}

// The same picture is written twice with nothing changed but the quality. The file has to grow
// with it, and at 98 the pixels may be at most 6 levels off.
TEST(Codecs, JpegQualityChangesTheFile) {
  CxImage image = Smooth(64, 64);
  image.SetJpegQuality(20);
  const auto low = EncodeToBytes(image, CXIMAGE_FORMAT_JPG);
  image.SetJpegQuality(98);
  const auto high = EncodeToBytes(image, CXIMAGE_FORMAT_JPG);
  EXPECT_LT(low.size(), high.size());
  EXPECT_LE(MaxDifference(image, DecodeBytes(high, CXIMAGE_FORMAT_JPG)), 6);
}

TEST(Codecs, InfoTravelsThroughTheFile) {
  CxImage image = Pattern(9, 9, 24);
  // Different values for the two directions reveal swapped axes. PNG and BMP store pixels per
  // metre, where 150 dpi is about 5905.5, so the exact comparison below also needs correct
  // rounding on the way back.
  image.SetXDPI(150);
  image.SetYDPI(300);
  image.SetComment("microscope 7");
  for (DWORD format :
       {CXIMAGE_FORMAT_PNG, CXIMAGE_FORMAT_JPG, CXIMAGE_FORMAT_TIF, CXIMAGE_FORMAT_BMP}) {
    CxImage back = DecodeBytes(EncodeToBytes(image, format), format);
    EXPECT_EQ(back.GetXDPI(), 150) << format;
    EXPECT_EQ(back.GetYDPI(), 300) << format;
    // The comment is required of PNG and JPEG only; for TIFF and BMP nothing is claimed here.
    if (format == CXIMAGE_FORMAT_PNG || format == CXIMAGE_FORMAT_JPG) {
      EXPECT_STREQ(back.GetComment(), "microscope 7") << format;
    }
  }
}

// Takes transparency through the files in its different forms: an alpha channel, a transparent
// palette index, alpha inside the palette and the mask of an icon.
TEST(Codecs, AlphaAndTransparencyAreCarried) {
  CxImage rgba = Pattern(11, 7, 24);
  rgba.AlphaCreate();
  for (long x = 0; x < 11; ++x) {
    // Row 3 gets the steps 0, 20, up to 200, so partial alpha values are tested and not just on
    // and off.
    rgba.AlphaSet(x, 3, static_cast<BYTE>(x * 20));
  }
  for (DWORD format :
       {CXIMAGE_FORMAT_PNG, CXIMAGE_FORMAT_TIF, CXIMAGE_FORMAT_BMP, CXIMAGE_FORMAT_ICO}) {
    CxImage back = DecodeBytes(EncodeToBytes(rgba, format), format);
    ASSERT_TRUE(back.AlphaIsValid()) << format;
    EXPECT_EQ(MaxDifference(rgba, back), 0) << format;
  }

  // A transparent palette index in PNG and GIF.
  CxImage indexed = Pattern(8, 8, 8);
  indexed.SetTransIndex(5);
  for (DWORD format : {CXIMAGE_FORMAT_PNG, CXIMAGE_FORMAT_GIF}) {
    CxImage back = DecodeBytes(EncodeToBytes(indexed, format), format);
    EXPECT_EQ(back.GetTransIndex(), 5) << format;
  }
  // Alpha in the palette (PNG keeps it).
  CxImage palette_alpha = Pattern(4, 4, 4);
  for (BYTE i = 0; i < 16; ++i) {
    RGBQUAD c = palette_alpha.GetPaletteColor(i);
    // The palette entry's reserved byte carries its alpha. The values run from 1 to 15 * 16 + 1 =
    // 241, so they fit a byte and differ from entry to entry; entry 7 has 113.
    c.rgbReserved = static_cast<BYTE>(i * 16 + 1);
    palette_alpha.SetPaletteColor(i, c);
  }
  CxImage back = DecodeBytes(EncodeToBytes(palette_alpha, CXIMAGE_FORMAT_PNG), 0);
  ASSERT_TRUE(back.AlphaPaletteIsValid());
  EXPECT_EQ(back.GetPaletteColor(7).rgbReserved, 7 * 16 + 1);
  // An icon's palette picture: the transparent index becomes the mask.
  CxImage icon = Pattern(16, 16, 4);
  // Index 2 is marked in a picture that has no alpha channel. It comes back with one: 0 where the
  // index was 2 and 255 elsewhere.
  icon.SetTransIndex(2);
  CxImage icon_back = DecodeBytes(EncodeToBytes(icon, CXIMAGE_FORMAT_ICO), 0);
  ASSERT_TRUE(icon_back.AlphaIsValid());
  for (long y = 0; y < 16; ++y) {
    for (long x = 0; x < 16; ++x) {
      EXPECT_EQ(icon_back.AlphaGet(x, y), icon.GetPixelIndex(x, y) == 2 ? 0 : 255);
    }
  }
}

// A 24-bit picture with four colours fits one colour table, so it must come back as a single 8-bit
// frame with exact colours. This is the counterpart of the tiled files tested further down.
TEST(Codecs, TrueColourGifOfFewColoursIsOneBlock) {
  CxImage image(30, 20, 24);
  const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 128, 0), RGB(1, 2, 3), RGB(250, 250, 5)};
  for (long y = 0; y < 20; ++y) {
    for (long x = 0; x < 30; ++x) {
      // The colour moves on every three columns and with each row: x = 4, y = 2 gives (1 + 2) % 4
      // = 3, the last of the four.
      image.SetPixelColor(x, y, colours[(x / 3 + y) % 4]);
    }
  }
  CxImage back = DecodeBytes(EncodeToBytes(image, CXIMAGE_FORMAT_GIF), CXIMAGE_FORMAT_GIF);
  EXPECT_EQ(MaxDifference(image, back), 0);  // at most 256 colours: exact
  EXPECT_EQ(back.GetBpp(), 8);
  EXPECT_EQ(back.GetNumFrames(), 1);
}

// Pictures of many colours for the true-colour GIF.
CxImage Gradient(DWORD width, DWORD height) {
  CxImage image(width, height, 24);
  for (long y = 0; y < static_cast<long>(height); ++y) {
    for (long x = 0; x < static_cast<long>(width); ++x) {
      // Blue, green and red are given in that order. Red is the column and green the row, so a 256
      // x 256 picture has 65536 different colours, far more than one table holds. Longer sides
      // wrap in the byte: row 300 has green 44.
      image.SetPixelColor(
          x, y,
          RGBQUAD{static_cast<BYTE>((x + y) / 2), static_cast<BYTE>(y), static_cast<BYTE>(x), 0});
    }
  }
  return image;
}

// A 24-bit picture of more than 256 colours is written as tiles with their own
// colour tables: every pixel comes back as it was, in the kit and in
// ImageMagick, which puts the blocks together with -flatten.
TEST(Codecs, TrueColourGifKeepsEveryPixel) {
  const auto dir = TempDir();
  struct Case {
    const char* name;
    CxImage image;
    DWORD coding;
  };
  // The sizes go from a full 256 x 256 square to strips 3 pixels high or 2 pixels wide, where
  // tiles run into the picture's edges early. The last two cases repeat a gradient with the other
  // two codings.
  Case cases[] = {
      {"gradient", Gradient(256, 256), cximage_option::kGifLzw},
      {"noise", Noise(97, 61), cximage_option::kGifLzw},
      {"wide", Noise(1000, 3), cximage_option::kGifLzw},
      {"tall", Gradient(2, 700), cximage_option::kGifLzw},
      {"uncompressed", Gradient(64, 48), cximage_option::kGifNone},
      {"runs", Gradient(64, 48), cximage_option::kGifRle},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.image.SetCodecOption(c.coding, CXIMAGE_FORMAT_GIF);
    const std::vector<BYTE> bytes = EncodeToBytes(c.image, CXIMAGE_FORMAT_GIF);
    CxImage back = DecodeBytes(bytes, CXIMAGE_FORMAT_GIF);
    // A depth of 24 shows that the reader put the tiles together into true colour, and a frame
    // count of 1 that it did not take them for the frames of an animation.
    EXPECT_EQ(back.GetBpp(), 24);
    EXPECT_EQ(back.GetNumFrames(), 1);
    EXPECT_FALSE(back.AlphaIsValid());
    EXPECT_EQ(MaxDifference(c.image, back), 0);
    // Colour tables are most of such a file: three bytes for each colour of
    // a tile, and about a byte for each pixel's index. Tiles of a few pixels
    // would cost far more.
    EXPECT_LT(bytes.size(), c.image.GetWidth() * c.image.GetHeight() * 6 + 1000);
    // Without ImageMagick the kit's own round trip above has still been checked; just the outside
    // opinion is left out.
    if (!HaveConvert()) {
      continue;
    }
    const std::string gif = (dir / (std::string(c.name) + ".gif")).string();
    // Encodes again, this time into a real file, because the external program needs a path to
    // read.
    ASSERT_TRUE(c.image.Save(gif.c_str(), CXIMAGE_FORMAT_GIF)) << c.image.GetLastError();
    const std::string flat = gif + ".bmp";
    ASSERT_TRUE(Convert(gif + " -flatten -type TrueColor -alpha off BMP3:" + flat));
    CxImage by_im(flat.c_str(), CXIMAGE_FORMAT_BMP);
    EXPECT_EQ(MaxDifference(c.image, by_im), 0);
  }
}

// With alpha, a tile's transparent pixels get an entry of their own; what no
// tile draws comes back transparent.
TEST(Codecs, TrueColourGifKeepsTransparency) {
  CxImage image = Gradient(80, 40);
  ASSERT_TRUE(image.AlphaCreate());
  for (long y = 0; y < 40; ++y) {
    for (long x = 0; x < 80; ++x) {
      // GIF knows pixels that are drawn or not drawn, so the alpha values are 0 and 255. Blocks of
      // 5 x 3 pixels are cleared where the sum is a multiple of 4: the block at the origin is
      // transparent, while its next three neighbours to the right are opaque.
      image.AlphaSet(x, y, (x / 5 + y / 3) % 4 == 0 ? 0 : 255);
    }
  }
  CxImage back = DecodeBytes(EncodeToBytes(image, CXIMAGE_FORMAT_GIF), CXIMAGE_FORMAT_GIF);
  ASSERT_EQ(back.GetBpp(), 24);
  ASSERT_TRUE(back.AlphaIsValid());
  int wrong = 0;
  for (long y = 0; y < 40; ++y) {
    for (long x = 0; x < 80; ++x) {
      // The colour is compared where the pixel is opaque. Under a transparent one it does not
      // show, and the file need not keep it.
      const bool opaque = image.AlphaGet(x, y) == 255;
      const RGBQUAD p = image.GetPixelColor(x, y, false);
      const RGBQUAD q = back.GetPixelColor(x, y, false);
      const bool same_colour =
          p.rgbRed == q.rgbRed && p.rgbGreen == q.rgbGreen && p.rgbBlue == q.rgbBlue;
      // Adds at most 1 per pixel. Counting first gives one failure with a number instead of up to
      // 3200 separate messages.
      wrong += back.AlphaGet(x, y) != image.AlphaGet(x, y) || (opaque && !same_colour);
    }
  }
  EXPECT_EQ(wrong, 0);
}

// Writes four frames that differ in size, palette, delay, transparent index, position and coding,
// then decodes them one by one. Values that slip from one frame to its neighbour are noticed
// because no two frames share them.
TEST(Codecs, AnimatedGifFramesDelaysDisposalLoopsComment) {
  std::vector<CxImage> frames;
  for (int i = 0; i < 4; ++i) {
    frames.push_back(Pattern(12 + i, 9, 8));
    frames.back().SetPaletteColor(0, static_cast<BYTE>(i * 50), 0, 0);  // own palettes
    frames.back().SetFrameDelay(22 * (i + 1));
    frames.back().SetDisposalMethod(2);
    frames.back().SetTransIndex(i);
    frames.back().SetOffset(i, 2 * i);
    frames.back().SetCodecOption(i % 3, CXIMAGE_FORMAT_GIF);  // LZW, None, RLE
  }
  // The loop count and the comment are set on the first frame alone, yet the checks below expect
  // them from whichever frame is decoded: they belong to the whole file.
  frames[0].SetLoops(3);
  frames[0].SetComment("QvView");
  // The addresses are taken after the vector is complete, since push_back may move its elements
  // and leave earlier pointers dangling.
  std::vector<CxImage*> pointers;
  for (CxImage& f : frames)
    pointers.push_back(&f);
  CxMemFile file;
  file.Open();
  std::string error;
  ASSERT_TRUE(CxImage::Encode(&file, pointers, CXIMAGE_FORMAT_GIF, &error)) << error;
  const std::vector<BYTE> bytes = file.Detach();
  for (long i = 0; i < 4; ++i) {
    // Starts from the whole file each time, so a late frame must be reachable without the caller
    // having decoded the earlier ones.
    CxImage back = DecodeBytes(bytes, CXIMAGE_FORMAT_GIF, i);
    ASSERT_TRUE(back.IsValid());
    EXPECT_EQ(back.GetNumFrames(), 4);
    EXPECT_EQ(back.GetFrame(), i);
    EXPECT_EQ(MaxDifference(frames[i], back), 0) << i;
    EXPECT_EQ(back.GetFrameDelay(), 22u * (i + 1));
    EXPECT_EQ(back.GetDisposalMethod(), 2);
    EXPECT_EQ(back.GetTransIndex(), i);
    EXPECT_EQ(back.GetXOffset(), i);
    EXPECT_EQ(back.GetYOffset(), 2 * i);
    EXPECT_EQ(back.GetLoops(), 3);
    EXPECT_STREQ(back.GetComment(), "QvView");
  }
  // Frame numbers start at 0, so 4 is the first one past the end. It must be refused, not replaced
  // by the last frame.
  CxImage beyond;
  beyond.SetFrame(4);
  EXPECT_FALSE(beyond.Decode(bytes.data(), static_cast<DWORD>(bytes.size()), 0));
  // A single-frame format refuses several frames.
  CxMemFile other;
  other.Open();
  // The refusal must also leave its reason in the error string.
  EXPECT_FALSE(CxImage::Encode(&other, pointers, CXIMAGE_FORMAT_BMP, &error));
  EXPECT_FALSE(error.empty());
}

// Runs long data through the three GIF codings: noise, which hardly compresses, and a flat
// picture, which compresses very well. Both must come back exactly.
TEST(Codecs, GifEncoderVariantsHandleLongAndRepetitiveData) {
  // Enough data to fill the code table several times: the table resets and
  // code widths must match what giflib expects.
  std::vector<CxImage> pictures;
  CxImage noise(300, 200, 8);
  unsigned seed = 12345;
  for (long y = 0; y < 200; ++y) {
    for (long x = 0; x < 300; ++x) {
      // A fixed seed gives the same noise in each run, so a failure can be repeated. Every seventh
      // column is limited to the indices 0 to 2, which mixes frequent values into the otherwise
      // even spread.
      seed = seed * 1103515245u + 12345u;
      noise.SetPixelIndex(x, y, static_cast<BYTE>((seed >> 16) % (x % 7 == 0 ? 3 : 256)));
    }
  }
  CxImage flat(300, 200, 8);
  flat.Clear(7);
  for (CxImage* picture : {&noise, &flat}) {
    // Filled in the order of the option list: 0 is LZW, 1 uncompressed and 2 runs. The comparisons
    // below depend on that order.
    std::vector<size_t> sizes;
    for (DWORD option :
         {cximage_option::kGifLzw, cximage_option::kGifNone, cximage_option::kGifRle}) {
      picture->SetCodecOption(option, CXIMAGE_FORMAT_GIF);
      const auto bytes = EncodeToBytes(*picture, CXIMAGE_FORMAT_GIF);
      sizes.push_back(bytes.size());
      EXPECT_EQ(MaxDifference(*picture, DecodeBytes(bytes, CXIMAGE_FORMAT_GIF)), 0) << option;
    }
    // The size is checked on the flat picture alone, as coding noise need not make it smaller.
    if (picture == &flat) {
      EXPECT_LT(sizes[0], sizes[1] / 4);  // LZW and runs compress a flat picture
      EXPECT_LT(sizes[2], sizes[1] / 4);
    }
  }
}

// Writes three pages of different size and depth into one file, reads them back and then adds a
// page to the finished file. Page numbers count from 0, so the added one is page 3 of 4.
TEST(Codecs, MultiPageTiffAndAppend) {
  CxImage pages[3] = {Pattern(10, 6, 24), Pattern(7, 5, 8), Pattern(33, 3, 1)};
  CxImage* pointers[] = {&pages[0], &pages[1], &pages[2]};
  const auto dir = TempDir();
  const std::string path = (dir / "multipage.tif").string();
  std::string error;
  ASSERT_TRUE(CxImage::Save(path.c_str(), pointers, CXIMAGE_FORMAT_TIF, &error)) << error;
  for (long i = 0; i < 3; ++i) {
    CxImage page;
    page.SetFrame(i);
    ASSERT_TRUE(page.Load(path.c_str(), CXIMAGE_FORMAT_TIF)) << page.GetLastError();
    EXPECT_EQ(page.GetNumFrames(), 3);
    EXPECT_EQ(page.GetBpp(), pages[i].GetBpp());
    EXPECT_EQ(MaxDifference(pages[i], page), 0) << i;
  }
  // Appending a page, as the drivers do with snapshots.
  CxImage extra = Pattern(4, 4, 24);
  ASSERT_TRUE(AppendTiffPage(path.c_str(), extra)) << extra.GetLastError();
  CxImage fourth;
  fourth.SetFrame(3);
  ASSERT_TRUE(fourth.Load(path.c_str(), CXIMAGE_FORMAT_TIF)) << fourth.GetLastError();
  EXPECT_EQ(fourth.GetNumFrames(), 4);
  EXPECT_EQ(MaxDifference(extra, fourth), 0);
  // Appending to a missing file starts one.
  const std::string fresh = (dir / "fresh.tif").string();
  ASSERT_TRUE(AppendTiffPage(fresh.c_str(), extra));
  CxImage only(fresh.c_str(), CXIMAGE_FORMAT_TIF);
  EXPECT_EQ(only.GetNumFrames(), 1);
  // tiffinfo agrees on the page count.
  if (RunShell("command -v tiffinfo")) {
    EXPECT_TRUE(RunShell("test $(tiffinfo " + path + " | grep -c 'Image Width') -eq 4"));
  }
}

// Stores three sizes at different depths in one icon, the largest with an alpha channel, and reads
// them as frames 0 to 2. The second half covers the cursor variant of the same format.
TEST(Codecs, IconWithSeveralSizesAndCursorHotSpot) {
  CxImage sizes[3] = {Pattern(16, 16, 4), Pattern(32, 32, 8), Pattern(48, 48, 24)};
  sizes[2].AlphaCreate();
  sizes[2].AlphaSet(3, 3, 0);
  CxImage* pointers[] = {&sizes[0], &sizes[1], &sizes[2]};
  CxMemFile file;
  file.Open();
  ASSERT_TRUE(CxImage::Encode(&file, pointers, CXIMAGE_FORMAT_ICO));
  const auto bytes = file.Detach();
  for (long i = 0; i < 3; ++i) {
    CxImage back = DecodeBytes(bytes, CXIMAGE_FORMAT_ICO, i);
    EXPECT_EQ(back.GetNumFrames(), 3);
    EXPECT_EQ(back.GetWidth(), sizes[i].GetWidth());
    EXPECT_EQ(MaxDifference(sizes[i], back), 0) << i;
  }
  // An icon's directory keeps a side in one byte, with 0 standing for 256, so 257 cannot be
  // expressed and the writer has to refuse it.
  CxImage too_big = Pattern(257, 2, 24);
  std::vector<BYTE> ignored;
  EXPECT_FALSE(too_big.Encode(ignored, CXIMAGE_FORMAT_ICO));

  CxImage cursor = Pattern(32, 32, 1);
  cursor.SetCodecOption(cximage_option::kIcoCursor, CXIMAGE_FORMAT_ICO);
  // A cursor's hot spot travels in the picture's offset, so both values must come back from there.
  cursor.SetOffset(5, 9);
  const auto cursor_bytes = EncodeToBytes(cursor, CXIMAGE_FORMAT_ICO);
  EXPECT_EQ(cursor_bytes[2], 2);  // a cursor file
  CxImage cursor_back = DecodeBytes(cursor_bytes, 0);
  EXPECT_EQ(cursor_back.GetXOffset(), 5);
  EXPECT_EQ(cursor_back.GetYOffset(), 9);
  // The reader must restore the cursor option as well; otherwise saving the picture again would
  // turn the cursor into an icon.
  EXPECT_EQ(cursor_back.GetCodecOption(CXIMAGE_FORMAT_ICO), cximage_option::kIcoCursor);
}

// Lets ImageMagick write one picture in many variants and checks the kit's reading twice: against
// the source picture, and against what ImageMagick itself decodes from the same file.
TEST(Codecs, ReadsFilesWrittenByImageMagick) {
  if (!HaveConvert()) {
    GTEST_SKIP() << "ImageMagick is not installed";
  }
  const auto dir = TempDir();
  const std::string source = (dir / "source.bmp").string();
  ASSERT_TRUE(
      Convert("-size 23x13 gradient:green-purple -fill white -draw 'point 3,4' "
              "-type TrueColor BMP3:" +
              source));
  CxImage reference(source.c_str(), CXIMAGE_FORMAT_BMP);
  ASSERT_TRUE(reference.IsValid());
  // The tolerance applies to the comparison with the source. 255 accepts any colours, for variants
  // such as grey or reduced palettes that change the picture on purpose; there the second
  // comparison is the one that counts.
  struct Case {
    const char* name;
    const char* options;
    int tolerance;
  };
  const Case cases[] = {
      {"a.png", "", 0},
      {"a16.png", "-depth 16", 1},
      {"grey.png", "-colorspace Gray", 255},
      {"interlaced.png", "-interlace PNG", 0},
      {"palette.png", "-colors 50 -define png:color-type=3", 255},
      {"alpha.png", "-alpha set -channel A -evaluate set 50% +channel", 0},
      {"a.jpg", "-quality 95", 24},
      {"progressive.jpg", "-quality 95 -interlace JPEG", 24},
      {"grey.jpg", "-colorspace Gray", 255},
      {"cmyk.jpg", "-colorspace CMYK -quality 98", 16},
      {"a.gif", "", 255},
      {"interlaced.gif", "-interlace GIF", 255},
      {"lzw.tif", "-compress LZW", 0},
      {"zip.tif", "-compress Zip", 0},
      {"packbits.tif", "-compress RLE", 0},
      {"jpeg.tif", "-compress JPEG -quality 95", 24},
      {"tiled.tif", "-compress LZW -define tiff:tile-geometry=16x16", 0},
      {"planar.tif", "-interlace Plane", 0},
      {"grey16.tif", "-colorspace Gray -depth 16", 255},
      {"rgb16.tif", "-depth 16", 1},
      {"fax4.tif", "-monochrome -compress Group4", 255},
      {"fax3.tif", "-monochrome -compress Fax", 255},
      {"palette.tif", "-colors 16 -type Palette", 255},
      {"a.ico", "", 0},
  };
  for (const Case& c : cases) {
    const std::string path = (dir / c.name).string();
    // ImageMagick picks the format to write from the file name's extension.
    ASSERT_TRUE(Convert(source + " " + c.options + " " + path)) << c.name;
    CxImage image(path.c_str(), CXIMAGE_FORMAT_UNKNOWN);
    ASSERT_TRUE(image.IsValid()) << c.name << ": " << image.GetLastError();
    EXPECT_EQ(image.GetWidth(), 23u) << c.name;
    EXPECT_EQ(image.GetHeight(), 13u) << c.name;
    EXPECT_LE(MaxDifference(reference, image), c.tolerance) << c.name;
    // What ImageMagick itself makes of the file, pixel for pixel.
    const std::string decoded = path + ".bmp";
    // "[0]" takes the first picture of the file, and the alpha channel is dropped, so that a plain
    // 24-bit BMP is left to compare with.
    ASSERT_TRUE(Convert(path + "[0] -type TrueColor -alpha off BMP3:" + decoded)) << c.name;
    CxImage by_im(decoded.c_str(), CXIMAGE_FORMAT_BMP);
    // The first letter 'c' singles out cmyk.jpg, which may differ by 4 levels; the others may
    // differ by 1. Another case with a name starting in 'c' would get the wider limit too.
    EXPECT_LE(MaxDifference(by_im, image), c.name[0] == 'c' ? 4 : 1) << c.name;
  }
}

// Reads a later frame from an animation, a multi-page TIFF and an icon with two sizes. The frames
// have plain, different colours or sizes, so a single pixel or the width tells whether the right
// one was read.
TEST(Codecs, MultiFrameFilesFromImageMagick) {
  if (!HaveConvert()) {
    GTEST_SKIP() << "ImageMagick is not installed";
  }
  const auto dir = TempDir();
  const std::string gif = (dir / "anim.gif").string();
  ASSERT_TRUE(Convert("-delay 30 -loop 2 -size 8x8 xc:red xc:lime xc:blue " + gif));
  CxImage second;
  // Frame 1 is the second, the lime one; its green of 255 tells it from the red and blue frames
  // around it.
  second.SetFrame(1);
  ASSERT_TRUE(second.Load(gif.c_str(), CXIMAGE_FORMAT_GIF)) << second.GetLastError();
  EXPECT_EQ(second.GetNumFrames(), 3);
  EXPECT_EQ(second.GetFrameDelay(), 30u);
  EXPECT_GT(second.GetLoops(), 0);  // ImageMagick's own count convention
  EXPECT_EQ(second.GetPixelColor(4, 4).rgbGreen, 255);

  const std::string tif = (dir / "pages.tif").string();
  ASSERT_TRUE(Convert("-size 5x5 xc:red xc:lime xc:blue -compress LZW " + tif));
  CxImage third;
  // Page 2 is the last, blue one. Checking that red is 0 as well rules out a white or mixed
  // result.
  third.SetFrame(2);
  ASSERT_TRUE(third.Load(tif.c_str(), CXIMAGE_FORMAT_TIF)) << third.GetLastError();
  EXPECT_EQ(third.GetNumFrames(), 3);
  EXPECT_EQ(third.GetPixelColor(0, 0).rgbBlue, 255);
  EXPECT_EQ(third.GetPixelColor(0, 0).rgbRed, 0);

  const std::string ico = (dir / "sizes.ico").string();
  ASSERT_TRUE(Convert("-size 16x16 xc:red -size 32x32 xc:blue " + ico));
  CxImage big;
  big.SetFrame(1);
  ASSERT_TRUE(big.Load(ico.c_str(), CXIMAGE_FORMAT_ICO)) << big.GetLastError();
  EXPECT_EQ(big.GetWidth(), 32u);
  EXPECT_EQ(big.GetNumFrames(), 2);
}

// Rewrites one TIFF with tiffcp in several compressions and compares the results with the
// uncompressed source, read by the same kit.
TEST(Codecs, ReadsFilesFromLibtiffTools) {
  if (!RunShell("command -v tiffcp") || !HaveConvert()) {
    GTEST_SKIP() << "libtiff tools are not installed";
  }
  const auto dir = TempDir();
  const std::string source = (dir / "source.tif").string();
  ASSERT_TRUE(Convert("-size 31x17 gradient:yellow-navy -depth 8 -compress None " + source));
  CxImage reference(source.c_str(), CXIMAGE_FORMAT_TIF);
  ASSERT_TRUE(reference.IsValid()) << reference.GetLastError();
  for (const char* compression : {"lzw", "zip", "packbits", "jpeg:95", "none", "lzw:2"}) {
    // The name uses the first letter of the compression, so "lzw" and "lzw:2" share a path. The
    // later file replaces the earlier one, which has been read by then.
    const std::string path = (dir / (std::string("c_") + compression[0] + ".tif")).string();
    // Strips of 16 rows cut the 17 rows of the picture into a full strip and one with a single
    // row, so the short last strip is tested too.
    ASSERT_TRUE(
        RunShell(std::string("tiffcp -c ") + compression + " -r 16 " + source + " " + path));
    CxImage image(path.c_str(), CXIMAGE_FORMAT_TIF);
    ASSERT_TRUE(image.IsValid()) << compression << ": " << image.GetLastError();
    // The first letter 'j' marks the JPEG case, which may lose up to 12 levels; the others must be
    // exact.
    EXPECT_LE(MaxDifference(reference, image), compression[0] == 'j' ? 12 : 0) << compression;
  }
  // Two files joined into one with tiffcp are two pages.
  const std::string joined = (dir / "joined.tif").string();
  ASSERT_TRUE(RunShell("tiffcp " + source + " " + source + " " + joined));
  CxImage page;
  page.SetFrame(1);
  ASSERT_TRUE(page.Load(joined.c_str(), CXIMAGE_FORMAT_TIF));
  EXPECT_EQ(page.GetNumFrames(), 2);
}

// The reverse direction: the kit writes, ImageMagick converts the file to BMP, and the kit reads
// that BMP to compare it with the picture in memory. GIF may differ by up to 64 levels, the other
// formats not at all.
TEST(Codecs, OurFilesAreReadByImageMagick) {
  if (!HaveConvert()) {
    GTEST_SKIP() << "ImageMagick is not installed";
  }
  const auto dir = TempDir();
  CxImage image = Pattern(21, 11, 24);
  const std::string reference = (dir / "reference.bmp").string();
  ASSERT_TRUE(image.Save(reference.c_str(), CXIMAGE_FORMAT_BMP));
  struct Case {
    const char* name;
    DWORD format;
    DWORD option;
  };
  for (const Case& c : {Case{"a.png", CXIMAGE_FORMAT_PNG, 0},
                        Case{"a.gif", CXIMAGE_FORMAT_GIF, cximage_option::kGifNone},
                        Case{"b.gif", CXIMAGE_FORMAT_GIF, cximage_option::kGifRle},
                        Case{"a.tif", CXIMAGE_FORMAT_TIF, cximage_option::kTiffLzw},
                        Case{"a.ico", CXIMAGE_FORMAT_ICO, 0}}) {
    const std::string path = (dir / c.name).string();
    image.SetCodecOption(c.option, c.format);
    ASSERT_TRUE(image.Save(path.c_str(), c.format)) << image.GetLastError();
    const std::string back = path + ".bmp";
    ASSERT_TRUE(Convert(path + " -type TrueColor BMP3:" + back)) << c.name;
    CxImage by_im(back.c_str(), CXIMAGE_FORMAT_BMP);
    EXPECT_LE(MaxDifference(image, by_im), c.format == CXIMAGE_FORMAT_GIF ? 64 : 0) << c.name;
  }
}

// Builds an EXIF block by hand, puts it into a JPEG and checks the values read from it. The same
// block is then damaged in many places, and at the end a JPEG without such a block is read.
TEST(CxImageJPG, ExifRecordFromAnApp1Block) {
  // A JPEG with an EXIF block: make, model, exposure time and f-number.
  CxImage image = Pattern(8, 8, 24);
  std::vector<BYTE> jpeg = EncodeToBytes(image, CXIMAGE_FORMAT_JPG);
  // Little-endian TIFF: IFD0 {Make, Model, ExifIFD}, Exif IFD {ExposureTime, FNumber}.
  std::vector<BYTE> tiff = {'I', 'I', 42, 0, 8, 0, 0, 0};
  // The two helpers append in little-endian order, as the "II" at the start of the block
  // announces.
  auto put16 = [&](unsigned v) {
    tiff.push_back(static_cast<BYTE>(v));
    tiff.push_back(static_cast<BYTE>(v >> 8));
  };
  auto put32 = [&](unsigned v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  put16(3);
  // An entry is written as tag, type, count and value, 12 bytes together. Offsets count from the
  // start of the TIFF header: 8 for the header, 2 for the count, 3 * 12 for the entries and 4 for
  // the closing link make 50, where the name begins.
  put16(0x010F), put16(2), put32(6), put32(50);  // "Orvex\0" at 50
  // Four bytes or less stand in the value field itself instead of at an offset, so "XQ7" and its
  // closing zero are packed into one number, the first letter in the lowest byte.
  put16(0x0110), put16(2), put32(4), put32('X' | ('Q' << 8) | ('7' << 16));
  put16(0x8769), put16(4), put32(1), put32(56);  // Exif IFD at 56
  put32(0);
  tiff.resize(50);
  // The explicit length of 6 keeps the closing zero, which brings the size to 56, the place where
  // the next directory was promised.
  for (char ch : std::string("Orvex\0", 6))
    tiff.push_back(static_cast<BYTE>(ch));
  // This directory takes 2 + 2 * 12 + 4 = 30 bytes, so the first fraction lies at 86 and the
  // second, 8 bytes later, at 94. Adding an entry moves both offsets.
  put16(2);                                      // at 56
  put16(0x829A), put16(5), put32(1), put32(86);  // 1/250 at 86
  put16(0x829D), put16(5), put32(1), put32(94);  // 28/10 at 94
  put32(0);
  put32(1), put32(250), put32(28), put32(10);
  std::vector<BYTE> app1 = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
  app1.insert(app1.end(), tiff.begin(), tiff.end());
  // The segment length counts its own two bytes but not the marker: 112 bytes in total give 110.
  // Unlike the block inside, it is stored with the high byte first.
  const size_t length = app1.size() - 2;
  app1[2] = static_cast<BYTE>(length >> 8);
  app1[3] = static_cast<BYTE>(length);
  // The segment goes right behind the two bytes that start a JPEG file.
  jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end());

  CxMemFile file(std::span<const BYTE>(jpeg.data(), jpeg.size()));
  CxImageJPG holder;
  ASSERT_TRUE(holder.DecodeExif(&file));
  EXPECT_TRUE(holder.m_exifinfo.IsExif);
  EXPECT_STREQ(holder.m_exifinfo.CameraMake, "Orvex");
  EXPECT_STREQ(holder.m_exifinfo.CameraModel, "XQ7");
  EXPECT_FLOAT_EQ(holder.m_exifinfo.ExposureTime, 1.0f / 250);
  EXPECT_FLOAT_EQ(holder.m_exifinfo.ApertureFNumber, 2.8f);
  // The width comes from the JPEG's own frame header, as the block built above has no entry for
  // it.
  EXPECT_EQ(holder.m_exifinfo.Width, 8);
  EXPECT_EQ(holder.m_exifinfo.Process, 0xC0);  // baseline
  // The picture itself still reads.
  EXPECT_TRUE(DecodeBytes(jpeg, CXIMAGE_FORMAT_JPG).IsValid());

  // Broken offsets inside the block are ignored, never followed.
  for (size_t i = 10; i < app1.size(); i += 3) {
    std::vector<BYTE> broken = jpeg;
    // Flips bits in one byte out of three, beginning after the 10 bytes of marker, length and
    // "Exif" name so that the block is still recognised. The 2 accounts for the start of the file.
    // The result is not checked: the point is to come through without a crash.
    broken[2 + i] ^= 0xA5;
    CxMemFile broken_file(std::span<const BYTE>(broken.data(), broken.size()));
    CxImageJPG other;
    other.DecodeExif(&broken_file);
  }
  // A JPEG without EXIF and a non-JPEG leave the flag off.
  std::vector<BYTE> plain = EncodeToBytes(image, CXIMAGE_FORMAT_JPG);
  CxMemFile plain_file(std::span<const BYTE>(plain.data(), plain.size()));
  // The holder still has the camera's record from before, so this also checks that a new read
  // clears the flag.
  EXPECT_FALSE(holder.DecodeExif(&plain_file));
  EXPECT_FALSE(holder.m_exifinfo.IsExif);
}

TEST(Codecs, JpegHeadersWithEmptySegmentsReadNoComment) {
  // Two empty application segments and an empty comment, then the end.
  const std::vector<BYTE> bytes = {0xFF, 0xD8, 0xFF, 0x7D, 0, 2, 0xFF, 0x7D,
                                   0,    2,    0xFF, 0xFE, 0, 2, 0xFF, 0xD9};
  // A segment length of 2 covers just the length field, which leaves no data at all. The reader
  // must step over such segments and must not take a comment from bytes that follow.
  CxMemFile file(std::span<const BYTE>(bytes.data(), bytes.size()));
  CxImageJPG holder;
  EXPECT_FALSE(holder.DecodeExif(&file));
  EXPECT_STREQ(holder.m_exifinfo.Comments, "");
}

TEST(Codecs, ProgressiveJpegReportsItsProcess) {
  CxImage image = Pattern(16, 16, 24);
  image.SetCodecOption(cximage_option::kJpegProgressive, CXIMAGE_FORMAT_JPG);
  std::vector<BYTE> bytes = EncodeToBytes(image, CXIMAGE_FORMAT_JPG);
  CxMemFile file(std::span<const BYTE>(bytes.data(), bytes.size()));
  CxImageJPG holder;
  // The result is not checked, because the file has no EXIF block. The process is read from the
  // frame header and must be filled in all the same.
  holder.DecodeExif(&file);
  EXPECT_EQ(holder.m_exifinfo.Process, 0xC2);
}

// A reduced JPEG decode: the smallest of 1/8, 1/4, 1/2 that still reaches the
// box's width or height, else full size; its pixels are the averages of the
// full picture's blocks, and its resolution goes down with it. Baseline and
// progressive alike.
TEST(Codecs, JpegDecodesReducedToAScaleBox) {
  // Neither side divides by 2, 4 or 8, so the reduced sizes have to be rounded up: 801 / 8 = 100.1
  // becomes 101 and 601 / 8 = 75.1 becomes 76.
  CxImage source = Smooth(801, 601);
  source.SetXDPI(300);
  source.SetYDPI(300);
  struct Case {
    DWORD box_width, box_height;
    DWORD width, height;
  };
  const Case cases[] = {
      {0, 0, 801, 601},        // no box: full size
      {100, 100, 101, 76},     // 1/8, sides rounded up
      {200, 180, 201, 151},    // 1/4: 1/8 reaches neither side
      {101, 1000, 101, 76},    // the width alone is enough
      {1000, 76, 101, 76},     // and so is the height
      {401, 301, 401, 301},    // 1/2 reaches the box exactly
      {402, 302, 801, 601},    // nothing smaller reaches it: full size
      {2000, 2000, 801, 601},  // a box larger than the picture
  };
  for (const DWORD option : {DWORD{0}, cximage_option::kJpegProgressive}) {
    source.SetCodecOption(option, CXIMAGE_FORMAT_JPG);
    const std::vector<BYTE> bytes = EncodeToBytes(source, CXIMAGE_FORMAT_JPG);
    // The reference is the full decode of the same bytes and not the source picture, so the losses
    // of JPEG coding are in both sides of the comparison.
    CxImage full;
    ASSERT_TRUE(full.Decode(bytes.data(), static_cast<DWORD>(bytes.size()), CXIMAGE_FORMAT_JPG));
    for (const Case& c : cases) {
      CxImage reduced;
      reduced.SetJpegScaleBox(c.box_width, c.box_height);
      ASSERT_TRUE(
          reduced.Decode(bytes.data(), static_cast<DWORD>(bytes.size()), CXIMAGE_FORMAT_JPG));
      EXPECT_EQ(reduced.GetWidth(), c.width) << c.box_width << " x " << c.box_height;
      EXPECT_EQ(reduced.GetHeight(), c.height) << c.box_width << " x " << c.box_height;
      // Recovers the reduction from the expected width by integer division: 901 / 101 = 8, 1001 /
      // 201 = 4, 1201 / 401 = 2 and 1601 / 801 = 1.
      const long scale = static_cast<long>((801 + c.width - 1) / c.width);
      // The resolution is rounded to a whole number: at 1/8, 300 dpi becomes 37.5 and then 38.
      EXPECT_EQ(reduced.GetXDPI(), std::lround(300.0 / scale));
      // Each reduced pixel against the mean of its block of the full decode.
      // The last row and column may stand for a part block: they are left out
      // (the top row from the top is kit row height - 1, the last is row 0).
      int worst = 0;
      // Takes every seventh row and column to keep the test quick. Starting at 1 leaves out kit
      // row 0, the bottom one, whose block may be cut off.
      for (long y = 1; y < static_cast<long>(c.height); y += 7) {
        for (long x = 0; x + 1 < static_cast<long>(c.width); x += 7) {
          long sum[3] = {0, 0, 0};
          // Blocks are counted from the top while kit rows count from the bottom. At 1/8, kit row
          // 1 of 76 is row 74 from the top; its block covers rows 592 to 599 from the top, which
          // are kit rows 8 down to 1 of the full picture.
          for (long dy = 0; dy < scale; ++dy) {
            for (long dx = 0; dx < scale; ++dx) {
              // Rows from the top of both pictures, turned into kit rows.
              const RGBQUAD p = full.GetPixelColor(
                  x * scale + dx, 601 - 1 - ((c.height - 1 - y) * scale + dy), false);
              sum[0] += p.rgbBlue, sum[1] += p.rgbGreen, sum[2] += p.rgbRed;
            }
          }
          const RGBQUAD q = reduced.GetPixelColor(x, y, false);
          const long n = scale * scale;
          // Keeps the largest difference of the three channels over the sampled pixels. The
          // integer division drops the fraction of the mean, which is within the 6 levels allowed
          // below.
          worst = std::max({worst, std::abs(q.rgbBlue - static_cast<int>(sum[0] / n)),
                            std::abs(q.rgbGreen - static_cast<int>(sum[1] / n)),
                            std::abs(q.rgbRed - static_cast<int>(sum[2] / n))});
        }
      }
      EXPECT_LE(worst, 6) << c.box_width << " x " << c.box_height << " option " << option;
    }
  }
}

// A picture beyond the memory limit of the image object is refused by every
// decoder before it allocates it.
TEST(Codecs, DecodersRespectTheMemoryLimit) {
  for (DWORD format : {CXIMAGE_FORMAT_BMP, CXIMAGE_FORMAT_GIF, CXIMAGE_FORMAT_JPG,
                       CXIMAGE_FORMAT_PNG, CXIMAGE_FORMAT_TIF, CXIMAGE_FORMAT_ICO}) {
    // At 200 x 200 the pixels need 40000 bytes at 8 bits and 120000 at 24, so both are well over
    // the limit of 20000 set below.
    CxImage image = Pattern(200, 200, format == CXIMAGE_FORMAT_GIF ? 8 : 24);
    const std::vector<BYTE> bytes = EncodeToBytes(image, format);
    CxImage limited;
    limited.SetMaxMemory(20000);
    EXPECT_FALSE(limited.Decode(bytes.data(), static_cast<DWORD>(bytes.size()), format)) << format;
    EXPECT_STRNE(limited.GetLastError(), "") << format;
    // The same object must read the same bytes once the limit is raised. This shows that the limit
    // was the reason for the refusal and that the failure left the object usable.
    limited.SetMaxMemory(CXIMAGE_MAX_MEMORY);
    EXPECT_TRUE(limited.Decode(bytes.data(), static_cast<DWORD>(bytes.size()), format)) << format;
  }
  // A GIF frame that claims 30000 x 30000 pixels from a few bytes.
  std::vector<BYTE> gif = {'G',  'I',  'F',  '8',  '9', 'a', 1,   0,    1,    0, 0x80, 0,
                           0,    0,    0,    0,    255, 255, 255, 0x2C, 0,    0, 0,    0,
                           0x30, 0x75, 0x30, 0x75, 0,   2,   2,   0x4C, 0x01, 0, 0x3B};
  CxImage huge;
  // 30000 x 30000 pixels would take 900 million bytes even at one byte each, against a limit of
  // 1048576. The refusal has to come from the declared size, as the file itself is tiny.
  huge.SetMaxMemory(1 << 20);
  EXPECT_FALSE(huge.Decode(gif.data(), static_cast<DWORD>(gif.size()), CXIMAGE_FORMAT_GIF));
  EXPECT_STRNE(huge.GetLastError(), "");
}

// Damaged files of every format: each is refused with a text or read as far
// as it goes, never a crash.
TEST(Codecs, TruncatedAndCorruptedFilesAreHandled) {
  for (DWORD format : {CXIMAGE_FORMAT_BMP, CXIMAGE_FORMAT_GIF, CXIMAGE_FORMAT_JPG,
                       CXIMAGE_FORMAT_PNG, CXIMAGE_FORMAT_TIF, CXIMAGE_FORMAT_ICO}) {
    CxImage image = Pattern(40, 30, format == CXIMAGE_FORMAT_GIF ? 8 : 24);
    const std::vector<BYTE> good = EncodeToBytes(image, format);
    // The cuts run from a single byte to a file that lacks just its last one, so they fall into
    // headers as well as pixel data.
    for (size_t cut : {size_t{1}, size_t{10}, good.size() / 3, good.size() / 2, good.size() - 1}) {
      CxImage bad;
      // A decoder may accept a cut file and return what it could read; if it refuses, it must give
      // a reason.
      if (!bad.Decode(good.data(), static_cast<DWORD>(cut), format)) {
        EXPECT_STRNE(bad.GetLastError(), "") << format << " cut " << cut;
      }
    }
    // Seeding with the format id gives the formats different damage but repeats it exactly in the
    // next run.
    unsigned seed = format;
    for (int round = 0; round < 40; ++round) {
      std::vector<BYTE> bytes = good;
      for (int k = 0; k < 6; ++k) {
        seed = seed * 1664525u + 1013904223u;
        // The position comes from the remainder and the new value from the top byte. A round
        // starts from the good bytes again and changes up to six of them, so damage does not pile
        // up over the 40 rounds.
        bytes[seed % bytes.size()] = static_cast<BYTE>(seed >> 24);
      }
      CxImage bad;
      // The result is ignored, since damaged bytes may still form a readable picture; the round
      // passes if the call returns.
      bad.Decode(bytes.data(), static_cast<DWORD>(bytes.size()), format);
    }
  }
}

}  // namespace
