// The further file formats: TGA, PCX, WBMP, PNM, Sun raster, PGX and JPEG
// 2000. Round trips per format and depth, files written by ImageMagick and
// OpenJPEG's tools read back (and ours read by them), hand-made files for the
// variants no tool writes on request, and broken files refused with a text.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "imagekit/codec_registry.h"
#include "imagekit/codecs/jpeg2000_codec.h"
#include "imagekit/codecs/tga_codec.h"
#include "test_images.h"

namespace {

using namespace imagekit_test;

// An 8-bit picture with the plain grey ramp and varied levels.
CxImage Grey(DWORD width, DWORD height) {
  // Rows are counted from the bottom, so y = 0 is the lowest row of the picture, here and in the
  // other makers.
  CxImage image(width, height, 8);
  image.SetGrayPalette();
  for (long y = 0; y < static_cast<long>(height); ++y) {
    for (long x = 0; x < static_cast<long>(width); ++x) {
      // The factors are odd, so along a row no level comes back within 256 pixels and neighbours
      // always differ: a run-length writer finds no runs here. The mask wraps the sum, so x = 9, y
      // = 0 gives 261 and is stored as 5.
      image.SetPixelIndex(x, y, static_cast<BYTE>((x * 29 + y * 53) & 0xFF));
    }
  }
  return image;
}

// A 1-bit black-and-white picture (index 0 black).
CxImage BlackWhite(DWORD width, DWORD height) {
  CxImage image(width, height, 1);
  image.SetPaletteColor(0, 0, 0, 0);
  image.SetPaletteColor(1, 255, 255, 255);
  for (long y = 0; y < static_cast<long>(height); ++y) {
    for (long x = 0; x < static_cast<long>(width); ++x) {
      // The square makes runs of uneven length. In row 0 the pixels 0 to 2 are black, 3 to 7 white
      // and 8 to 10 black again, so a shifted or reversed bit order shows up.
      image.SetPixelIndex(x, y, static_cast<BYTE>(((x * x + 3 * y) / 5) & 1));
    }
  }
  return image;
}

// Takes its picture by value and gives back that copy with an alpha channel of varied values. The
// channel has to be created before a value can be set in it.
CxImage WithAlpha(CxImage image) {
  image.AlphaCreate();
  for (long y = 0; y < static_cast<long>(image.GetHeight()); ++y) {
    for (long x = 0; x < static_cast<long>(image.GetWidth()); ++x) {
      // The cast wraps at 256: the top right pixel of a 37 x 19 picture, x = 36 and y = 18, sums
      // to 450 and is stored as 194.
      image.AlphaSet(x, y, static_cast<BYTE>(x * 7 + y * 11));
    }
  }
  return image;
}

// Chooses the maker that Make calls. Only kPattern follows the depth asked for; the other kinds
// have a fixed one.
enum class Kind { kPattern, kGrey, kBlackWhite, kAlpha, kSmooth };

// One row of the round-trip table: what to make, how to write it and what has to come back.
struct RoundTrip {
  DWORD format;
  Kind kind;
  // Handed to Pattern for kPattern; for the other kinds it only appears in the trace, so keep it
  // equal to the depth their maker uses.
  DWORD bpp;
  DWORD option;
  // The depth after reading, which may differ from the one written. TGA brings 1- and 4-bit
  // pictures back as 8-bit, while PNM turns a 4-bit palette picture into 24-bit colour.
  WORD read_bpp;
  // The largest difference accepted from MaxDifference; 0 asks for exact colours.
  int tolerance;
};

// The odd size tests row padding. A 1-bit row of 37 pixels fills 5 bytes with 3 bits to spare, a
// 4-bit row leaves half a byte over, and a 24-bit row takes 111 bytes.
CxImage Make(Kind kind, DWORD bpp) {
  switch (kind) {
    case Kind::kGrey:
      return Grey(37, 19);
    case Kind::kBlackWhite:
      return BlackWhite(37, 19);
    case Kind::kAlpha:
      return WithAlpha(Pattern(37, 19, 24));
    case Kind::kSmooth:
      return Smooth(37, 19);
    case Kind::kPattern:
      // Leaves the switch for the return below. Without a default label the compiler can warn when
      // a new kind is not handled.
      break;
  }
  return Pattern(37, 19, bpp);
}

// Writes each picture to memory, lets the content alone decide which codec reads it back, and
// compares type, depth, alpha and colours.
TEST(Formats, RoundTripsPerFormatAndDepth) {
  using cximage_option::kTgaRle;
  const RoundTrip cases[] = {
      {CXIMAGE_FORMAT_TGA, Kind::kPattern, 1, 0, 8, 0},
      {CXIMAGE_FORMAT_TGA, Kind::kPattern, 4, kTgaRle, 8, 0},
      {CXIMAGE_FORMAT_TGA, Kind::kPattern, 8, 0, 8, 0},
      {CXIMAGE_FORMAT_TGA, Kind::kPattern, 8, kTgaRle, 8, 0},
      {CXIMAGE_FORMAT_TGA, Kind::kGrey, 8, 0, 8, 0},
      {CXIMAGE_FORMAT_TGA, Kind::kGrey, 8, kTgaRle, 8, 0},
      {CXIMAGE_FORMAT_TGA, Kind::kPattern, 24, 0, 24, 0},
      {CXIMAGE_FORMAT_TGA, Kind::kSmooth, 24, kTgaRle, 24, 0},
      {CXIMAGE_FORMAT_TGA, Kind::kAlpha, 24, 0, 24, 0},
      {CXIMAGE_FORMAT_TGA, Kind::kAlpha, 24, kTgaRle, 24, 0},
      {CXIMAGE_FORMAT_PCX, Kind::kPattern, 1, 0, 1, 0},
      {CXIMAGE_FORMAT_PCX, Kind::kBlackWhite, 1, 0, 1, 0},
      {CXIMAGE_FORMAT_PCX, Kind::kPattern, 4, 0, 4, 0},
      {CXIMAGE_FORMAT_PCX, Kind::kPattern, 8, 0, 8, 0},
      {CXIMAGE_FORMAT_PCX, Kind::kPattern, 24, 0, 24, 0},
      {CXIMAGE_FORMAT_PCX, Kind::kSmooth, 24, 0, 24, 0},
      {CXIMAGE_FORMAT_PCX, Kind::kAlpha, 24, 0, 24, 0},
      {CXIMAGE_FORMAT_WBMP, Kind::kBlackWhite, 1, 0, 1, 0},
      {CXIMAGE_FORMAT_PNM, Kind::kBlackWhite, 1, 0, 1, 0},
      {CXIMAGE_FORMAT_PNM, Kind::kGrey, 8, 0, 8, 0},
      {CXIMAGE_FORMAT_PNM, Kind::kPattern, 4, 0, 24, 0},
      {CXIMAGE_FORMAT_PNM, Kind::kPattern, 24, 0, 24, 0},
      {CXIMAGE_FORMAT_RAS, Kind::kBlackWhite, 1, 0, 1, 0},
      {CXIMAGE_FORMAT_RAS, Kind::kPattern, 4, 0, 8, 0},
      {CXIMAGE_FORMAT_RAS, Kind::kPattern, 8, 0, 8, 0},
      {CXIMAGE_FORMAT_RAS, Kind::kPattern, 24, 0, 24, 0},
      {CXIMAGE_FORMAT_RAS, Kind::kAlpha, 24, 0, 24, 0},
      {CXIMAGE_FORMAT_PGX, Kind::kGrey, 8, 0, 8, 0},
      {CXIMAGE_FORMAT_JP2, Kind::kGrey, 8, 0, 8, 0},
      {CXIMAGE_FORMAT_JP2, Kind::kPattern, 24, 0, 24, 0},
      {CXIMAGE_FORMAT_JP2, Kind::kPattern, 8, 0, 24, 0},
      {CXIMAGE_FORMAT_JP2, Kind::kAlpha, 24, 0, 24, 0},
      {CXIMAGE_FORMAT_JPC, Kind::kGrey, 8, 0, 8, 0},
      {CXIMAGE_FORMAT_JPC, Kind::kPattern, 24, 0, 24, 0},
      {CXIMAGE_FORMAT_JPC, Kind::kAlpha, 24, 0, 24, 0},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "format " << c.format << " kind " << static_cast<int>(c.kind) << " bpp "
                 << c.bpp << " option " << c.option);
    CxImage image = Make(c.kind, c.bpp);
    image.SetCodecOption(c.option, c.format);
    image.SetJpegQuality(100);  // lossless JPEG 2000
    // Encoding comes after both settings, since the option and the quality have to be on the image
    // by then.
    const std::vector<BYTE> bytes = EncodeToBytes(image, c.format);
    // A failed ASSERT ends the whole test, so the later rows of the table do not run either.
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(CxImage::DetectFormat(bytes), c.format);
    // No format is given, so the reader is picked from the bytes and the type checked below proves
    // that the right one took them.
    CxImage back = DecodeBytes(bytes, CXIMAGE_FORMAT_UNKNOWN);
    ASSERT_TRUE(back.IsValid());
    EXPECT_EQ(back.GetType(), c.format);
    EXPECT_EQ(back.GetBpp(), c.read_bpp);
    // Works both ways: alpha has to survive where it was written and must not appear where there
    // was none.
    EXPECT_EQ(back.AlphaIsValid(), c.kind == Kind::kAlpha);
    const int difference = MaxDifference(image, back);
    // A negative result would slip under the upper limit below, so it is ruled out first.
    EXPECT_GE(difference, 0);
    EXPECT_LE(difference, c.tolerance);
  }
}

