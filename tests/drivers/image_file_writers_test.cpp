/*
 * Writes small synthetic frames with each image writer and reads them back by other means: raw
 * bytes for BMP and RAW, libjpeg for JPEG, libtiff for TIFF. Frames go in bottom-up and
 * blue-green-red, so the JPEG and TIFF checks expect flipped rows and swapped channels, while BMP
 * keeps the frame's own layout. The later tests run all writers over the same failures, a missing
 * folder and a size limit standing for a full disk, and check that old files survive and no
 * partial ones remain.
 */
#include "drivers/common/image_file_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <tiffio.h>

#include "platform/report.h"
#include "scratch_folder.h"

namespace {

using namespace drivers;
using testing_support::FileSizeLimit;
using testing_support::ReadBytes;
using testing_support::ScratchFolder;

using Bytes = std::vector<std::uint8_t>;

// A frame whose every byte depends on its position, so that a row or channel
// in the wrong place shows.
Bytes PatternFrame(int width, int height, int bytes_per_pixel, int seed = 0) {
  Bytes frame(static_cast<std::size_t>(width) * height * bytes_per_pixel);
  for (std::size_t i = 0; i < frame.size(); ++i) {
    // The low byte of i * 7 alone repeats every 256 bytes; i / 13 breaks that period. Byte 13 is
    // 91 + 1 = 92 with seed 0 and 123 with seed 1, and two neighbouring seeds differ in every
    // byte.
    frame[i] = static_cast<std::uint8_t>(i * 7 + i / 13 + seed * 31);
  }
  return frame;
}

// Reads a little-endian number of up to 4 bytes; the caller makes sure that at + size lies within
// the string.
std::uint32_t Le(const std::string& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = 0; i < size; ++i) {
    // The cast to an unsigned byte comes first, because a signed char of 0x80 or more would spread
    // its sign over the higher bits.
    value |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + i])) << (8 * i);
  }
  return value;
}

struct Size {
  int width;
  int height;
};

// Every output size of both camera models, and cropped widths that need
// row padding in a BMP.
constexpr Size kFrameSizes[] = {{1360, 1024}, {680, 512},  {340, 250}, {2592, 1944},
                                {1280, 960},  {1024, 768}, {640, 480}, {333, 5},
                                {1, 1},       {2, 3},      {7, 2}};

TEST(BmpFileTest, HeaderFieldsAndRowsForEverySize) {
  ScratchFolder folder;
  for (const Size s : kFrameSizes) {
    SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
    const Bytes frame = PatternFrame(s.width, s.height, 3);
    const std::string path = folder.File("frame.bmp");
    // The same path serves every size, so each write also replaces a file that may be longer, and
    // the size check below would catch leftover bytes.
    ASSERT_TRUE(WriteBmpFile(path, frame, s.width, s.height));
    const std::string file = ReadBytes(path);

    const std::size_t row = static_cast<std::size_t>(s.width) * 3;
    // BMP rows end on a 4-byte boundary: width 7 has 21 bytes of pixels in a stride of 24, and
    // width 333 has 999 in 1000.
    const std::size_t stride = (row + 3) / 4 * 4;
    // Checked as a fatal assertion, since the offsets below rely on the file being complete.
    ASSERT_EQ(file.size(), stride * s.height + 54);
    EXPECT_EQ(file.substr(0, 2), "BM");
    EXPECT_EQ(Le(file, 2, 4), file.size());
    EXPECT_EQ(Le(file, 6, 4), 0u);
    // The pixels start after a 14-byte file header and a 40-byte info header.
    EXPECT_EQ(Le(file, 10, 4), 54u);
    EXPECT_EQ(Le(file, 14, 4), 40u);
    EXPECT_EQ(Le(file, 18, 4), static_cast<std::uint32_t>(s.width));
    // A positive height marks the rows as bottom-up, which is how the frame already lies.
    EXPECT_EQ(Le(file, 22, 4), static_cast<std::uint32_t>(s.height));
    EXPECT_EQ(Le(file, 26, 2), 1u);
    EXPECT_EQ(Le(file, 28, 2), 24u);
    // Compression, image size, resolution and palette counts are all zero, which the format allows
    // for uncompressed 24-bit pictures.
    EXPECT_EQ(file.substr(30, 24), std::string(24, '\0'));
    // Rows stay bottom-up and blue-green-red; padding bytes are zero.
    for (int y = 0; y < s.height; ++y) {
      // Here y counts stored rows, so row y of the file is compared with row y of the frame
      // without a flip.
      const std::string written = file.substr(54 + y * stride, stride);
      ASSERT_EQ(written.substr(0, row),
                std::string(frame.begin() + y * row, frame.begin() + (y + 1) * row))
          << "row " << y;
      ASSERT_EQ(written.substr(row), std::string(stride - row, '\0')) << "row " << y;
    }
  }
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"frame.bmp"});
}

