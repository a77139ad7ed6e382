// QwXav end to end: its exports, in process, against the simulated colour
// camera on a simulated bus and clock. Every mode with its known colour
// patches, the white balance, captures in another mode, hot pixels, the
// automatic exposure and the chip-version check.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "drivers/common/camera_controller.h"
#include "drivers/common/usb_transport.h"
#include "platform/registry.h"
#include "platform/report.h"
#include "platform/wintypes.h"
#include "sim/simulated_bus.h"
#include "sim/xav_model.h"
#include "tests/drivers/scratch_folder.h"
#include "tests/drivers/sim_clock.h"

extern "C" {
int QvXavCCameraInit(int (*callback)(unsigned char*), int mode, void* display, void* notify);
int QvXavCCameraUnInit();
int QvXavCCameraGrabFrame(unsigned char* raw);
int QvXavCCameraPlay();
int QvXavCCameraStop();
int QvXavCCameraDecode(unsigned char* raw, unsigned char* output, int width, int height,
                       int live_steps);
int QvXavCCameraGetImageSize(int* width, int* height);
int QvXavCCameraCaptureFile(const char* base_name, int flags, int mode);
int QvXavCCameraSetExposureTime(unsigned milliseconds);
int QvXavCCameraGetExposureTime(unsigned* milliseconds);
int QvXavCCameraSetAeState(int on);
int QvXavCCameraSetAeTarget(int target);
int QvXavCCameraSetAWBState(int on);
int QvXavCCameraGetAWBState(int* pending);
int QvXavCCameraGetGain(int* red, int* green, int* blue);
int QvXavCCameraCalcFlatFielding();
int QvXavCCameraGetCalcFlatFieldingState(int* requested, int* done);
int QvXavCCameraGetFlatFieldingState(int* on);
int QvXavCCameraSetLevelsValues(int low, int high);
int QvXavCCameraGetLevelsCounts(int* counts);
int QvXavCCameraGetFrameSpeed(BYTE* speed);
int QvXavCCameraSetFrameSpeed(int speed);
int QvXavCCameraGetRowTime(float* microseconds);
}

namespace {

using sim::XavModel;
using testing_support::Eventually;
using testing_support::ScratchFolder;
using testing_support::SimClock;

constexpr std::size_t kRawBytes = 2u * 2592u * 1944u + 512u;

struct Bgr {
  int blue, green, red;
};

class XavDriverTest : public ::testing::Test {
 protected:
  XavDriverTest() {
    // Parameter teams go to this test's own registry folder.
    ::setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
    auto model = std::make_unique<XavModel>();
    model_ = model.get();
    bus_.Install(sim::CameraModel::kXav, std::move(model));
  }
  ~XavDriverTest() override { QvXavCCameraUnInit(); }

  int Init(int mode) {
    const int result = QvXavCCameraInit(nullptr, mode, nullptr, nullptr);
    if (result == 1)
      QvXavCCameraGetImageSize(&width_, &height_);
    return result;
  }

  // Grabs until a frame arrives (the camera settles after a change first).
  int GrabSettled() {
    clock_.Advance(1600);
    int result = 0;
    for (int i = 0; i < 20 && result != 1; ++i)
      result = QvXavCCameraGrabFrame(raw_.data());
    return result;
  }

  // Grabs and decodes one frame into output_.
  void GrabAndDecode(int live_steps = 0) {
    ASSERT_EQ(GrabSettled(), 1);
    output_.assign(static_cast<std::size_t>(width_) * height_ * 3, 0);
    ASSERT_EQ(QvXavCCameraDecode(raw_.data(), output_.data(), 0, 0, live_steps), 1);
  }

  // The output pixel at camera position (x, y): the output is bottom-up.
  Bgr Pixel(int x, int y) const {
    const std::size_t at = (static_cast<std::size_t>(height_ - 1 - y) * width_ + x) * 3;
    return {output_[at], output_[at + 1], output_[at + 2]};
  }

  // The frame position of the centre of patch `index` in modes 0 to 3.
  std::pair<int, int> PatchCentre(int index) const {
    const int column = index % XavModel::kPatchColumns;
    const int row = index / XavModel::kPatchColumns;
    const int sx = (2 * column + 1) * XavModel::kSensorWidth / (2 * XavModel::kPatchColumns);
    const int sy = (2 * row + 1) * XavModel::kSensorHeight / (2 * XavModel::kPatchRows);
    return {sx * width_ / XavModel::kSensorWidth, sy * height_ / XavModel::kSensorHeight};
  }

