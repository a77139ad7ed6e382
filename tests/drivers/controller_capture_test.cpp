// Still captures of the controller into files, for both models, over a device
// that delivers a counting frame of a known size.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <jpeglib.h>
#include <tiffio.h>

#include "drivers/common/camera_controller.h"
#include "drivers/common/capture_file_type.h"
#include "fake_camera_device.h"
#include "scratch_folder.h"

namespace {

using namespace drivers;
using testing_support::FakeCameraDevice;
using testing_support::FakeCcdModel;
using testing_support::FakeCmosModel;
using testing_support::IsCcdModel;
using testing_support::ScopedConfigHome;
using testing_support::ScratchFolder;

constexpr int kAllFiles = CAPTURE_FILE_JPG | CAPTURE_FILE_BMP | CAPTURE_FILE_RAW | CAPTURE_FILE_TIF;

// The zero defaults stand for a file that could not be opened, so a check on its size or depth
// then fails on a plain 0.
struct TiffInfo {
  std::uint32_t width = 0, height = 0;
  std::uint16_t bits = 0, samples = 0;
  int pages = 0;
};

// TIFFOpen leaves the first directory current, so the size and depth are those of page 0 even when
// later captures have added pages; only the page count covers the whole file.
TiffInfo ReadTiffInfo(const std::string& path) {
  TiffInfo info;
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (!tif)
    return info;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &info.width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &info.height);
  // The defaulted getter fills in the standard's default when the tag is absent, where the plain
  // one would leave the variable as it was.
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &info.bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &info.samples);
  info.pages = TIFFNumberOfDirectories(tif);
  TIFFClose(tif);
  return info;
}

// Width, height and components of a JPEG file (0s when it does not decode).
std::array<int, 3> JpegSize(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file)
    return {0, 0, 0};
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr errors{};
  // The error handler has to be in place before the decompressor is created, because creation
  // already reports its errors through it.
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, file);
  // Reading the header is enough to fill in the size and component count, so no scan lines are
  // decoded. The values are copied out before the decompressor is destroyed.
  jpeg_read_header(&cinfo, TRUE);
  const std::array<int, 3> size{static_cast<int>(cinfo.image_width),
                                static_cast<int>(cinfo.image_height), cinfo.num_components};
  jpeg_destroy_decompress(&cinfo);
  std::fclose(file);
  return size;
}

// Captured files and the settings home share one scratch folder, so each test starts on an empty
// store and a listing of the folder can show entries from both.
class ControllerCaptureTest : public ::testing::Test {
 protected:
  // The cast is unchecked: it holds because these tests build their controllers from the fake
  // models. Call it after Init, as the tests do.
  FakeCameraDevice& Device(CCameraController& c) {
    return static_cast<FakeCameraDevice&>(*c.Device());
  }
  std::string Base(const std::string& name) const { return folder_.File(name); }

  ScratchFolder folder_;
  // Declared after folder_ because its initialiser reads the folder's path; members are built in
  // this order and destroyed in reverse.
  ScopedConfigHome home_{folder_.path().string()};
};

TEST_F(ControllerCaptureTest, MonochromeWith16BitDataWritesA48BitTiffAnd24BitPictures) {
  CCameraController controller(FakeCcdModel());
  ASSERT_EQ(controller.Init(nullptr, 0, nullptr, nullptr), kResultDone);  // 16 x 12
  // Two bytes per sample from here on: this decides the depth of the TIFF and the size of the RAW
  // file, while the JPEG and BMP stay at 24 bits.
  Device(controller).SetDataWidth(2);
  const std::string base = Base("shot");
  ASSERT_EQ(controller.CaptureFile(base.c_str(), kAllFiles, 0), kResultDone);

  const TiffInfo tiff = ReadTiffInfo(base + ".tif");
  EXPECT_EQ(tiff.width, 16u);
  EXPECT_EQ(tiff.height, 12u);
  EXPECT_EQ(tiff.bits, 16);
  // Three samples of 16 bits make the 48 bits per pixel, although the sensor data has a single
  // channel.
  EXPECT_EQ(tiff.samples, 3);
  EXPECT_EQ(JpegSize(base + ".jpg"), (std::array<int, 3>{16, 12, 3}));
  // 54 bytes of BMP headers plus 576 bytes of pixels make 630. A row is 16 x 3 = 48 bytes, already
  // a multiple of four, so no row padding enters the sum.
  EXPECT_EQ(std::filesystem::file_size(base + ".bmp"), 16u * 12 * 3 + 54);
  EXPECT_EQ(std::filesystem::file_size(base + ".raw"), 16u * 12 * 2) << "16-bit samples";

  // 8-bit data gives a 24-bit TIFF, and a second capture a second page.
  Device(controller).SetDataWidth(1);
  // The base name is the same as before, so this shows how each type treats an existing file: the
  // RAW shrinks from 384 to 192 bytes because it is replaced, while the TIFF grows by a page.
  ASSERT_EQ(controller.CaptureFile(base.c_str(), CAPTURE_FILE_TIF | CAPTURE_FILE_RAW, 0),
            kResultDone);
  EXPECT_EQ(std::filesystem::file_size(base + ".raw"), 16u * 12);
  TIFF* tif = TIFFOpen((base + ".tif").c_str(), "r");
  ASSERT_NE(tif, nullptr);
  // Directories are numbered from 0, so 1 is the second page. The call fails if the second capture
  // overwrote the file instead of adding to it.
  ASSERT_TRUE(TIFFSetDirectory(tif, 1));
  std::uint16_t bits = 0;
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  EXPECT_EQ(bits, 8);
  TIFFClose(tif);
}