// Compares sizes only. The 64 x 64 picture holds 12288 bytes of pixels, and the packed files have
// to stay under a tenth of the plain TGA.
TEST(Formats, RunLengthFilesAreSmallerForFlatPictures) {
  CxImage flat(64, 64, 24);
  flat.Clear(200);
  // Sets the option to 0 explicitly, so the plain size does not depend on the default.
  flat.SetCodecOption(0, CXIMAGE_FORMAT_TGA);
  const size_t plain = EncodeToBytes(flat, CXIMAGE_FORMAT_TGA).size();
  flat.SetCodecOption(cximage_option::kTgaRle, CXIMAGE_FORMAT_TGA);
  const size_t packed = EncodeToBytes(flat, CXIMAGE_FORMAT_TGA).size();
  EXPECT_LT(packed * 10, plain);
  // Runs in PCX hold at most 63 bytes, and 200 has both top bits set, so even a single one needs a
  // count byte. A 64-byte plane row therefore takes two runs of 2 bytes, a pixel row 12 bytes, and
  // the picture 768 bytes plus the 128-byte header.
  EXPECT_LT(EncodeToBytes(flat, CXIMAGE_FORMAT_PCX).size() * 10, plain);
}

// The rate is a compression ratio, so it grows as the quality falls; 0.0 at quality 100 stands for
// lossless coding.
TEST(Formats, JpegTwoThousandQualityCompresses) {
  EXPECT_EQ(Jpeg2000RateOfQuality(100), 0.0);
  EXPECT_LT(Jpeg2000RateOfQuality(90), Jpeg2000RateOfQuality(50));
  // A busy picture shrinks with the quality; a smooth one stays close.
  CxImage image = Pattern(64, 48, 24);
  image.SetJpegQuality(100);
  const std::vector<BYTE> lossless = EncodeToBytes(image, CXIMAGE_FORMAT_JP2);
  image.SetJpegQuality(40);
  // Doubling the lossy size demands less than half of the lossless one.
  EXPECT_LT(EncodeToBytes(image, CXIMAGE_FORMAT_JP2).size() * 2, lossless.size());
  CxImage smooth = Smooth(64, 48);
  smooth.SetJpegQuality(60);
  CxImage back = DecodeBytes(EncodeToBytes(smooth, CXIMAGE_FORMAT_JP2), CXIMAGE_FORMAT_JP2);
  const int difference = MaxDifference(smooth, back);
  EXPECT_GE(difference, 0);
  // Quality 60 is lossy, so up to 24 levels of difference are accepted on the smooth picture.
  EXPECT_LE(difference, 24);
  // Either reader takes either form.
  CxImage stream = DecodeBytes(EncodeToBytes(image, CXIMAGE_FORMAT_JPC), CXIMAGE_FORMAT_JP2);
  // The caller asked for JP2 but the bytes are a bare codestream, and the type has to name what
  // was found. The image still has quality 40 here, so its pixels are not compared.
  EXPECT_EQ(stream.GetType(), static_cast<DWORD>(CXIMAGE_FORMAT_JPC));
  // Pictures too small for the usual resolution levels.
  for (const DWORD size : {1u, 2u, 3u}) {
    CxImage tiny = Pattern(size, size + 1, 24);
    tiny.SetJpegQuality(100);
    EXPECT_EQ(MaxDifference(tiny, DecodeBytes(EncodeToBytes(tiny, CXIMAGE_FORMAT_JPC), 0)), 0);
  }
}