  // Checks that the colour at (x, y) is the patch colour: strong channels
  // clearly above weak ones, equal channels close together.
  void ExpectPatchColour(int x, int y, const XavModel::Rgb& patch, int tolerance = 4) const {
    const Bgr p = Pixel(x, y);
    const int got[3] = {p.red, p.green, p.blue};
    SCOPED_TRACE(testing::Message()
                 << "at " << x << ", " << y << ": " << p.red << " " << p.green << " " << p.blue);
    for (int a = 0; a < 3; ++a) {
      for (int b = 0; b < 3; ++b) {
        if (patch[a] > patch[b]) {
          EXPECT_GT(got[a], got[b] + 40);
        } else if (patch[a] == patch[b]) {
          EXPECT_NEAR(got[a], got[b], tolerance);
        }
      }
    }
  }

  ScratchFolder config_;
  SimClock clock_;
  platform::ScopedClock scoped_clock_{clock_};
  sim::SimulatedBus bus_;
  drivers::ScopedTransport scoped_transport_{bus_};
  XavModel* model_ = nullptr;
  std::vector<std::uint8_t> raw_ = std::vector<std::uint8_t>(kRawBytes);
  std::vector<std::uint8_t> output_;
  int width_ = 0, height_ = 0;
};

TEST_F(XavDriverTest, EveryModeShowsTheColourPatches) {
  struct Case {
    int mode, width, height;
  };
  for (const Case& c :
       {Case{0, 2592, 1944}, Case{1, 1280, 960}, Case{2, 1024, 768}, Case{3, 640, 480}}) {
    SCOPED_TRACE(c.mode);
    ASSERT_EQ(Init(c.mode), 1);
    EXPECT_EQ(width_, c.width);
    EXPECT_EQ(height_, c.height);
    // Mode 0 is bright at the default exposure: bring it into range.
    ASSERT_EQ(QvXavCCameraSetExposureTime(4), 1);
    GrabAndDecode();
    EXPECT_EQ(model_->FrameWidth(), c.width);
    for (int patch = 0; patch < XavModel::kPatchColumns * XavModel::kPatchRows; ++patch) {
      const auto [x, y] = PatchCentre(patch);
      ExpectPatchColour(x, y, XavModel::PatchColour(patch));
    }
    // Brighter patches come out brighter: white above grey.
    const auto [wx, wy] = PatchCentre(0);
    const auto [gx, gy] = PatchCentre(4);
    EXPECT_GT(Pixel(wx, wy).green, Pixel(gx, gy).green + 30);
    EXPECT_EQ(QvXavCCameraUnInit(), 1);
  }
}

TEST_F(XavDriverTest, RegionOfInterestModeShowsTheSensorWindow) {
  // Mode 4: 640 x 480 at 360, 272 of the sensor, across the white and the
  // red patch (which meet at column 648).
  ASSERT_EQ(Init(4), 1);
  EXPECT_EQ(width_, 640);
  EXPECT_EQ(height_, 480);
  GrabAndDecode();
  ExpectPatchColour(100, 240, XavModel::PatchColour(0));
  ExpectPatchColour(500, 240, XavModel::PatchColour(1));
}

TEST_F(XavDriverTest, WhiteBalanceNeutralisesTheGreyPatches) {
  // A yellow-green light: the grey patches come out yellow-green. (The
  // balance only raises channels, so green, the strongest, stays.)
  model_->SetIlluminant(0.8, 1.0, 0.5);
  ASSERT_EQ(Init(3), 1);
  GrabAndDecode();
  const auto [gx, gy] = PatchCentre(4);
  const Bgr before = Pixel(gx, gy);
  EXPECT_GT(before.green, before.red + 10);
  EXPECT_GT(before.red, before.blue + 10);

  // The patches average to grey, so the one-shot balance finds the light.
  ASSERT_EQ(QvXavCCameraSetAWBState(1), 1);
  int pending = 0;
  EXPECT_EQ(QvXavCCameraGetAWBState(&pending), 1);
  EXPECT_EQ(pending, 1);
  GrabAndDecode();
  EXPECT_EQ(QvXavCCameraGetAWBState(&pending), 1);
  EXPECT_EQ(pending, 0);
  int red = 0, green = 0, blue = 0;
  ASSERT_EQ(QvXavCCameraGetGain(&red, &green, &blue), 1);
  // Green over the red and blue means: about 1.25 and 2.0 (a little less,
  // for the sensor's black level).
  EXPECT_NEAR(red, 78, 4);
  EXPECT_EQ(green, 64);
  EXPECT_NEAR(blue, 122, 6);

  GrabAndDecode();
  for (const int patch : {0, 4}) {
    const auto [x, y] = PatchCentre(patch);
    const Bgr after = Pixel(x, y);
    EXPECT_NEAR(after.red, after.green, 6) << patch;
    EXPECT_NEAR(after.blue, after.green, 6) << patch;
  }
  for (const int patch : {1, 2, 3, 5, 6, 7}) {
    const auto [x, y] = PatchCentre(patch);
    ExpectPatchColour(x, y, XavModel::PatchColour(patch), 8);
  }
}

TEST_F(XavDriverTest, CaptureInAnotherModeWritesEveryFileTypeAndComesBack) {
  ASSERT_EQ(Init(3), 1);
  ASSERT_EQ(QvXavCCameraSetExposureTime(10), 1);
  // An evenly lit reference would make a flat field; this scene is not even,
  // which makes the correction visible.
  ASSERT_EQ(QvXavCCameraCalcFlatFielding(), 1);
  GrabAndDecode();
  int requested = 0, done = 0, on = 0;
  EXPECT_EQ(QvXavCCameraGetCalcFlatFieldingState(&requested, &done), 1);
  EXPECT_EQ(requested, 0);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(QvXavCCameraGetFlatFieldingState(&on), 1);
  EXPECT_EQ(on, 1);
  GrabAndDecode();
  const std::vector<std::uint8_t> corrected = output_;
  unsigned ms_before = 0;
  QvXavCCameraGetExposureTime(&ms_before);

  const std::filesystem::path folder = config_.path() / "captures";
  std::filesystem::create_directories(folder);
  const std::string base = (folder / "shot").string();
  ASSERT_EQ(QvXavCCameraCaptureFile(base.c_str(), 1 | 2 | 4 | 8, 1), 1);
  // The files have the capture mode's size.
  EXPECT_EQ(std::filesystem::file_size(base + ".raw"), 1280u * 960u);
  EXPECT_EQ(std::filesystem::file_size(base + ".bmp"), 1280u * 960u * 3 + 54);
  EXPECT_GT(std::filesystem::file_size(base + ".jpg"), 1000u);
  EXPECT_GT(std::filesystem::file_size(base + ".tif"), 1280u * 960u * 3);
  {
    std::ifstream bmp(base + ".bmp", std::ios::binary);
    std::vector<char> header(54);
    bmp.read(header.data(), 54);
    std::int32_t w = 0, h = 0;
    std::memcpy(&w, header.data() + 18, 4);
    std::memcpy(&h, header.data() + 22, 4);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 960);
    // The red patch's centre (camera row 243, column 480) is red: bottom-up rows.
    const std::streamoff at = 54 + (static_cast<std::streamoff>(960 - 1 - 243) * 1280 + 480) * 3;
    bmp.seekg(at);
    unsigned char px[3] = {};
    bmp.read(reinterpret_cast<char*>(px), 3);
    EXPECT_GT(px[2], px[1] + 40);
    EXPECT_GT(px[2], px[0] + 40);
  }
  // The raw file holds the camera's samples of that mode.
  {
    std::ifstream raw(base + ".raw", std::ios::binary);
    std::vector<char> samples(1280 * 2);
    raw.read(samples.data(), static_cast<std::streamsize>(samples.size()));
    EXPECT_EQ(static_cast<std::uint8_t>(samples[1280 + 7]), model_->SampleAt(7, 1));
  }

