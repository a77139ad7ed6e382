// BMP reading and writing, and the file-level behaviour of the kit (detection
// by content, atomic saving, hostile input).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "imagekit/codec_registry.h"
#include "test_images.h"

namespace {

using namespace imagekit_test;

TEST(BmpCodec, LosslessRoundTripAtEveryDepth) {
  for (DWORD bpp : {1u, 4u, 8u, 24u}) {
    CxImage image = Pattern(13, 7, bpp);
    image.SetXDPI(300);
    const std::vector<BYTE> bytes = EncodeToBytes(image, CXIMAGE_FORMAT_BMP);
    CxImage back = DecodeBytes(bytes, CXIMAGE_FORMAT_BMP);
    EXPECT_EQ(back.GetBpp(), bpp);
    EXPECT_EQ(MaxDifference(image, back), 0) << bpp;
    EXPECT_EQ(back.GetType(), static_cast<DWORD>(CXIMAGE_FORMAT_BMP));
    EXPECT_EQ(back.GetXDPI(), 300);
  }
}

TEST(BmpCodec, AlphaTravelsAsThirtyTwoBits) {
  CxImage image = Pattern(5, 4, 24);
  image.AlphaCreate();
  image.AlphaSet(1, 2, 17);
  std::vector<BYTE> bytes = EncodeToBytes(image, CXIMAGE_FORMAT_BMP);
  EXPECT_EQ(bytes[28], 32);  // biBitCount
  CxImage back = DecodeBytes(bytes, CXIMAGE_FORMAT_BMP);
  ASSERT_TRUE(back.AlphaIsValid());
  EXPECT_EQ(back.AlphaGet(1, 2), 17);
  EXPECT_EQ(MaxDifference(image, back), 0);
}

TEST(BmpCodec, RowOrderSeenFromGetPixelColor) {
  // A picture red at the top, written by another program: the kit's row 0 is
  // the bottom of the picture.
  if (!HaveConvert()) {
    GTEST_SKIP() << "ImageMagick is not installed";
  }
  const auto dir = TempDir();
  const std::string path = (dir / "redtop.bmp").string();
  ASSERT_TRUE(
      Convert("-size 4x6 xc:blue -fill red -draw 'rectangle 0,0 3,1' -type TrueColor "
              "BMP3:" +
              path));
  CxImage image(path.c_str(), CXIMAGE_FORMAT_UNKNOWN);
  ASSERT_TRUE(image.IsValid()) << image.GetLastError();
  EXPECT_EQ(image.GetPixelColor(0, 5).rgbRed, 255);
  EXPECT_EQ(image.GetPixelColor(0, 0).rgbBlue, 255);
  EXPECT_EQ(image.GetPixelColor(0, 0).rgbRed, 0);
}

TEST(BmpCodec, ReadsImageMagickFixtures) {
  if (!HaveConvert()) {
    GTEST_SKIP() << "ImageMagick is not installed";
  }
  const auto dir = TempDir();
  const std::string source = (dir / "source.png").string();
  ASSERT_TRUE(Convert("-size 17x9 gradient:red-blue -fill yellow -draw 'point 2,3' " + source));
  CxImage reference(source.c_str(), CXIMAGE_FORMAT_UNKNOWN);
  const bool have_png = reference.IsValid();
  struct Case {
    const char* name;
    const char* options;
    int tolerance;
    // ImageMagick widens 5 and 6-bit fields by repeating their bits; the kit
    // rounds (as for every format), which differs by one level at most.
    int im_tolerance;
  };
  const Case cases[] = {
      {"rgb24.bmp", "-type TrueColor BMP3:", 0, 0},
      {"rgb32.bmp", "-type TrueColorAlpha -define bmp:format=bmp4 BMP:", 0, 0},
      {"pal8.bmp", "-colors 200 -type Palette BMP3:", 255, 0},
      {"pal8rle.bmp", "-colors 200 -type Palette -compress RLE BMP3:", 255, 0},
      {"pal4.bmp", "-colors 12 -type Palette -define bmp:format=bmp3 BMP3:", 255, 0},
      {"rgb16.bmp", "-define bmp:subtype=RGB565 BMP:", 255, 1},
      {"grey1.bmp", "-monochrome BMP3:", 255, 0},
      {"os2.bmp", "-type TrueColor BMP2:", 0, 0},
  };
  for (const Case& c : cases) {
    const std::string path = (dir / c.name).string();
    ASSERT_TRUE(Convert(source + " " + c.options + path)) << c.name;
    CxImage image(path.c_str(), CXIMAGE_FORMAT_BMP);
    ASSERT_TRUE(image.IsValid()) << c.name << ": " << image.GetLastError();
    EXPECT_EQ(image.GetWidth(), 17u) << c.name;
    EXPECT_EQ(image.GetHeight(), 9u) << c.name;
    if (have_png && c.tolerance == 0) {
      EXPECT_EQ(MaxDifference(reference, image), 0) << c.name;
    }
    // Every depth must agree with ImageMagick's own reading of the file.
    const std::string ppm = (dir / (std::string(c.name) + ".txt")).string();
    CxImage decoded_by_im;
    ASSERT_TRUE(Convert(path + " -type TrueColor BMP3:" + ppm + ".bmp")) << c.name;
    ASSERT_TRUE(decoded_by_im.Load((ppm + ".bmp").c_str(), CXIMAGE_FORMAT_BMP));
    EXPECT_LE(MaxDifference(decoded_by_im, image), c.im_tolerance) << c.name;
    EXPECT_GE(MaxDifference(decoded_by_im, image), 0) << c.name;
  }
}

TEST(ImageFiles, FormatIsDetectedFromTheContent) {
  CxImage image = Pattern(3, 3, 24);
  std::vector<BYTE> bytes = EncodeToBytes(image, CXIMAGE_FORMAT_BMP);
  EXPECT_EQ(CxImage::DetectFormat(bytes), static_cast<DWORD>(CXIMAGE_FORMAT_BMP));
  // Format 0 detects; a wrong format id still reads what the content is.
  EXPECT_TRUE(DecodeBytes(bytes, CXIMAGE_FORMAT_UNKNOWN).IsValid());
  CxImage as_wrong_type = DecodeBytes(bytes, CXIMAGE_FORMAT_RAS);
  EXPECT_EQ(as_wrong_type.GetType(), static_cast<DWORD>(CXIMAGE_FORMAT_BMP));

  const BYTE garbage[] = "this is no picture at all, just text";
  CxImage none;
  EXPECT_FALSE(none.Decode(garbage, sizeof(garbage), CXIMAGE_FORMAT_UNKNOWN));
  EXPECT_STREQ(none.GetLastError(), "it is not a picture of a known format");
}

TEST(ImageFiles, DecodeStartsAtTheStreamPosition) {
  CxImage image = Pattern(3, 2, 8);
  std::vector<BYTE> bytes = EncodeToBytes(image, CXIMAGE_FORMAT_BMP);
  std::vector<BYTE> prefixed(5 + bytes.size(), 0xEE);
  std::memcpy(prefixed.data() + 5, bytes.data(), bytes.size());
  CxMemFile file(std::span<const BYTE>(prefixed.data(), prefixed.size()));
  file.Seek(5, SEEK_SET);
  CxImage back(&file, CXIMAGE_FORMAT_UNKNOWN);
  ASSERT_TRUE(back.IsValid()) << back.GetLastError();
  EXPECT_EQ(MaxDifference(image, back), 0);
}

TEST(ImageFiles, FailedDecodeKeepsThePreviousPicture) {
  CxImage image = Pattern(3, 2, 24);
  const BYTE garbage[] = "BM garbage";
  EXPECT_FALSE(image.Decode(garbage, sizeof(garbage), CXIMAGE_FORMAT_BMP));
  EXPECT_TRUE(image.IsValid());
  EXPECT_EQ(image.GetWidth(), 3u);
}

TEST(ImageFiles, SaveReplacesAtomicallyAndLeavesNothingOnFailure) {
  const auto dir = TempDir();
  const std::string path = (dir / "picture.bmp").string();
  CxImage image = Pattern(4, 4, 24);
  ASSERT_TRUE(image.Save(path.c_str(), CXIMAGE_FORMAT_BMP)) << image.GetLastError();
  const auto size = std::filesystem::file_size(path);

  // An encoder that fails (no writer for format 10) must not touch the old file
  // nor leave a temporary one.
  EXPECT_FALSE(image.Save(path.c_str(), CXIMAGE_FORMAT_WMF));
  EXPECT_STRNE(image.GetLastError(), "");
  EXPECT_EQ(std::filesystem::file_size(path), size);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                          std::filesystem::directory_iterator{}),
            1);
  CxImage empty;
  EXPECT_FALSE(empty.Save((dir / "empty.bmp").string().c_str(), CXIMAGE_FORMAT_BMP));
  EXPECT_FALSE(std::filesystem::exists(dir / "empty.bmp"));
  EXPECT_FALSE(
      image.Save((dir / "no" / "such" / "folder.bmp").string().c_str(), CXIMAGE_FORMAT_BMP));
  CxImage missing;
  EXPECT_FALSE(missing.Load((dir / "missing.bmp").string().c_str()));
  EXPECT_STRNE(missing.GetLastError(), "");
}