TEST(Formats, WbmpWritesOnlyOneBitPictures) {
  CxImage colour = Pattern(8, 8, 24);
  std::vector<BYTE> bytes;
  EXPECT_FALSE(colour.Encode(bytes, CXIMAGE_FORMAT_WBMP));
  // The text is compared word for word, so rewording the message in the codec means changing it
  // here too.
  EXPECT_STREQ(colour.GetLastError(), "WBMP: only 1-bit images can be written");
  // An inverted palette (index 0 white) is written as it looks.
  CxImage inverted = BlackWhite(13, 5);
  // Swapping the palette and leaving the indexes alone turns the picture into its negative. WBMP
  // stores no palette, so the writer has to flip the bits to keep the look.
  inverted.SetPaletteColor(0, 255, 255, 255);
  inverted.SetPaletteColor(1, 0, 0, 0);
  CxImage back = DecodeBytes(EncodeToBytes(inverted, CXIMAGE_FORMAT_WBMP), CXIMAGE_FORMAT_WBMP);
  // The comparison is by colour, so the palette order that comes back does not matter.
  EXPECT_EQ(MaxDifference(inverted, back), 0);
}

// Decodes files given byte by byte. In the 16-bit TGA, 0x00 0x7C is the little-endian word 0x7C00,
// red at full strength. It comes first and so lands bottom left, followed by green, then blue and
// white in the top row, which makes the red levels 0, 255, 255, 0. In the TGA packets, 0x82
// repeats the 7 three times and 0x00 announces one literal pixel.
TEST(Formats, HandMadeVariants) {
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
    DWORD format;
    // Expected grey levels (or red, for colour) of the 2x2 picture,
    // top-left, top-right, bottom-left, bottom-right.
    BYTE levels[4];
  };
  // Deeper samples are scaled to 8 bits: with a maximum of 1000, 500 becomes 127.5 and rounds to
  // 128, and 250 becomes 64. Signed 12-bit samples are shifted up by 2048 first, so 0x800 (-2048)
  // gives 0 and 0xFFF (-1) gives 2047, which is level 127. In the Sun raster, 0x80 0x02 0x33 means
  // three times 0x33, and 0x80 0x00 is a single literal 0x80.
  const Case cases[] = {
      // TGA grey with the top-left origin bit, then right-to-left.
      {"tga top",
       {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 8, 0x20, 10, 20, 30, 40},
       CXIMAGE_FORMAT_TGA,
       {10, 20, 30, 40}},
      {"tga right",
       {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 8, 0x10, 10, 20, 30, 40},
       CXIMAGE_FORMAT_TGA,
       {40, 30, 20, 10}},
      // TGA 16-bit (5-5-5): pure red, green, blue, white, bottom row first.
      {"tga 16",
       {0, 0, 2, 0,  0, 0,    0,    0,    0,    0,    0,    0,    2,
        0, 2, 0, 16, 1, 0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0xFF, 0x7F},
       CXIMAGE_FORMAT_TGA,
       {0, 255, 255, 0}},
      // TGA RLE packet running over the end of a row.
      {"tga rle",
       {0, 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 8, 0x20, 0x82, 7, 0x00, 9},
       CXIMAGE_FORMAT_TGA,
       {7, 7, 7, 9}},
      // PGX 16-bit in both byte orders, and signed 12-bit.
      {"pgx ml",
       {'P', 'G', ' ',  'M',  'L',  ' ',  '+',  '1',  '6',  ' ',  '2',
        ' ', '2', '\n', 0x00, 0x00, 0xFF, 0xFF, 0x80, 0x00, 0x12, 0x34},
       CXIMAGE_FORMAT_PGX,
       {0, 255, 128, 0x12}},
      {"pgx lm",
       {'P', 'G',  ' ',  'L',  'M',  ' ',  '1',  '6',  ' ',  '2', ' ',
        '2', '\n', 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x80, 0x34, 0x12},
       CXIMAGE_FORMAT_PGX,
       {0, 255, 128, 0x12}},
      {"pgx signed",
       {'P', 'G', ' ',  'M',  'L',  ' ',  '-',  '1',  '2',  ' ',  '2',
        ' ', '2', '\n', 0x08, 0x00, 0x07, 0xFF, 0x00, 0x00, 0x0F, 0xFF},
       CXIMAGE_FORMAT_PGX,
       {0, 255, 128, 127}},
      // Plain PGM with comments and a maximum of 1000.
      {"pgm plain",
       {'P', '2',  '\n', '#', ' ', 'x', '\n', '2', ' ',  '2', ' ', '#', 'c', '\n', '1', '0', '0',
        '0', '\n', '0',  ' ', '1', '0', '0',  '0', '\n', '5', '0', '0', ' ', '2',  '5', '0', '\n'},
       CXIMAGE_FORMAT_PNM,
       {0, 255, 128, 64}},
      // Plain PBM with its digits run together: 1 is black.
      {"pbm plain",
       {'P', '1', ' ', '2', ' ', '2', '\n', '1', '0', '0', '1'},
       CXIMAGE_FORMAT_PNM,
       {0, 255, 255, 0}},
      // Sun raster, byte-encoded 8-bit grey without a map, and an escaped 0x80.
      {"ras rle",
       {0x59, 0xA6, 0x6A, 0x95, 0,    0,    0,    2,    0,    0,    0,    2,   0, 0,
        0,    8,    0,    0,    0,    0,    0,    0,    0,    2,    0,    0,   0, 0,
        0,    0,    0,    0,    0x80, 0x02, 0x33, 0x80, 0x00, 0x00, 0x00, 0x00},
       CXIMAGE_FORMAT_RAS,
       {0x33, 0x33, 0x33, 0x80}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CxImage::DetectFormat(c.bytes), c.format);
    CxImage image = DecodeBytes(c.bytes, c.format);
    ASSERT_TRUE(image.IsValid());
    // The size has to be right before the four fixed pixels below are read.
    ASSERT_EQ(image.GetWidth(), 2u);
    ASSERT_EQ(image.GetHeight(), 2u);
    // The levels are listed from the top while y counts from the bottom, so the row y = 1 is read
    // first.
    const BYTE got[4] = {image.GetPixelColor(0, 1).rgbRed, image.GetPixelColor(1, 1).rgbRed,
                         image.GetPixelColor(0, 0).rgbRed, image.GetPixelColor(1, 0).rgbRed};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(got[i], c.levels[i]) << "pixel " << i;
    }
  }
}