TEST(BmpFileTest, FullFrameOfTheMonochromeCameraHasTheKnownSize) {
  ScratchFolder folder;
  const Bytes frame(1360 * 1024 * 3, 0x40);
  ASSERT_TRUE(WriteBmpFile(folder.File("a.bmp"), frame, 1360, 1024));
  // A row of 1360 x 3 = 4080 bytes needs no padding, so the file is 4080 x 1024 + 54 bytes.
  EXPECT_EQ(std::filesystem::file_size(folder.File("a.bmp")), 4'177'974u);
}

// Another program must see the same picture in a padded BMP.
TEST(BmpFileTest, ImageMagickReadsACroppedWidth) {
  if (!std::filesystem::exists("/usr/bin/convert"))
    GTEST_SKIP() << "ImageMagick not installed";
  ScratchFolder folder;
  // Five pixels make 15 bytes and one padding byte, so a reader that ignored the padding would
  // shift every row after the first.
  const int width = 5, height = 3;
  const Bytes frame = PatternFrame(width, height, 3);
  ASSERT_TRUE(WriteBmpFile(folder.File("crop.bmp"), frame, width, height));
  // The rgb: output is bare top-down samples without a header, and -depth 8 fixes them at one byte
  // each whatever depth the tool works in.
  const std::string command = "/usr/bin/convert " + folder.File("crop.bmp") +
                              " -depth 8 rgb:" + folder.File("crop.rgb") + " 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string rgb = ReadBytes(folder.File("crop.rgb"));
  ASSERT_EQ(rgb.size(), static_cast<std::size_t>(width * height * 3));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Picture row y is frame row height - 1 - y: the top row, y = 0, is frame row 2 and starts
      // at byte 30.
      const std::uint8_t* bgr = &frame[((height - 1 - y) * width + x) * 3];
      const std::size_t at = (y * width + x) * 3;
      ASSERT_EQ(static_cast<std::uint8_t>(rgb[at + 0]), bgr[2]) << x << "," << y;
      ASSERT_EQ(static_cast<std::uint8_t>(rgb[at + 1]), bgr[1]) << x << "," << y;
      ASSERT_EQ(static_cast<std::uint8_t>(rgb[at + 2]), bgr[0]) << x << "," << y;
    }
  }
}

TEST(RawFileTest, WritesTheBytesAsTheyAre) {
  ScratchFolder folder;
  const Bytes samples = PatternFrame(340, 250, 2);
  ASSERT_TRUE(WriteRawFile(folder.File("a.raw"), samples));
  // The comparison covers the whole file, so a header or padding would fail it.
  EXPECT_EQ(ReadBytes(folder.File("a.raw")), std::string(samples.begin(), samples.end()));
}

struct DecodedJpeg {
  int width = 0;
  int height = 0;
  int components = 0;
  Bytes pixels;  // top-down
  // Returns red, green and blue; a one-component picture gives its value three times, so callers
  // need not care which kind they have.
  std::array<std::uint8_t, 3> At(int x, int y) const {
    const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * components];
    if (components == 1)
      return {p[0], p[0], p[0]};
    return {p[0], p[1], p[2]};
  }
};

// Decodes a whole file with libjpeg. A file that cannot be opened gives width, height and
// components of 0, which the callers' assertions catch.
DecodedJpeg ReadJpeg(const std::string& path) {
  DecodedJpeg out;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file)
    return out;
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr errors{};
  // The error handler must be in place before the decompressor is created. The standard one ends
  // the process on a fatal error, so a broken file stops the test program here and does not
  // return.
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, file);
  jpeg_read_header(&cinfo, TRUE);
  // The output size and component count are settled by this call, so they are read only after it.
  jpeg_start_decompress(&cinfo);
  out.width = static_cast<int>(cinfo.output_width);
  out.height = static_cast<int>(cinfo.output_height);
  out.components = cinfo.output_components;
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height * out.components);
  while (cinfo.output_scanline < cinfo.output_height) {
    // libjpeg advances output_scanline as it reads, so the row pointer is worked out anew each
    // time.
    JSAMPROW row = &out.pixels[cinfo.output_scanline * out.width * out.components];
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::fclose(file);
  return out;
}

