// Reading the frames of a file one after the other (CxFrameReader), and the
// frame count of files with very many pages.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "imagekit/frame_reader.h"
#include "imagekit/xmemfile.h"
#include "test_images.h"

namespace {

using namespace imagekit_test;

// Page i is 2 x 1 pixels whose colour spells i.
CxImage NumberedPage(long i, DWORD bpp) {
  CxImage page(2, 1, bpp);
  if (bpp <= 8) {
    page.SetPaletteColor(1, static_cast<BYTE>(i), static_cast<BYTE>(i >> 8), 7);
    page.SetPixelIndex(0, 0, 1);
    page.SetPixelIndex(1, 0, 1);
  } else {
    const RGBQUAD c{7, static_cast<BYTE>(i >> 8), static_cast<BYTE>(i), 0};
    page.SetPixelColor(0, 0, c);
    page.SetPixelColor(1, 0, c);
  }
  return page;
}

long NumberOf(const CxImage& page) {
  const RGBQUAD c = page.GetPixelColor(1, 0, false);
  return c.rgbBlue == 7 ? c.rgbRed | (c.rgbGreen << 8) : -1;
}

std::vector<BYTE> ManyPages(long count, DWORD format, DWORD bpp) {
  std::vector<CxImage> pages;
  pages.reserve(static_cast<size_t>(count));
  std::vector<CxImage*> pointers;
  for (long i = 0; i < count; ++i) {
    pages.push_back(NumberedPage(i, bpp));
    pointers.push_back(&pages.back());
  }
  CxMemFile file;
  file.Open();
  std::string error;
  EXPECT_TRUE(CxImage::Encode(&file, pointers, format, &error)) << error;
  return file.Detach();
}

// Counts the bytes its readers take, to show how often a file is walked.
class CountingFile : public CxMemFile {
 public:
  explicit CountingFile(std::span<const BYTE> bytes) : CxMemFile(bytes) {}
  size_t Read(void* buffer, size_t size, size_t count) override {
    const size_t n = CxMemFile::Read(buffer, size, count);
    bytes_read += n * size;
    return n;
  }
  std::uint64_t bytes_read = 0;
};

TEST(FrameReader, ReadsEveryFrameInOrderFromWhereItStarts) {
  const struct {
    const char* name;
    DWORD format;
    DWORD bpp;
    long frames;
  } cases[] = {
      {"tiff", CXIMAGE_FORMAT_TIF, 24, 40},
      {"palette tiff", CXIMAGE_FORMAT_TIF, 8, 12},
      {"gif", CXIMAGE_FORMAT_GIF, 8, 30},
      {"icon (no cursor: frame by frame)", CXIMAGE_FORMAT_ICO, 24, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<BYTE> bytes = ManyPages(c.frames, c.format, c.bpp);
    for (const long first : {0L, 1L, c.frames - 1, c.frames}) {
      SCOPED_TRACE(first);
      CxMemFile file(bytes);
      // The format from the content, whatever the caller says.
      CxFrameReader reader(file, CXIMAGE_FORMAT_BMP, first);
      ASSERT_EQ(reader.Error(), "");
      for (long i = first; i < c.frames; ++i) {
        CxImage page;
        ASSERT_EQ(reader.Next(page), FrameStep::kFrame) << i << ": " << page.GetLastError();
        EXPECT_EQ(NumberOf(page), i);
        EXPECT_EQ(page.GetFrame(), i);
        EXPECT_EQ(page.GetType(), c.format);
      }
      CxImage after;
      EXPECT_EQ(reader.Next(after), FrameStep::kEnd);
      EXPECT_EQ(reader.Next(after), FrameStep::kEnd);
    }
  }
}

// Every page of a file costs about its own bytes, not a walk over the whole
// directory again: reading them all takes a few times the file's size.
TEST(FrameReader, ReadsAllPagesInOnePassOverTheFile) {
  for (const DWORD format : {CXIMAGE_FORMAT_TIF, CXIMAGE_FORMAT_GIF}) {
    SCOPED_TRACE(format);
    const long count = 3000;
    const std::vector<BYTE> bytes = ManyPages(count, format, 8);
    CountingFile file(bytes);
    CxFrameReader reader(file, format, 1);
    long read = 0;
    CxImage page;
    while (reader.Next(page) == FrameStep::kFrame) {
      ++read;
    }
    EXPECT_EQ(read, count - 1);
    EXPECT_LT(file.bytes_read, bytes.size() * 3);
  }
}

TEST(FrameReader, AFileItCannotReadSaysWhy) {
  const std::vector<BYTE> junk(100, 0x5A);
  CxMemFile file(junk);
  CxFrameReader reader(file, CXIMAGE_FORMAT_UNKNOWN);
  EXPECT_FALSE(reader.Error().empty());
  CxImage page;
  EXPECT_EQ(reader.Next(page), FrameStep::kEnd);
}

// The count is the file's own, beyond 65535 pages too, and the last page
// loads on its own.
TEST(FrameReader, TiffCountsEveryPage) {
  const long count = 70000;
  const std::vector<BYTE> bytes = ManyPages(count, CXIMAGE_FORMAT_TIF, 8);
  CxImage first(bytes.data(), static_cast<DWORD>(bytes.size()), CXIMAGE_FORMAT_TIF);
  ASSERT_TRUE(first.IsValid()) << first.GetLastError();
  EXPECT_EQ(first.GetNumFrames(), count);
  CxImage last;
  last.SetFrame(count - 1);
  ASSERT_TRUE(last.Decode(bytes.data(), static_cast<DWORD>(bytes.size()), CXIMAGE_FORMAT_TIF))
      << last.GetLastError();
  EXPECT_EQ(NumberOf(last), (count - 1) & 0xFFFF);
}

}  // namespace