  // Back in the live mode with the same exposure time; the flat field made
  // for it was neither replaced by the captured scene nor lost.
  int w = 0, h = 0;
  QvXavCCameraGetImageSize(&w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  EXPECT_EQ(model_->FrameWidth(), 640);
  unsigned ms_after = 0;
  QvXavCCameraGetExposureTime(&ms_after);
  EXPECT_EQ(ms_after, ms_before);
  EXPECT_EQ(QvXavCCameraGetCalcFlatFieldingState(&requested, &done), 1);
  EXPECT_EQ(requested, 0);
  EXPECT_EQ(done, 1);
  GrabAndDecode();
  EXPECT_EQ(output_, corrected);
}

TEST_F(XavDriverTest, HotPixelsAreFoundAtStartAndCorrected) {
  model_->AddHotPixel(101, 51);
  ASSERT_EQ(Init(3), 1);
  ASSERT_EQ(GrabSettled(), 1);
  const std::size_t at = 512 + 51 * 640 + 101;
  EXPECT_EQ(raw_[at], 255);
  output_.assign(640 * 480 * 3, 0);
  ASSERT_EQ(QvXavCCameraDecode(raw_.data(), output_.data(), 0, 0, 0), 1);
  // The sample takes its same-colour neighbour's value, in the caller's buffer.
  EXPECT_EQ(raw_[at], raw_[at - 2]);
  EXPECT_EQ(raw_[at], model_->SampleAt(99, 51));
  // Later frames are corrected from the same list.
  ASSERT_EQ(GrabSettled(), 1);
  ASSERT_EQ(QvXavCCameraDecode(raw_.data(), output_.data(), 0, 0, 0), 1);
  EXPECT_EQ(raw_[at], model_->SampleAt(99, 51));
}

// A frame with more hot pixels than the list holds: the list keeps its first
// entries, and the detection is not repeated on every following frame.
TEST_F(XavDriverTest, HotPixelOverflowIsDetectedOnce) {
  model_->SetHotColumns(8);
  int overflow_reports = 0;
  const platform::ReportHook previous =
      platform::SetReportHook([&](std::string_view text, platform::ReportKind) {
        overflow_reports += text == "Too much dead pixel!\n";
      });
  ASSERT_EQ(Init(3), 1);
  for (int frame = 0; frame < 3; ++frame)
    GrabAndDecode();
  platform::SetReportHook(previous);
  EXPECT_EQ(overflow_reports, 1);
  // The listed ones (the first rows') are corrected on every frame.
  EXPECT_EQ(raw_[512 + 8], raw_[512 + 6]);
  EXPECT_EQ(raw_[512 + 479 * 640 + 8], 255);
}

TEST_F(XavDriverTest, LevelsCountEveryPixelAndStretch) {
  ASSERT_EQ(Init(3), 1);
  GrabAndDecode();
  std::vector<int> counts(256);
  ASSERT_EQ(QvXavCCameraGetLevelsCounts(counts.data()), 1);
  long total = 0;
  for (const int c : counts)
    total += c;
  EXPECT_EQ(total, 640 * 480);
  const auto [gx, gy] = PatchCentre(4);
  const int grey = Pixel(gx, gy).green;
  ASSERT_EQ(QvXavCCameraSetLevelsValues(grey - 10, grey + 10), 1);
  GrabAndDecode();
  EXPECT_NEAR(Pixel(gx, gy).green, 128, 20);
  const auto [wx, wy] = PatchCentre(0);
  EXPECT_EQ(Pixel(wx, wy).green, 255);
}

TEST_F(XavDriverTest, AutoExposureConvergesWithinAFewFrames) {
  struct Case {
    const char* name;
    unsigned start_ms;
    int max_frames;
  };
  for (const Case& c : {Case{"too dark", 0, 5}, Case{"too bright", 300, 12}}) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Init(3), 1);
    ASSERT_EQ(QvXavCCameraSetExposureTime(c.start_ms), 1);
    ASSERT_EQ(QvXavCCameraSetAeTarget(100), 1);
    ASSERT_EQ(QvXavCCameraSetAeState(1), 1);
    drivers::CAutoExposure& ae = drivers::CCameraController::GetInstance()->AutoExposure();
    int frames = 0;
    do {
      GrabAndDecode(1);
      ++frames;
    } while (ae.State() != drivers::CAutoExposure::kWithinBand && frames < 30);
    EXPECT_LE(frames, c.max_frames);
    EXPECT_NEAR(ae.Mean(), 100, 25);
    // Without live steps the exposure stays where it is.
    const std::uint32_t rows = model_->Current().exposure_rows;
    ASSERT_EQ(QvXavCCameraSetExposureTime(c.start_ms), 1);
    GrabAndDecode(0);
    EXPECT_NE(model_->Current().exposure_rows, rows);
    EXPECT_EQ(QvXavCCameraUnInit(), 1);
  }
}