// JPEG is lossy, so each channel may be off by up to 10.
void ExpectNear(std::array<std::uint8_t, 3> got, std::array<int, 3> want, const char* where) {
  for (int c = 0; c < 3; ++c)
    EXPECT_NEAR(got[c], want[c], 10) << where << " channel " << c;
}

TEST(JpegFileTest, BottomUpBgrFrameDecodesUprightWithItsColours) {
  ScratchFolder folder;
  // As seen: red top-left, green top-right, blue bottom-left, white
  // bottom-right. The frame holds it bottom-up in blue-green-red.
  const int size = 64, half = 32;
  Bytes frame(size * size * 3);
  for (int row = 0; row < size; ++row) {
    // Frame row 0 is the bottom of the picture, seen at y = 63.
    const int seen_y = size - 1 - row;
    for (int x = 0; x < size; ++x) {
      std::array<std::uint8_t, 3> rgb =
          seen_y < half ? (x < half ? std::array<std::uint8_t, 3>{255, 0, 0}
                                    : std::array<std::uint8_t, 3>{0, 255, 0})
                        : (x < half ? std::array<std::uint8_t, 3>{0, 0, 255}
                                    : std::array<std::uint8_t, 3>{255, 255, 255});
      std::uint8_t* p = &frame[(row * size + x) * 3];
      p[0] = rgb[2];
      p[1] = rgb[1];
      p[2] = rgb[0];
    }
  }
  const Bytes before = frame;
  ASSERT_TRUE(WriteJpegFile(folder.File("a.jpg"), frame, size, size));
  EXPECT_EQ(frame, before) << "the caller's frame is not changed";

  const DecodedJpeg jpeg = ReadJpeg(folder.File("a.jpg"));
  ASSERT_EQ(jpeg.width, size);
  ASSERT_EQ(jpeg.height, size);
  ASSERT_EQ(jpeg.components, 3);
  // The four points are the centres of the quadrants, 16 pixels from the nearest colour edge,
  // where compression does not blend neighbouring colours.
  ExpectNear(jpeg.At(16, 16), {255, 0, 0}, "top-left");
  ExpectNear(jpeg.At(48, 16), {0, 255, 0}, "top-right");
  ExpectNear(jpeg.At(16, 48), {0, 0, 255}, "bottom-left");
  ExpectNear(jpeg.At(48, 48), {255, 255, 255}, "bottom-right");
}

TEST(JpegFileTest, GrayFlagWritesOneWeightedComponent) {
  ScratchFolder folder;
  // WriteJpeg takes these pixels as red-green-blue. Read in the other order the grey would be
  // about 96, well outside the tolerance of 2.
  const Bytes pixels = [] {
    Bytes p;
    for (int i = 0; i < 16 * 16; ++i)
      p.insert(p.end(), {200, 100, 50});
    return p;
  }();
  ASSERT_TRUE(JpegFile::WriteJpeg(folder.File("g.jpg"), pixels, 16, 16, false, 90));
  const DecodedJpeg jpeg = ReadJpeg(folder.File("g.jpg"));
  ASSERT_EQ(jpeg.components, 1);
  // truncate(0.299 x 200 + 0.587 x 100 + 0.114 x 50) = 124
  EXPECT_NEAR(jpeg.At(8, 8)[0], 124, 2);
}

struct TiffPage {
  std::uint32_t width = 0, length = 0;
  std::uint16_t samples = 0, bits = 0, photometric = 0, sample_format = 0, orientation = 0,
                planar = 0, compression = 0, fill_order = 0;
  std::uint32_t rows_per_strip = 0;
  Bytes rows;  // top-down, as stored
};