// Files from ImageMagick and OpenJPEG read back with the picture they were
// made from, and our files read by them.
TEST(Formats, FilesOfOtherProgramsBothWays) {
  // Only ImageMagick is looked for here; the rows that use OpenJPEG's tools need those as well.
  if (!HaveConvert()) {
    GTEST_SKIP() << "ImageMagick is not installed";
  }
  const auto dir = TempDir();
  const std::string source = (dir / "source.ppm").string();
  // The gradient runs from top to bottom and is the same in every column, so the one white point,
  // away from the middle, is what gives away a picture mirrored left to right.
  ASSERT_TRUE(Convert(
      "-size 23x13 gradient:green-purple -fill white -draw 'point 3,4' -depth 8 PPM:" + source));
  // Read with the kit's own PNM codec, so a fault there shows up in the comparisons below as well.
  CxImage reference(source.c_str(), CXIMAGE_FORMAT_PNM);
  ASSERT_TRUE(reference.IsValid()) << reference.GetLastError();
  struct Case {
    const char* name;
    // The two marks are replaced as text by fill, as often as they occur; this is not a printf
    // format.
    const char* command;  // %s is the source, %d the output
    // 255 accepts any colours, for commands that reduce or change them. Those rows rely on the
    // comparison with ImageMagick's own decoding further down, except PGX, where only validity and
    // size are checked.
    int tolerance;
  };
  // The option -n 3 asks for three resolutions, which halve the picture only twice and so suit a
  // height of 13. The PGX file takes a detour through PGM and JPEG 2000, and because
  // opj_decompress adds the component number to the name, the result is moved to the expected
  // path.
  const Case cases[] = {
      // ImageMagick 6 stores TGA rows top first whatever origin it writes
      // in the header: only its top-left files are right.
      {"a.tga", "/usr/bin/convert %s -orient TopLeft -compress None %d", 0},
      {"rle.tga", "/usr/bin/convert %s -orient TopLeft -compress RLE %d", 0},
      {"palette.tga", "/usr/bin/convert %s -orient TopLeft -colors 40 -type Palette %d", 255},
      {"grey.tga", "/usr/bin/convert %s -orient TopLeft -colorspace Gray %d", 255},
      {"alpha.tga",
       "/usr/bin/convert %s -orient TopLeft -alpha set -channel A -evaluate set 50% +channel %d",
       0},
      {"a.pcx", "/usr/bin/convert %s %d", 0},
      {"palette.pcx", "/usr/bin/convert %s -colors 40 -type Palette %d", 255},
      {"mono.pcx", "/usr/bin/convert %s -monochrome %d", 255},
      {"a.wbmp", "/usr/bin/convert %s -monochrome %d", 255},
      {"a.ppm", "/usr/bin/convert %s %d", 0},
      {"plain.ppm", "/usr/bin/convert %s -compress None %d", 0},
      {"a16.ppm", "/usr/bin/convert %s -depth 16 %d", 0},
      {"a.pgm", "/usr/bin/convert %s -colorspace Gray %d", 255},
      {"plain.pbm", "/usr/bin/convert %s -compress None %d", 255},
      {"a.pbm", "/usr/bin/convert %s %d", 255},
      {"a.ras", "/usr/bin/convert %s SUN:%d", 0},
      {"rle.ras", "/usr/bin/convert %s -compress RLE SUN:%d", 0},
      {"palette.ras", "/usr/bin/convert %s -colors 40 -type Palette SUN:%d", 255},
      {"mono.ras", "/usr/bin/convert %s -monochrome SUN:%d", 255},
      {"a.jp2", "opj_compress -n 3 -i %s -o %d", 0},
      {"a.j2k", "opj_compress -n 3 -i %s -o %d", 0},
      {"lossy.jp2", "opj_compress -n 3 -i %s -o %d -r 8", 255},
      {"grey.pgx",
       "/usr/bin/convert %s -colorspace Gray -depth 8 PGM:%d.pgm && "
       "opj_compress -n 3 -i %d.pgm -o %d.j2k && opj_decompress -i %d.j2k -o %d.x.pgx && "
       "mv %d.x_0.pgx %d",
       255},
  };
  // Puts the two paths into a command; text is a copy, so the table stays as it is.
  auto fill = [](std::string text, const std::string& in, const std::string& out) {
    // Searches from the start after each replacement, so a path that itself contained the mark
    // would keep the loop going for ever.
    for (size_t at; (at = text.find("%s")) != std::string::npos;) {
      text.replace(at, 2, in);
    }
    for (size_t at; (at = text.find("%d")) != std::string::npos;) {
      text.replace(at, 2, out);
    }
    return text;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (dir / c.name).string();
    // The brackets turn a chain joined by && into one subshell command.
    if (!RunShell("(" + fill(c.command, source, path) + ")")) {
      ADD_FAILURE() << "the tool failed: " << fill(c.command, source, path);
      // A tool that fails marks the test as failed but lets the other files be tried.
      continue;
    }
    CxImage image(path.c_str(), CXIMAGE_FORMAT_UNKNOWN);
    // Files without a signature need the caller's format.
    if (!image.IsValid()) {
      const std::string name = c.name;
      // For other endings the format stays unknown, so the second load fails too and the check
      // below reports its error.
      const DWORD format = name.ends_with(".tga")    ? CXIMAGE_FORMAT_TGA
                           : name.ends_with(".wbmp") ? CXIMAGE_FORMAT_WBMP
                                                     : CXIMAGE_FORMAT_UNKNOWN;
      image.Load(path.c_str(), format);
    }
    ASSERT_TRUE(image.IsValid()) << image.GetLastError();
    EXPECT_EQ(image.GetWidth(), 23u);
    EXPECT_EQ(image.GetHeight(), 13u);
    EXPECT_LE(MaxDifference(reference, image), c.tolerance);
    // What ImageMagick makes of the same file, pixel for pixel.
    if (!std::string(c.name).ends_with(".pgx")) {
      const std::string decoded = path + ".out.ppm";
      // The [0] takes only the first picture of a file. Alpha is switched off so that plain
      // colours are compared, and the depth is brought to 8 bits for the 16-bit file.
      ASSERT_TRUE(RunShell("/usr/bin/convert " + path + "[0] -alpha off -depth 8 PPM:" + decoded));
      CxImage by_tool(decoded.c_str(), CXIMAGE_FORMAT_PNM);
      // Allows one level, as two decoders may round differently.
      EXPECT_LE(MaxDifference(by_tool, image), 1);
    }
  }

  // Ours, read by ImageMagick (OpenJPEG's decoder for JPEG 2000).
  struct Ours {
    const char* name;
    DWORD format;
    CxImage image;
    // Null means that ImageMagick reads the file; otherwise this command does, with the same marks
    // as above.
    const char* reader;
  };
  // Not const, because the option and the quality are set on the images afterwards.
  Ours ours[] = {
      {"ours.tga", CXIMAGE_FORMAT_TGA, CxImage(reference), nullptr},
      {"ours_rle.tga", CXIMAGE_FORMAT_TGA, CxImage(reference), nullptr},
      {"ours8.tga", CXIMAGE_FORMAT_TGA, Pattern(23, 13, 8), nullptr},
      {"ours.pcx", CXIMAGE_FORMAT_PCX, CxImage(reference), nullptr},
      {"ours4.pcx", CXIMAGE_FORMAT_PCX, Pattern(23, 13, 4), nullptr},
      {"ours8.pcx", CXIMAGE_FORMAT_PCX, Pattern(23, 13, 8), nullptr},
      {"ours.wbmp", CXIMAGE_FORMAT_WBMP, BlackWhite(23, 13), nullptr},
      {"ours.pbm", CXIMAGE_FORMAT_PNM, BlackWhite(23, 13), nullptr},
      {"ours.pgm", CXIMAGE_FORMAT_PNM, Grey(23, 13), nullptr},
      {"ours.ppm", CXIMAGE_FORMAT_PNM, CxImage(reference), nullptr},
      {"ours.ras", CXIMAGE_FORMAT_RAS, CxImage(reference), nullptr},
      {"ours1.ras", CXIMAGE_FORMAT_RAS, BlackWhite(23, 13), nullptr},
      // (ImageMagick 6 reads 1-bit PCX files with 1 as black, against the
      // format's convention and other readers: no 1-bit PCX here.)
      {"ours8.ras", CXIMAGE_FORMAT_RAS, Pattern(23, 13, 8), nullptr},
      {"ours.pgx", CXIMAGE_FORMAT_PGX, Grey(23, 13),
       "opj_compress -n 3 -i %s -o %s.j2k && "
       "opj_decompress -i %s.j2k -o %d"},
      {"ours.jp2", CXIMAGE_FORMAT_JP2, CxImage(reference), "opj_decompress -i %s -o %d"},
      {"ours.j2k", CXIMAGE_FORMAT_JPC, CxImage(reference), "opj_decompress -i %s -o %d"},
  };
  // Goes by position: index 1 has to remain the ours_rle.tga row.
  ours[1].image.SetCodecOption(cximage_option::kTgaRle, CXIMAGE_FORMAT_TGA);
  for (Ours& o : ours) {
    SCOPED_TRACE(o.name);
    const std::string path = (dir / o.name).string();
    // Needed for the JPEG 2000 rows, where a lower quality would break the exact comparison below.
    o.image.SetJpegQuality(100);
    ASSERT_TRUE(o.image.Save(path.c_str(), o.format)) << o.image.GetLastError();
    const std::string decoded = path + ".back.ppm";
    const std::string command =
        o.reader != nullptr ? fill(o.reader, path, decoded)
                            : "/usr/bin/convert " + path + " -alpha off -depth 8 PPM:" + decoded;
    ASSERT_TRUE(RunShell("(" + command + ")")) << command;
    CxImage back(decoded.c_str(), CXIMAGE_FORMAT_PNM);
    ASSERT_TRUE(back.IsValid()) << back.GetLastError();
    EXPECT_EQ(MaxDifference(o.image, back), 0);
  }
}