TEST_F(ControllerCaptureTest, ColourCaptureInAnotherModeKeepsTheExposureTime) {
  CCameraController controller(FakeCmosModel());
  ASSERT_EQ(controller.Init(nullptr, 0, nullptr, nullptr), kResultDone);  // 97 us rows
  FakeCameraDevice& device = Device(controller);
  device.SetExposure(100);  // 9700 us
  // Init and the SetExposure above may have left entries, so both histories are emptied to leave
  // just what the capture itself does.
  device.exposure_history_.clear();
  device.grab_modes_.clear();

  const std::string base = Base("shot");
  ASSERT_EQ(controller.CaptureFile(base.c_str(), kAllFiles, 3), kResultDone);  // 8 x 4, 30 us
  EXPECT_EQ(device.grab_modes_, std::vector<int>{3});
  // 9700 us rounded up to whole 30 us rows while capturing, then put back.
  EXPECT_EQ(device.exposure_history_, (std::vector<std::uint32_t>{324, 100}));
  // The capture ran in mode 3, yet the device must be back in the mode it was started in.
  EXPECT_EQ(device.GetMode(), 0);
  EXPECT_EQ(ReadTiffInfo(base + ".tif").width, 8u);
  EXPECT_EQ(ReadTiffInfo(base + ".tif").bits, 8);
  EXPECT_EQ(JpegSize(base + ".jpg"), (std::array<int, 3>{8, 4, 3}));
  EXPECT_EQ(std::filesystem::file_size(base + ".bmp"), 8u * 4 * 3 + 54);
  // The RAW file holds one byte per pixel, 32 in all, where the BMP of the same frame holds three.
  EXPECT_EQ(std::filesystem::file_size(base + ".raw"), 8u * 4);
}

// The parameter is a pointer to a driver model, so each failure case runs once per model on the
// same fixture.
class CaptureFailureTest : public ControllerCaptureTest,
                           public ::testing::WithParamInterface<const DriverModel*> {};

TEST_P(CaptureFailureTest, NoFrameWritesNothingAndGivesTheGrabCode) {
  CCameraController controller(*GetParam());
  ASSERT_EQ(controller.Init(nullptr, 0, nullptr, nullptr), kResultDone);
  Device(controller).grab_result_ = kGrabShortRead;
  // The code of the failed grab has to come back unchanged, not turned into kResultWriteFailed, so
  // a caller can tell a missing frame from a file that could not be written.
  EXPECT_EQ(controller.CaptureFile(Base("shot").c_str(), kAllFiles, 0), kGrabShortRead);
  // The settings home is this same folder, so a QUORVEL entry beside no captures is accepted; any
  // other entry fails the check.
  EXPECT_TRUE(folder_.Entries().empty() ||
              folder_.Entries() == std::vector<std::string>{"QUORVEL"});
  EXPECT_FALSE(std::filesystem::exists(Base("shot.bmp")));
  EXPECT_FALSE(std::filesystem::exists(Base("shot.tif")));
}

TEST_P(CaptureFailureTest, EveryFileIsTriedAndOneFailureIsReported) {
  CCameraController controller(*GetParam());
  ASSERT_EQ(controller.Init(nullptr, 0, nullptr, nullptr), kResultDone);
  // A folder where the BMP should go: that file cannot be written.
  std::filesystem::create_directory(Base("shot.bmp"));
  // One failure among four files decides the result, but the other three must still be written, as
  // the checks below confirm.
  EXPECT_EQ(controller.CaptureFile(Base("shot").c_str(), kAllFiles, 0), kResultWriteFailed);
  EXPECT_TRUE(std::filesystem::is_directory(Base("shot.bmp")));
  EXPECT_TRUE(std::filesystem::exists(Base("shot.jpg")));
  EXPECT_TRUE(std::filesystem::exists(Base("shot.tif")));
  EXPECT_TRUE(std::filesystem::exists(Base("shot.raw")));

  // The parent folder does not exist, and the capture is expected to report that as a write
  // failure.
  EXPECT_EQ(controller.CaptureFile(folder_.File("missing/shot").c_str(), CAPTURE_FILE_JPG, 0),
            kResultWriteFailed);
}

// The parameters are addresses, so the model functions must return references to objects that
// outlive the tests. The lambda turns each one into a readable suffix for the test name.
INSTANTIATE_TEST_SUITE_P(BothModels, CaptureFailureTest,
                         ::testing::Values(&FakeCcdModel(), &FakeCmosModel()),
                         [](const auto& info) {
                           return std::string(IsCcdModel(*info.param) ? "XomII" : "Xav");
                         });

}  // namespace
