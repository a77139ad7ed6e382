// Snapshot files of QvDirectX: each type read back, and bad input leaving no
// file.
#include "video_device/image_save.h"

#include <gtest/gtest.h>
#include <tiffio.h>
#include <turbojpeg.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "tests/drivers/scratch_folder.h"

namespace {

using testing_support::ReadBytes;
using testing_support::ScratchFolder;

constexpr int kWidth = 18;  // rows of 54 bytes: a BMP pads them to 56
constexpr int kHeight = 10;

// A smooth frame, bottom-up blue-green-red, that JPEG keeps closely.
std::vector<unsigned char> Frame() {
  std::vector<unsigned char> frame(kWidth * kHeight * 3);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      unsigned char* p = &frame[(y * kWidth + x) * 3];
      p[0] = static_cast<unsigned char>(40 + 8 * x);
      p[1] = static_cast<unsigned char>(60 + 10 * y);
      p[2] = 120;
    }
  }
  return frame;
}

TEST(CameraImageSave, EachTypeReadsBack) {
  ScratchFolder folder;
  const auto frame = Frame();

  // Raw: the frame's bytes exactly, no header, no extension added.
  const std::string raw = folder.File("shot.raw.data");
  ASSERT_TRUE(video_device::SaveCameraImage(frame.data(), 4, kWidth, kHeight, raw.c_str()));
  EXPECT_EQ(ReadBytes(raw), std::string(frame.begin(), frame.end()));

  // BMP: bottom-up rows as they are, padded to 4 bytes.
  const std::string bmp = folder.File("shot");
  ASSERT_TRUE(video_device::SaveCameraImage(frame.data(), 2, kWidth, kHeight, bmp.c_str()));
  const std::string bmp_bytes = ReadBytes(bmp);
  ASSERT_EQ(bmp_bytes.size(), 54u + 56u * kHeight);
  EXPECT_EQ(bmp_bytes.substr(0, 2), "BM");
  EXPECT_EQ(bmp_bytes.substr(54 + 56, 54), std::string(frame.begin() + 54, frame.begin() + 108));

  // JPEG: upright and in the right colours after decoding.
  const std::string jpeg = folder.File("shot.jpg");
  ASSERT_TRUE(video_device::SaveCameraImage(frame.data(), 1, kWidth, kHeight, jpeg.c_str()));
  const std::string jpeg_bytes = ReadBytes(jpeg);
  std::vector<unsigned char> decoded(frame.size());
  tjhandle handle = tjInitDecompress();
  ASSERT_EQ(tjDecompress2(handle, reinterpret_cast<const unsigned char*>(jpeg_bytes.data()),
                          jpeg_bytes.size(), decoded.data(), kWidth, 0, kHeight, TJPF_BGR,
                          TJFLAG_BOTTOMUP),
            0);
  tjDestroy(handle);
  for (std::size_t i = 0; i < frame.size(); ++i)
    ASSERT_NEAR(decoded[i], frame[i], 12) << i;

  // TIFF: one RGB page of the same pixels, top row first.
  const std::string tiff = folder.File("shot.tif");
  ASSERT_TRUE(video_device::SaveCameraImage(frame.data(), 8, kWidth, kHeight, tiff.c_str()));
  TIFF* file = TIFFOpen(tiff.c_str(), "r");
  ASSERT_NE(file, nullptr);
  std::uint32_t width = 0, height = 0;
  TIFFGetField(file, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(file, TIFFTAG_IMAGELENGTH, &height);
  EXPECT_EQ(width, static_cast<std::uint32_t>(kWidth));
  EXPECT_EQ(height, static_cast<std::uint32_t>(kHeight));
  std::vector<unsigned char> top(kWidth * 3);
  ASSERT_EQ(TIFFReadScanline(file, top.data(), 0), 1);
  const unsigned char* last = &frame[(kHeight - 1) * kWidth * 3];
  EXPECT_EQ(top[0], last[2]);  // red first
  EXPECT_EQ(top[2], last[0]);
  TIFFClose(file);
}

TEST(CameraImageSave, BadInputWritesNothing) {
  ScratchFolder folder;
  const auto frame = Frame();
  const std::string path = folder.File("never");
  struct Case {
    const unsigned char* pixels;
    int type, width, height;
    const char* path;
  };
  const Case cases[] = {
      {nullptr, 2, kWidth, kHeight, path.c_str()},
      {frame.data(), 2, kWidth, kHeight, nullptr},
      {frame.data(), 2, 0, kHeight, path.c_str()},
      {frame.data(), 2, kWidth, -1, path.c_str()},
      {frame.data(), 3, kWidth, kHeight, path.c_str()},   // two types at once
      {frame.data(), 16, kWidth, kHeight, path.c_str()},  // no such type
  };
  for (const Case& c : cases)
    EXPECT_FALSE(video_device::SaveCameraImage(c.pixels, c.type, c.width, c.height, c.path));
  // A folder that does not exist: the write fails.
  const std::string nowhere = folder.File("missing/shot.bmp");
  for (int type : {1, 2, 4, 8})
    EXPECT_FALSE(
        video_device::SaveCameraImage(frame.data(), type, kWidth, kHeight, nowhere.c_str()));
  EXPECT_TRUE(folder.Entries().empty());
}

TEST(CameraImageSave, AFullDiskLeavesNoHalfFile) {
  ScratchFolder folder;
  std::vector<unsigned char> frame(640 * 480 * 3, 77);
  const std::string path = folder.File("full.bmp");
  {
    testing_support::FileSizeLimit limit(4096);
    for (int type : {2, 4, 8})
      EXPECT_FALSE(video_device::SaveCameraImage(frame.data(), type, 640, 480, path.c_str()));
  }
  EXPECT_TRUE(folder.Entries().empty());
}

}  // namespace