// Collects every page of the file in order. A file that libtiff cannot open gives an empty list.
std::vector<TiffPage> ReadTiff(const std::string& path) {
  std::vector<TiffPage> pages;
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (!tif)
    return pages;
  do {
    TiffPage page;
    // TIFFGetField leaves its target alone when a tag is not set, so such a field keeps its 0. The
    // Defaulted form fills in the standard's default for samples and bits.
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &page.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &page.length);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &page.samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &page.bits);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &page.photometric);
    TIFFGetField(tif, TIFFTAG_SAMPLEFORMAT, &page.sample_format);
    TIFFGetField(tif, TIFFTAG_ORIENTATION, &page.orientation);
    TIFFGetField(tif, TIFFTAG_PLANARCONFIG, &page.planar);
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &page.compression);
    TIFFGetField(tif, TIFFTAG_FILLORDER, &page.fill_order);
    TIFFGetField(tif, TIFFTAG_ROWSPERSTRIP, &page.rows_per_strip);
    const tmsize_t line = TIFFScanlineSize(tif);
    page.rows.resize(static_cast<std::size_t>(line) * page.length);
    for (std::uint32_t y = 0; y < page.length; ++y) {
      if (TIFFReadScanline(tif, &page.rows[y * line], y, 0) < 0)
        page.rows.clear();
    }
    // TIFFOpen has already read the first directory, so the loop stores a page before it moves on;
    // TIFFReadDirectory returns 0 after the last one.
    pages.push_back(std::move(page));
  } while (TIFFReadDirectory(tif));
  TIFFClose(tif);
  return pages;
}

TEST(TiffFileTest, Rgb24PageTagsAndPixels) {
  ScratchFolder folder;
  const int width = 5, height = 3;  // odd width: rows are not 4-byte aligned
  const Bytes frame = PatternFrame(width, height, 3);
  const Bytes before = frame;
  ASSERT_TRUE(WriteTiff24File(folder.File("a.tif"), frame, width, height));
  EXPECT_EQ(frame, before);

  const auto pages = ReadTiff(folder.File("a.tif"));
  ASSERT_EQ(pages.size(), 1u);
  const TiffPage& page = pages[0];
  EXPECT_EQ(page.width, 5u);
  EXPECT_EQ(page.length, 3u);
  EXPECT_EQ(page.samples, 3);
  EXPECT_EQ(page.bits, 8);
  EXPECT_EQ(page.photometric, PHOTOMETRIC_RGB);
  EXPECT_EQ(page.sample_format, SAMPLEFORMAT_UINT);
  EXPECT_EQ(page.orientation, ORIENTATION_TOPLEFT);
  EXPECT_EQ(page.planar, PLANARCONFIG_CONTIG);
  EXPECT_EQ(page.compression, COMPRESSION_NONE);
  EXPECT_EQ(page.fill_order, FILLORDER_MSB2LSB);
  // The number of rows in a strip is left to the writer.
  EXPECT_GE(page.rows_per_strip, 1u);
  // 45 bytes: TIFF rows carry no padding, unlike the 16-byte rows a BMP of this width would have.
  ASSERT_EQ(page.rows.size(), frame.size());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* bgr = &frame[((height - 1 - y) * width + x) * 3];
      const std::uint8_t* rgb = &page.rows[(y * width + x) * 3];
      ASSERT_EQ(rgb[0], bgr[2]);
      ASSERT_EQ(rgb[1], bgr[1]);
      ASSERT_EQ(rgb[2], bgr[0]);
    }
  }
}

TEST(TiffFileTest, Rgb48PageTagsAndSamples) {
  ScratchFolder folder;
  const int width = 3, height = 2;
  std::vector<std::uint16_t> samples(width * height * 3);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // Both bytes change from sample to sample (0x1234, 0x2143 and so on), so swapped bytes or
    // channels show. The last sum passes 16 bits and wraps to 0x1233.
    samples[i] = static_cast<std::uint16_t>(0x1234 + 0x0F0F * i);
  }
  Bytes frame;
  // The frame holds each sample low byte first.
  for (std::uint16_t s : samples)
    frame.insert(frame.end(), {std::uint8_t(s & 0xFF), std::uint8_t(s >> 8)});
  ASSERT_TRUE(WriteTiff48File(folder.File("a.tif"), frame, width, height));

  const auto pages = ReadTiff(folder.File("a.tif"));
  ASSERT_EQ(pages.size(), 1u);
  const TiffPage& page = pages[0];
  EXPECT_EQ(page.samples, 3);
  EXPECT_EQ(page.bits, 16);
  EXPECT_EQ(page.photometric, PHOTOMETRIC_RGB);
  EXPECT_EQ(page.sample_format, SAMPLEFORMAT_UINT);
  ASSERT_EQ(page.rows.size(), frame.size());
  // libtiff hands the samples back in host order.
  const auto* read = reinterpret_cast<const std::uint16_t*>(page.rows.data());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The same row flip and channel swap as for 24 bits, counted in whole samples; the two bytes
      // within a sample stay together.
      const std::uint16_t* bgr = &samples[((height - 1 - y) * width + x) * 3];
      const std::uint16_t* rgb = &read[(y * width + x) * 3];
      ASSERT_EQ(rgb[0], bgr[2]);
      ASSERT_EQ(rgb[1], bgr[1]);
      ASSERT_EQ(rgb[2], bgr[0]);
    }
  }
}