// In free-running mode the processing thread steps the exposure while the
// grab thread reads, each frame through the user's callback.
TEST_F(XavDriverTest, FreeRunningAutoExposureSettlesTheCamera) {
  static std::atomic<int> frames{0};
  frames = 0;
  ASSERT_EQ(QvXavCCameraInit(
                [](unsigned char*) {
                  ++frames;
                  return 1;
                },
                3, nullptr, nullptr),
            1);
  ASSERT_EQ(QvXavCCameraSetExposureTime(0), 1);
  ASSERT_EQ(QvXavCCameraSetAeState(1), 1);
  drivers::CAutoExposure& ae = drivers::CCameraController::GetInstance()->AutoExposure();
  ASSERT_EQ(QvXavCCameraPlay(), 1);
  // The brightness is taken when the band is reached: the frame Stop cuts
  // short may still be measured on its way out.
  int settled_mean = -1;
  EXPECT_TRUE(Eventually([&] {
    if (frames.load() <= 3 || ae.State() != drivers::CAutoExposure::kWithinBand)
      return false;
    settled_mean = ae.Mean();
    return true;
  }));
  EXPECT_EQ(QvXavCCameraStop(), 1);
  EXPECT_NEAR(settled_mean, 100, 25);
  unsigned ms = 0;
  QvXavCCameraGetExposureTime(&ms);
  EXPECT_GT(ms, 0u);
}