// Writes a good file per format, cuts it short and expects a refusal that leaves the target as it
// was.
TEST(Formats, BrokenFilesAreRefusedWithAText) {
  const DWORD formats[] = {CXIMAGE_FORMAT_TGA, CXIMAGE_FORMAT_PCX, CXIMAGE_FORMAT_WBMP,
                           CXIMAGE_FORMAT_PNM, CXIMAGE_FORMAT_RAS, CXIMAGE_FORMAT_PGX,
                           CXIMAGE_FORMAT_JP2, CXIMAGE_FORMAT_JPC};
  for (const DWORD format : formats) {
    SCOPED_TRACE(::testing::Message() << "format " << format);
    // WBMP takes only 1-bit pictures and PGX is given a grey one; the other formats get full
    // colour.
    CxImage image = format == CXIMAGE_FORMAT_WBMP  ? BlackWhite(40, 30)
                    : format == CXIMAGE_FORMAT_PGX ? Grey(40, 30)
                                                   : Pattern(40, 30, 24);
    image.SetJpegQuality(100);
    const std::vector<BYTE> bytes = EncodeToBytes(image, format);
    // Cut at several places: a clear failure, and the target image untouched.
    for (const size_t keep :
         {size_t{0}, size_t{1}, size_t{10}, bytes.size() / 2, bytes.size() - 1}) {
      // A fresh target for each cut, with a size unlike the file's, so that a half-finished decode
      // would show in its width.
      CxImage target = Pattern(3, 3, 8);
      // The cuts run from no bytes at all to just one byte short, so a reader has to notice even
      // the loss of the last byte.
      EXPECT_FALSE(target.Decode(bytes.data(), static_cast<DWORD>(keep), format)) << keep;
      EXPECT_STRNE(target.GetLastError(), "") << keep;
      EXPECT_EQ(target.GetWidth(), 3u);
    }
  }
}