TEST(TiffFileTest, GrayAndPalettePages) {
  ScratchFolder folder;
  const Bytes pixels = PatternFrame(4, 2, 1);
  ASSERT_EQ(WriteTiffImage(folder.File("g.tif"), 4, 2, kTiffGray, 8, kTiffNoCompression,
                           kTiffNoWordSwap, {}, pixels),
            kTiffWritten);
  // RGBQUAD lists blue, green, red and a reserved byte, so the second entry has red 60, green 50
  // and blue 40.
  const std::array<RGBQUAD, 2> palette{RGBQUAD{10, 20, 30, 0}, RGBQUAD{40, 50, 60, 0}};
  ASSERT_EQ(WriteTiffImage(folder.File("p.tif"), 4, 2, kTiffPalette, 8, kTiffNoCompression,
                           kTiffNoWordSwap, palette, pixels),
            kTiffWritten);

  const auto gray = ReadTiff(folder.File("g.tif"));
  ASSERT_EQ(gray.size(), 1u);
  EXPECT_EQ(gray[0].samples, 1);
  EXPECT_EQ(gray[0].photometric, PHOTOMETRIC_MINISBLACK);
  // Two rows of four pixels: the expected page is the second half of the buffer followed by the
  // first.
  Bytes top_down(pixels.begin() + 4, pixels.end());
  top_down.insert(top_down.end(), pixels.begin(), pixels.begin() + 4);
  EXPECT_EQ(gray[0].rows, top_down);

  // Opened directly because ReadTiff does not collect the colour map.
  TIFF* tif = TIFFOpen(folder.File("p.tif").c_str(), "r");
  ASSERT_NE(tif, nullptr);
  std::uint16_t photometric = 0;
  std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
  // The three arrays belong to libtiff and are valid only until TIFFClose, so the checks come
  // before it.
  ASSERT_TRUE(TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue));
  EXPECT_EQ(photometric, PHOTOMETRIC_PALETTE);
  // TIFF colour maps hold 16-bit values. Multiplying by 257 spreads 0 to 255 evenly over 0 to
  // 65535, so 60 becomes 15420.
  EXPECT_EQ(red[1], 60 * 257);
  EXPECT_EQ(green[1], 50 * 257);
  EXPECT_EQ(blue[1], 40 * 257);
  // An 8-bit picture has a map of 256 entries whatever the size of the given palette.
  EXPECT_EQ(red[2], 0) << "entries beyond the palette are black";
  TIFFClose(tif);
}

TEST(TiffFileTest, EachWriteAppendsAPage) {
  ScratchFolder folder;
  const std::string path = folder.File("series.tif");
  const Bytes first = PatternFrame(8, 4, 3, 1);
  const Bytes second = PatternFrame(8, 4, 3, 2);
  // 6 x 2 pixels of 6 bytes. The third page differs in size and depth from the first two, so pages
  // of one file need not match.
  Bytes wide(6 * 2 * 6, 0x11);
  ASSERT_TRUE(WriteTiff24File(path, first, 8, 4));
  ASSERT_TRUE(WriteTiff24File(path, second, 8, 4));
  ASSERT_TRUE(WriteTiff48File(path, wide, 6, 2));

  const auto pages = ReadTiff(path);
  ASSERT_EQ(pages.size(), 3u);
  // Byte 74 of the frame is the red byte of the first pixel in its last row, which is the first
  // byte of the top-down page.
  EXPECT_EQ(pages[0].rows[0], first[(3 * 8) * 3 + 2]) << "page 1 is the first frame";
  EXPECT_EQ(pages[1].rows[0], second[(3 * 8) * 3 + 2]) << "page 2 is the second frame";
  EXPECT_NE(pages[0].rows, pages[1].rows);
  EXPECT_EQ(pages[2].bits, 16);
  EXPECT_EQ(pages[2].width, 6u);
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"series.tif"});
}