TEST(ImageFiles, CodecTableByIdAndExtension) {
  ASSERT_NE(FindCodec(CXIMAGE_FORMAT_BMP), nullptr);
  EXPECT_EQ(FindCodecByExtension("BMP"), FindCodec(CXIMAGE_FORMAT_BMP));
  EXPECT_EQ(FindCodecByExtension(".bmp"), FindCodec(CXIMAGE_FORMAT_BMP));
  EXPECT_EQ(FindCodecByExtension("bm"), nullptr);
  EXPECT_EQ(FindCodec(999), nullptr);
}

// Headers that lie about the data: every one is refused with a text, none
// crashes or allocates what it claims.
TEST(BmpCodec, HostileHeadersAreRefused) {
  CxImage image = Pattern(8, 8, 8);
  const std::vector<BYTE> good = EncodeToBytes(image, CXIMAGE_FORMAT_BMP);
  auto patched = [&](size_t offset, DWORD value, int bytes = 4) {
    std::vector<BYTE> b = good;
    for (int i = 0; i < bytes; ++i) {
      b[offset + i] = static_cast<BYTE>(value >> (8 * i));
    }
    return b;
  };
  const std::vector<std::vector<BYTE>> cases = {
      patched(18, 30000),                                  // width far beyond the data
      patched(22, 0x80000000u),                            // height INT_MIN
      patched(18, 0),                                      // zero width
      patched(28, 7, 2),                                   // 7 bits per pixel
      patched(46, 100000),                                 // palette size
      patched(10, 0xFFFFFFF0u),                            // pixel offset past the end
      patched(14, 1000),                                   // header size
      patched(30, 9),                                      // unknown compression
      std::vector<BYTE>(good.begin(), good.begin() + 60),  // cut inside the palette
      std::vector<BYTE>(good.begin(), good.end() - 3),     // cut inside the pixels
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    CxImage bad;
    EXPECT_FALSE(
        bad.Decode(cases[i].data(), static_cast<DWORD>(cases[i].size()), CXIMAGE_FORMAT_BMP))
        << "case " << i;
    EXPECT_STRNE(bad.GetLastError(), "") << "case " << i;
  }
}

TEST(BmpCodec, RleRunsBeyondTheRowsAreClipped) {
  // An 8-bit RLE picture of 4 x 2 whose runs overshoot the row, jump out of the
  // picture and never end: the decoder stays inside.
  std::vector<BYTE> file(14 + 40 + 256 * 4, 0);
  const BYTE runs[] = {200, 5, 0, 2, 250, 250, 3, 7, 0, 0, 0, 3, 1, 2, 3, 0};
  file.insert(file.end(), std::begin(runs), std::end(runs));
  auto put32 = [&](size_t at, DWORD v) { std::memcpy(&file[at], &v, 4); };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, static_cast<DWORD>(file.size()));
  put32(10, 14 + 40 + 256 * 4);
  put32(14, 40);
  put32(18, 4);
  put32(22, 2);
  file[26] = 1;
  file[28] = 8;
  put32(30, BI_RLE8);
  CxImage image;
  ASSERT_TRUE(image.Decode(file.data(), static_cast<DWORD>(file.size()), CXIMAGE_FORMAT_BMP))
      << image.GetLastError();
  EXPECT_EQ(image.GetPixelIndex(3, 0), 5);
}

}  // namespace