TEST_F(XavDriverTest, InitNeedsAKnownChipVersion) {
  struct Case {
    XavModel::ChipAnswer answer;
    int result;
    BYTE speed;
    float row_us;
  };
  for (const Case& c : {Case{XavModel::ChipAnswer::k2403, 1, 1, 1540.0f / 18},
                        Case{XavModel::ChipAnswer::k2803, 1, 0, 1540.0f / 24},
                        Case{XavModel::ChipAnswer::kUnknown, -1, 0, 0},
                        Case{XavModel::ChipAnswer::kNone, -1, 0, 0}}) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    // The speed a camera of the other chip left in the team means another speed.
    platform::RegistryStore::CurrentUser().DeleteKey("Software\\QUORVEL\\CMOSXav");
    model_->SetChipAnswer(c.answer);
    EXPECT_EQ(Init(3), c.result);
    BYTE speed = 9;
    float row_us = 0;
    if (c.result == 1) {
      EXPECT_EQ(QvXavCCameraGetFrameSpeed(&speed), 1);
      EXPECT_EQ(speed, c.speed);
      EXPECT_EQ(QvXavCCameraGetRowTime(&row_us), 1);
      EXPECT_FLOAT_EQ(row_us, c.row_us);
      EXPECT_EQ(GrabSettled(), 1);
    } else {
      // Nothing is left running: every export answers "not initialised".
      EXPECT_EQ(QvXavCCameraGetRowTime(&row_us), -1);
      EXPECT_EQ(QvXavCCameraGrabFrame(raw_.data()), -1);
    }
    QvXavCCameraUnInit();
  }
}

TEST_F(XavDriverTest, SpeedOnTheOlderChipKeepsTheExposureTime) {
  model_->SetChipAnswer(XavModel::ChipAnswer::k2803);
  ASSERT_EQ(Init(3), 1);
  ASSERT_EQ(QvXavCCameraSetExposureTime(20), 1);
  // The API's 1 is the chip's speed 2: rows halve, the time stays.
  ASSERT_EQ(QvXavCCameraSetFrameSpeed(1), 1);
  BYTE speed = 0;
  QvXavCCameraGetFrameSpeed(&speed);
  EXPECT_EQ(speed, 1);
  EXPECT_EQ(model_->Current().speed, 2);
  unsigned ms = 0;
  QvXavCCameraGetExposureTime(&ms);
  EXPECT_EQ(ms, 20u);
}

}  // namespace