TEST(TiffFileTest, FailedAppendLeavesTheEarlierPagesIntact) {
  ScratchFolder folder;
  const std::string path = folder.File("series.tif");
  ASSERT_TRUE(WriteTiff24File(path, PatternFrame(8, 4, 3, 1), 8, 4));
  const std::string before = ReadBytes(path);
  {
    // Leaves 200 bytes of room, while the new page alone has 64 x 64 x 3 = 12288 bytes of pixels,
    // so the append starts but cannot finish. The block ends the limit before the file is read and
    // extended again.
    FileSizeLimit full_disk(before.size() + 200);
    EXPECT_FALSE(WriteTiff24File(path, PatternFrame(64, 64, 3, 2), 64, 64));
  }
  // Compared byte for byte: even the link to the next page must be as it was.
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_EQ(ReadTiff(path).size(), 1u);
  // The file still takes further pages.
  ASSERT_TRUE(WriteTiff24File(path, PatternFrame(8, 4, 3, 3), 8, 4));
  EXPECT_EQ(ReadTiff(path).size(), 2u);
}

TEST(TiffFileTest, ExistingFileThatIsNoTiffIsLeftAlone) {
  ScratchFolder folder;
  const std::string path = folder.File("notes.tif");
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs("these are not pixels", f);
    std::fclose(f);
  }
  // The arguments are valid and the file exists, so the result is kTiffNotWritten and not
  // kTiffUnsupported.
  EXPECT_EQ(WriteTiffImage(path, 2, 2, kTiffRgb, 24, kTiffNoCompression, kTiffNoWordSwap, {},
                           PatternFrame(2, 2, 3)),
            kTiffNotWritten);
  EXPECT_EQ(ReadBytes(path), "these are not pixels");
}

TEST(TiffFileTest, UnsupportedInputWritesNothing) {
  ScratchFolder folder;
  const Bytes frame = PatternFrame(4, 4, 3);
  const std::string path = folder.File("x.tif");
  // The first five calls each break one rule: an unknown picture kind, RGB with 8 bits per pixel,
  // 60 bytes needed where the frame has 48, a zero width, and 24 bits given to the 16-bit writer.
  EXPECT_EQ(WriteTiffImage(path, 4, 4, 4, 24, 0, 1, {}, frame), kTiffUnsupported);
  EXPECT_EQ(WriteTiffImage(path, 4, 4, kTiffRgb, 8, 0, 1, {}, frame), kTiffUnsupported);
  EXPECT_EQ(WriteTiffImage(path, 4, 5, kTiffRgb, 24, 0, 1, {}, frame), kTiffUnsupported)
      << "frame shorter than its size";
  EXPECT_EQ(WriteTiffImage(path, 0, 4, kTiffRgb, 24, 0, 1, {}, frame), kTiffUnsupported);
  EXPECT_EQ(WriteTiffImage16(path, frame, 2, 2, kTiffRgb, 24, 0, 1), kTiffUnsupported);
  // The arguments are checked before anything is created, so even a refused call leaves no empty
  // file.
  EXPECT_TRUE(folder.Entries().empty());

  Bytes rows = {1, 2, 3};
  // A depth of 12 bits is refused and the rows stay untouched, which the flip two lines on
  // confirms by starting from 1, 2, 3.
  EXPECT_EQ(TiffFlipRows(1, 3, 12, rows), -1);
  EXPECT_EQ(TiffFlipRows(1, 3, 8, rows), 0);
  EXPECT_EQ(rows, (Bytes{3, 2, 1}));
  Bytes bits = {0x80, 0x40};  // 1-bit rows of 5 pixels take one byte each
  EXPECT_EQ(TiffFlipRows(5, 2, 1, bits), 0);
  EXPECT_EQ(bits, (Bytes{0x40, 0x80}));
}