// The first part feeds headers that claim far more pixels than the few bytes behind them could
// hold; the second sets a low memory limit on the image and decodes good files.
TEST(Formats, HugeSizesAreRefusedBeforeAllocating) {
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
    DWORD format;
  };
  std::vector<BYTE> pcx(128 + 64, 0);
  // The corners run from 0 to 0x7FFF, which makes 32768 x 32768 pixels. With 3 planes of 0x8000
  // bytes per line that comes to 3 GiB, while only 64 bytes of data follow.
  pcx[0] = 0x0A, pcx[1] = 5, pcx[2] = 1, pcx[3] = 8, pcx[8] = 0xFF, pcx[9] = 0x7F;
  pcx[10] = 0xFF, pcx[11] = 0x7F, pcx[65] = 3, pcx[66] = 0x00, pcx[67] = 0x80;
  // WBMP sizes come in groups of 7 bits whose top bit says that more follow, so 0x81 0x80 0x00 is
  // 16384 in each direction. The PNM header claims 30000 x 30000 x 3 bytes, or 2.7 GB.
  const Case cases[] = {
      // 65535 x 65535, 32-bit, RLE, with a few bytes of data.
      {"tga",
       {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 32, 8, 0xFF, 1, 2, 3, 4},
       CXIMAGE_FORMAT_TGA},
      {"pcx", pcx, CXIMAGE_FORMAT_PCX},
      {"wbmp", {0, 0, 0x81, 0x80, 0x00, 0x81, 0x80, 0x00, 0xFF}, CXIMAGE_FORMAT_WBMP},
      {"pnm",
       {'P', '6', ' ', '3', '0', '0', '0', '0',  ' ', '3', '0',
        '0', '0', '0', ' ', '2', '5', '5', '\n', 1,   2,   3},
       CXIMAGE_FORMAT_PNM},
      {"ras",
       {0x59, 0xA6, 0x6A, 0x95, 0, 0, 0x7F, 0xFF, 0, 0, 0x7F, 0xFF, 0, 0, 0,    24,   0,   0,
        0,    0,    0,    0,    0, 2, 0,    0,    0, 0, 0,    0,    0, 0, 0x80, 0xFF, 0x01},
       CXIMAGE_FORMAT_RAS},
      {"pgx",
       {'P', 'G', ' ', 'M', 'L', ' ', '8', ' ', '9',  '9', '9',
        '9', '9', ' ', '9', '9', '9', '9', '9', '\n', 0},
       CXIMAGE_FORMAT_PGX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CxImage image;
    EXPECT_FALSE(image.Decode(c.bytes.data(), static_cast<DWORD>(c.bytes.size()), c.format));
    EXPECT_STRNE(image.GetLastError(), "");
  }
  // Within the kit's limits but beyond the image's own memory limit.
  CxImage big = Pattern(300, 200, 24);
  big.SetJpegQuality(100);
  for (const DWORD format : {CXIMAGE_FORMAT_TGA, CXIMAGE_FORMAT_PCX, CXIMAGE_FORMAT_RAS,
                             CXIMAGE_FORMAT_PNM, CXIMAGE_FORMAT_JP2}) {
    const std::vector<BYTE> bytes = EncodeToBytes(big, format);
    CxImage small;
    // The limit belongs to the receiving image and has to be set before decoding.
    small.SetMaxMemory(100000);
    EXPECT_FALSE(small.Decode(bytes.data(), static_cast<DWORD>(bytes.size()), format)) << format;
    // These formats have to report the shared text for this case, not one of their own.
    EXPECT_STREQ(small.GetLastError(), cximage_error::kTooLarge) << format;
  }
}

