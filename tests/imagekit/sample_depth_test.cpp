// Samples of other depths than 8 bits: TIFF pages with alpha (tiled, 16-bit,
// associated, grey + alpha, planar) read exactly as a second reader reads
// them, and 5, 6 and 16-bit samples read the same whichever format carries
// them, rounded to the nearest 8-bit level.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "test_images.h"

namespace {

using namespace imagekit_test;

// Decodes TIFF, BMP, TGA, PNM, PGX, PNG and JPEG 2000 pictures through CxImage and checks single
// pixels. The alpha test has ImageMagick or tiffcp make each TIFF, loads it, has ImageMagick turn
// the same file into an 8-bit PNG and compares the two pictures. The narrower and wider samples
// are packed by hand into BMP, TGA, PGM and PGX bytes, and the expected levels come from Rounded.
// Fixtures are written into the test's own folder before a decoder opens them. Where an outside
// tool is missing, the alpha test is skipped and the 16-bit test runs fewer cases.
void WriteFile(const std::filesystem::path& path, const std::vector<BYTE>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// The rounding rule, worked out here independently: v of max to 0..255.
int Rounded(unsigned v, unsigned max) {
  // Adding max, half of the divisor 2 * max, before the truncating division rounds to the nearest
  // level. For 26 of 31 that is (13260 + 31) / 62 = 214. At 65535 of 65535 the numerator stays
  // near 33.5 million, well inside 32 bits.
  return static_cast<int>((2u * v * 255u + max) / (2u * max));
}

// An RGBA picture whose alpha runs from transparent to opaque across it,
// with the colours that go wrong when alpha is mishandled: grey 238 at alpha
// 238, and bright colours at very low alpha.
bool MakeAlphaSource(const std::string& path) {
  // ImageMagick's gradient runs from top to bottom, so the alpha ramp is made 20x48 and turned to
  // 48x20 to run across. The parentheses are escaped because Convert hands the line to a shell.
  return Convert(
      "-size 48x20 gradient:'rgb(250,200,20)-rgb(10,90,240)' -alpha set "
      "\\( -size 20x48 gradient:white-black -rotate 90 \\) "
      "-compose CopyOpacity -composite -depth 8 "
      "-fill 'rgba(238,238,238,0.93333333)' -draw 'point 3,3' "
      "-fill 'rgba(255,255,255,0.02)' -draw 'point 5,5' "
      "-fill 'rgba(200,30,90,0.05)' -draw 'point 6,5' PNG32:" +
      path);
}

// Both pictures pass through CxImage, so the second opinion on the TIFF is ImageMagick's: its PNG
// has already been brought to 8 bits by the time it is loaded here.
TEST(SampleDepth, AlphaTiffsReadAsASecondReaderReadsThem) {
  if (!HaveConvert() || !RunShell("command -v tiffcp")) {
    GTEST_SKIP() << "ImageMagick or libtiff's tools are not installed";
  }
  const auto dir = TempDir();
  const std::string source = (dir / "source.png").string();
  ASSERT_TRUE(MakeAlphaSource(source));
  const std::string grey_source = (dir / "grey.png").string();
  ASSERT_TRUE(Convert(source + " -colorspace gray -type GrayscaleAlpha PNG32:" + grey_source));
  struct Case {
    const char* name;
    std::string command;  // %s source, %d the file to write
    int tolerance;
  };
  // %g stands for the grey source. Associated alpha stores colours already multiplied by alpha,
  // and dividing it out again can land one level away, hence the tolerance of 1 in those two
  // cases; the rest must match exactly.
  const Case cases[] = {
      {"strips.tif", "/usr/bin/convert %s %d", 0},
      {"tiled.tif", "/usr/bin/convert %s -define tiff:tile-geometry=16x16 %d", 0},
      {"sixteen.tif", "/usr/bin/convert %s -depth 16 %d", 0},
      {"planar.tif", "/usr/bin/convert %s -interlace plane %d", 0},
      {"associated.tif", "/usr/bin/convert %s -define tiff:alpha=associated %d", 1},
      {"associated16.tif", "/usr/bin/convert %s -depth 16 -define tiff:alpha=associated %d", 1},
      {"grey_alpha.tif", "/usr/bin/convert %g %d", 0},
      {"grey_alpha16.tif", "/usr/bin/convert %g -depth 16 %d", 0},
      {"tiffcp_tiles.tif", "/usr/bin/convert %s %d.in.tif && tiffcp -t -w 16 -l 16 %d.in.tif %d",
       0},
      {"planar16.tif", "/usr/bin/convert %s -depth 16 -interlace plane %d", 0},
      {"tiffcp_planar.tif",
       "/usr/bin/convert %s %d.in.tif && tiffcp -p separate -c lzw %d.in.tif %d", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (dir / c.name).string();
    std::string command = c.command;
    for (const auto& [key, value] :
         {std::pair<std::string, std::string>{"%s", source}, {"%g", grey_source}, {"%d", path}}) {
      // Replaces every occurrence, since the tiffcp commands name %d three times: twice for the
      // .in.tif step and once for the result. The search restarts at the beginning each time, so a
      // path must not contain its own key, or the loop would not end.
      for (size_t at; (at = command.find(key)) != std::string::npos;) {
        command.replace(at, key.size(), value);
      }
    }
    ASSERT_TRUE(RunShell(command));
    CxImage ours(path.c_str(), CXIMAGE_FORMAT_TIF);
    ASSERT_TRUE(ours.IsValid()) << ours.GetLastError();
    ASSERT_TRUE(ours.AlphaIsValid());
    // ImageMagick's reading of the same file, as straight 8-bit RGBA.
    const std::string theirs_path = path + ".png";
    ASSERT_TRUE(Convert(path + " -depth 8 PNG32:" + theirs_path));
    CxImage theirs(theirs_path.c_str(), CXIMAGE_FORMAT_PNG);
    ASSERT_TRUE(theirs.IsValid() && theirs.AlphaIsValid());
    EXPECT_LE(MaxDifference(ours, theirs), c.tolerance);
    // MaxDifference returns -1 when the sizes differ, which the upper bound alone would let
    // through.
    EXPECT_GE(MaxDifference(ours, theirs), 0);
  }
  // The grey 238 at an alpha of about 238 stays 238: dividing it by the
  // alpha would inflate it towards white.
  CxImage grey((dir / "grey_alpha.tif").string().c_str(), CXIMAGE_FORMAT_TIF);
  // The point was drawn at row 3 counted from the top, while CxImage counts rows from the bottom:
  // in a picture 20 high that is row 16.
  const long top3 = static_cast<long>(grey.GetHeight()) - 1 - 3;
  // An alpha below 245 shows that the pixel is not simply read as opaque; only then does the
  // colour check say anything about dividing by alpha.
  EXPECT_LT(grey.AlphaGet(3, top3), 245);
  EXPECT_EQ(grey.GetPixelColor(3, top3).rgbRed, 238);
}

// ----- 5, 6 and 16-bit samples -----

std::vector<BYTE> Bmp16(const std::vector<std::uint16_t>& pixels, bool rgb565) {
  std::vector<BYTE> b = {'B', 'M'};
  auto le16 = [&](unsigned v) {
    b.push_back(static_cast<BYTE>(v));
    b.push_back(static_cast<BYTE>(v >> 8));
  };
  auto le32 = [&](std::uint32_t v) {
    le16(v & 0xFFFF);
    le16(v >> 16);
  };
  const std::uint32_t width = static_cast<std::uint32_t>(pixels.size());
  // BMP rows are padded to a multiple of 4 bytes: 3 pixels take 6 bytes and become 8, while 32
  // pixels take 64 and need no padding.
  const std::uint32_t row = (width * 2 + 3) / 4 * 4;
  le32(14 + 40 + 12 + row);
  le32(0);
  le32(14 + 40 + 12);
  le32(40);
  le32(width);
  le32(1);
  le16(1);
  le16(16);
  le32(3);  // bit fields
  le32(row);
  le32(0);
  le32(0);
  le32(0);
  le32(0);
  if (rgb565) {
    le32(0xF800), le32(0x07E0), le32(0x001F);
  } else {
    le32(0x7C00), le32(0x03E0), le32(0x001F);
  }
  for (std::uint16_t p : pixels) {
    le16(p);
  }
  // Appends the row's padding as zeros, so that the length agrees with the file size written in
  // the header.
  b.resize(14 + 40 + 12 + row, 0);
  return b;
}

// A true-colour TGA of one row of 16-bit pixels (x1rrrrrgggggbbbbb).
std::vector<BYTE> Tga16(const std::vector<std::uint16_t>& pixels) {
  // Twelve bytes here, two of width and four more make the 18-byte TGA header; the third byte, 2,
  // means uncompressed true colour.
  std::vector<BYTE> b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  b.push_back(static_cast<BYTE>(pixels.size()));
  b.push_back(static_cast<BYTE>(pixels.size() >> 8));
  b.insert(b.end(), {1, 0, 16, 0x20});
  for (std::uint16_t p : pixels) {
    b.push_back(static_cast<BYTE>(p));
    b.push_back(static_cast<BYTE>(p >> 8));
  }
  return b;
}

TEST(SampleDepth, FiveAndSixBitFieldsRoundTheSameInBmpAndTga) {
  std::vector<std::uint16_t> five;
  for (unsigned v = 0; v < 32; ++v) {
    // Blue falls while red and green rise, so exchanged channels show up: v = 26 gives red 26,
    // green 26 and blue 5.
    five.push_back(static_cast<std::uint16_t>((v << 10) | (v << 5) | (31 - v)));
  }
  std::vector<std::uint16_t> six;
  for (unsigned v = 0; v < 64; ++v) {
    // Only green has six bits and takes each value from 0 to 63; red and blue are filled from
    // parts of v.
    six.push_back(static_cast<std::uint16_t>(((v & 31) << 11) | (v << 5) | (v >> 1)));
  }
  const std::vector<BYTE> bmp555 = Bmp16(five, false);
  const std::vector<BYTE> tga = Tga16(five);
  const std::vector<BYTE> bmp565 = Bmp16(six, true);
  CxImage a = DecodeBytes(bmp555, CXIMAGE_FORMAT_BMP);
  CxImage b = DecodeBytes(tga, CXIMAGE_FORMAT_TGA);
  CxImage c = DecodeBytes(bmp565, CXIMAGE_FORMAT_BMP);
  ASSERT_TRUE(a.IsValid() && b.IsValid() && c.IsValid());
  for (unsigned v = 0; v < 32; ++v) {
    SCOPED_TRACE(v);
    const RGBQUAD p = a.GetPixelColor(static_cast<long>(v), 0);
    const RGBQUAD q = b.GetPixelColor(static_cast<long>(v), 0);
    EXPECT_EQ(p.rgbRed, Rounded(v, 31));  // 26 gives 214
    EXPECT_EQ(p.rgbBlue, Rounded(31 - v, 31));
    // The TGA pixel is held against the BMP pixel of the same five bits, not against Rounded a
    // second time.
    EXPECT_EQ(q.rgbRed, p.rgbRed);
    EXPECT_EQ(q.rgbGreen, p.rgbGreen);
    EXPECT_EQ(q.rgbBlue, p.rgbBlue);
  }
  for (unsigned v = 0; v < 64; ++v) {
    SCOPED_TRACE(v);
    EXPECT_EQ(c.GetPixelColor(static_cast<long>(v), 0).rgbGreen, Rounded(v, 63));
  }
}

TEST(SampleDepth, SixteenBitSamplesNarrowTheSameInEveryFormat) {
  // Samples around every rounding edge; 0x8080 is exactly 128.
  const std::vector<std::uint16_t> samples = {0,     1,     128,   129,   256,   257,   0x8080,
                                              32767, 32768, 33023, 33024, 65279, 65280, 65407,
                                              65408, 65534, 65535, 1000,  40000, 60000};
  const auto dir = TempDir();
  const size_t width = samples.size();
  std::vector<BYTE> pnm;
  for (char ch : "P5\n" + std::to_string(width) + " 1\n65535\n") {
    pnm.push_back(static_cast<BYTE>(ch));
  }
  std::vector<BYTE> pgx;
  for (char ch : "PG ML + 16 " + std::to_string(width) + " 1\n") {
    pgx.push_back(static_cast<BYTE>(ch));
  }
  for (std::uint16_t v : samples) {
    // High byte first, as a PGM with a maximum above 255 requires and as ML in the PGX header
    // declares.
    pnm.push_back(static_cast<BYTE>(v >> 8));
    pnm.push_back(static_cast<BYTE>(v));
    pgx.push_back(static_cast<BYTE>(v >> 8));
    pgx.push_back(static_cast<BYTE>(v));
  }
  WriteFile(dir / "grey.pgm", pnm);
  struct Case {
    DWORD format;
    std::string file;
    std::string command;  // makes the file from grey.pgm; empty: written here
  };
  std::vector<Case> cases = {
      {CXIMAGE_FORMAT_PNM, "grey.pgm", ""},
      {CXIMAGE_FORMAT_PGX, "grey.pgx", ""},
  };
  WriteFile(dir / "grey.pgx", pgx);
  const std::string pgm = (dir / "grey.pgm").string();
  if (HaveConvert()) {
    cases.push_back({CXIMAGE_FORMAT_PNG, "grey.png", "/usr/bin/convert " + pgm + " -depth 16 %d"});
    cases.push_back({CXIMAGE_FORMAT_TIF, "grey.tif", "/usr/bin/convert " + pgm + " -depth 16 %d"});
    cases.push_back({CXIMAGE_FORMAT_TIF, "rgb.tif",
                     "/usr/bin/convert " + pgm + " -depth 16 -type TrueColor %d"});
  }
  if (RunShell("command -v opj_compress")) {
    // The comparison below is exact, so the coding has to be lossless, which opj_compress is when
    // no rate is given.
    cases.push_back({CXIMAGE_FORMAT_JP2, "grey.jp2", "opj_compress -n 1 -i " + pgm + " -o %d"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = (dir / c.file).string();
    if (!c.command.empty()) {
      std::string command = c.command;
      command.replace(command.find("%d"), 2, path);
      ASSERT_TRUE(RunShell(command));
    }
    CxImage image(path.c_str(), c.format);
    ASSERT_TRUE(image.IsValid()) << image.GetLastError();
    ASSERT_EQ(image.GetWidth(), width);
    for (size_t x = 0; x < width; ++x) {
      const RGBQUAD p = image.GetPixelColor(static_cast<long>(x), 0);
      // Simply keeping the high byte would fail here: 33024 is 0x8100, high byte 129, but its
      // nearest level is 128. Likewise 128 gives 0 and 129 gives 1.
      EXPECT_EQ(p.rgbRed, Rounded(samples[x], 65535)) << "sample " << samples[x];
      EXPECT_EQ(p.rgbBlue, p.rgbRed);
    }
  }
}

}  // namespace