// One row per writer, over the same failures.
struct WriterCase {
  const char* name;
  std::function<bool(const std::string&)> write;
};

std::vector<WriterCase> AllWriters() {
  // Static because the writers below use these frames without capturing them, and they run after
  // this function has returned.
  static const Bytes frame24 = PatternFrame(64, 48, 3);
  static const Bytes frame48 = PatternFrame(64, 48, 6);
  return {
      {"bmp", [](const std::string& p) { return WriteBmpFile(p, frame24, 64, 48); }},
      {"jpeg", [](const std::string& p) { return WriteJpegFile(p, frame24, 64, 48); }},
      {"raw", [](const std::string& p) { return WriteRawFile(p, frame24); }},
      {"tiff24", [](const std::string& p) { return WriteTiff24File(p, frame24, 64, 48); }},
      {"tiff48", [](const std::string& p) { return WriteTiff48File(p, frame48, 64, 48); }},
  };
}

TEST(ImageFileWritersTest, UnopenablePathsFail) {
  ScratchFolder folder;
  std::vector<std::string> shown;
  // The hook holds a reference to shown, a local, so the previous hook must be put back before the
  // test ends.
  auto previous = platform::SetReportHook([&](std::string_view text, platform::ReportKind kind) {
    if (kind == platform::ReportKind::kMessageBox)
      shown.emplace_back(text);
  });
  // The parent folder does not exist, so no writer can create its file.
  const std::string path = folder.File("missing-folder/shot");
  for (const auto& writer : AllWriters()) {
    EXPECT_FALSE(writer.write(path)) << writer.name;
  }
  platform::SetReportHook(previous);
  // Exactly one message box in all: the JPEG writer reports the path, and the other writers fail
  // without one.
  EXPECT_EQ(shown, std::vector<std::string>{"JpegFile :\nCan't open " + path + "\n"});
  EXPECT_EQ(WriteTiffImage(path, 2, 2, kTiffRgb, 24, 0, 1, {}, PatternFrame(2, 2, 3)),
            kTiffNotWritten);
  // The missing folder has not been created either.
  EXPECT_TRUE(folder.Entries().empty());
}

TEST(ImageFileWritersTest, FullDiskLeavesNoFileAndKeepsAnOldOne) {
  for (const auto& writer : AllWriters()) {
    SCOPED_TRACE(writer.name);
    ScratchFolder folder;
    const std::string fresh = folder.File("fresh");
    const std::string old = folder.File("old");
    // Written before the limit applies, so there is a complete file to protect.
    ASSERT_TRUE(writer.write(old));
    const std::string old_bytes = ReadBytes(old);
    {
      // Far less than the pictures need; the raw one alone has 64 x 48 x 3 = 9216 bytes.
      FileSizeLimit full_disk(512);
      EXPECT_FALSE(writer.write(fresh));
      // For TIFF this is an append and for the others a replacement; in both cases the old bytes
      // must remain.
      EXPECT_FALSE(writer.write(old));
    }
    EXPECT_FALSE(std::filesystem::exists(fresh));
    EXPECT_EQ(ReadBytes(old), old_bytes);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"old"}) << "no temporary file is left";
  }
}

TEST(FrameLayoutTest, FlipAndSwap) {
  Bytes rows = {1, 1, 2, 2, 3, 3};
  EXPECT_TRUE(FlipRowsVertical(rows, 2, 3));
  EXPECT_EQ(rows, (Bytes{3, 3, 2, 2, 1, 1}));
  // Four rows of 2 bytes need 8, and the buffer has 6.
  EXPECT_FALSE(FlipRowsVertical(rows, 2, 4)) << "buffer shorter than the rows";
  // An empty buffer is refused even when no rows are asked for.
  EXPECT_FALSE(FlipRowsVertical({}, 2, 0));

  Bytes px = {1, 2, 3, 4, 5, 6};
  SwapRedBlue24(px, 2, 1);
  EXPECT_EQ(px, (Bytes{3, 2, 1, 6, 5, 4}));
  // Starts from the result of the 24-bit swap and moves whole 16-bit samples: (3,2) (1,6) (5,4)
  // becomes (5,4) (1,6) (3,2), with the byte order inside each sample kept.
  SwapRedBlue48(px, 1, 1);
  EXPECT_EQ(px, (Bytes{5, 4, 1, 6, 3, 2}));
}

}  // namespace