// Several extensions may lead to one codec, and the upper-case PCX shows that case is ignored.
// Note that j2k belongs to the JP2 entry, while j2c and jpc belong to JPC.
TEST(Formats, ExtensionsOfTheFileDialogs) {
  const std::pair<const char*, DWORD> cases[] = {
      {"tga", CXIMAGE_FORMAT_TGA}, {"PCX", CXIMAGE_FORMAT_PCX}, {"wbmp", CXIMAGE_FORMAT_WBMP},
      {"j2k", CXIMAGE_FORMAT_JP2}, {"jp2", CXIMAGE_FORMAT_JP2}, {"j2c", CXIMAGE_FORMAT_JPC},
      {"jpc", CXIMAGE_FORMAT_JPC}, {"pgx", CXIMAGE_FORMAT_PGX}, {"pnm", CXIMAGE_FORMAT_PNM},
      {"pgm", CXIMAGE_FORMAT_PNM}, {"ppm", CXIMAGE_FORMAT_PNM}, {"ras", CXIMAGE_FORMAT_RAS},
  };
  for (const auto& [ext, format] : cases) {
    const CodecEntry* codec = FindCodecByExtension(ext);
    // An extension nobody handles yields null, so this has to stop the test before the entry is
    // used.
    ASSERT_NE(codec, nullptr) << ext;
    EXPECT_EQ(codec->format, format) << ext;
  }
}

}  // namespace
