// QwXav driven through its exports in-process against the simulated bus, with
// the fixed-frame camera serving 640 x 480 frames (mode 3).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "drivers/color_cmos/qwxav.h"
#include "drivers/common/camera_controller.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "sim/fixed_frame_model.h"
#include "sim/simulated_bus.h"

namespace {

using sim::CameraModel;
using sim::ReadFault;
using sim::SimulatedBus;

constexpr int kMode = 3;
constexpr int kWidth = 640, kHeight = 480;
constexpr std::size_t kFrameBytes = 512 + kWidth * kHeight;
constexpr std::size_t kRawBufferBytes = 512 + 2 * kWidth * kHeight;

SimulatedBus& Bus() {
  return SimulatedBus::Instance();
}

void InstallCamera(std::uint64_t frame_period_ms) {
  Bus().Install(CameraModel::kXav,
                std::make_unique<sim::FixedFrameModel>(sim::kQuorvelVendorId, sim::kXavProductId,
                                                       kFrameBytes, frame_period_ms));
}

int Init() {
  testing::internal::CaptureStdout();
  const int result = QvXavCCameraInit(nullptr, kMode, nullptr, nullptr);
  testing::internal::GetCapturedStdout();
  return result;
}

class XavDriverTest : public ::testing::Test {
 protected:
  // Every test starts without stored parameter teams.
  void SetUp() override {
    platform::RegistryStore::CurrentUser().DeleteKey("Software\\QUORVEL\\CMOSXav");
    InstallCamera(40);
  }
  void TearDown() override {
    QvXavCCameraUnInit();
    Bus().Select(CameraModel::kNone);
  }
};

// On a clock that moves only when the driver sleeps or waits, so that settle
// times and time-outs pass without real waiting.
class XavSimulatedTimeTest : public XavDriverTest {
 protected:
  platform::ManualClock clock_{100000, true};
  platform::ScopedClock scoped_clock_{clock_};
};

TEST_F(XavDriverTest, InitFailsCleanlyWithoutAUsableCamera) {
  struct Case {
    const char* name;
    std::function<void()> knob;
  };
  const Case cases[] = {
      {"no camera", [] { Bus().SetAbsent(true); }},
      {"camera held elsewhere", [] { Bus().SetOpenFails(true); }},
      {"interface cannot be claimed", [] { Bus().SetUnclaimable(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallCamera(40);
    c.knob();
    EXPECT_EQ(Init(), -1);
    EXPECT_EQ(QvXavCCameraPlay(), -1);
    EXPECT_EQ(QvXavCCameraUnInit(), -1);
  }
}

TEST_F(XavSimulatedTimeTest, InitStartsTheCameraWithItsSettings) {
  ASSERT_EQ(Init(), 1);
  struct Expected {
    std::uint8_t type, request;
    std::uint16_t value, index, length;
  };
  const Expected expected[] = {
      {0x40, 180, 200, 0, 10},  // start read-out in 640 x 480
      {0x40, 179, 0, 0, 10},   {0x40, 183, 25, 6, 0}, {0xC0, 182, 0, 17, 10},  // chip version
      {0x40, 181, 161, 0, 10},                                                 // frame speed 1
      {0x40, 183, 40, 53, 10},  // analog gain code 40
      {0x40, 183, 52, 9, 10},   // exposure 52 rows
  };
  const auto log = Bus().RequestLog();
  ASSERT_EQ(log.size(), std::size(expected));
  for (std::size_t i = 0; i < log.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(log[i].setup.request_type, expected[i].type);
    EXPECT_EQ(log[i].setup.request, expected[i].request);
    EXPECT_EQ(log[i].setup.value, expected[i].value);
    EXPECT_EQ(log[i].setup.index, expected[i].index);
    EXPECT_EQ(log[i].length, expected[i].length);
  }
  int width = 0, height = 0;
  EXPECT_EQ(QvXavCCameraGetImageSize(&width, &height), 1);
  EXPECT_EQ(width, kWidth);
  EXPECT_EQ(height, kHeight);
}

TEST_F(XavSimulatedTimeTest, GrabResultsFollowTheCamerasFaults) {
  ASSERT_EQ(Init(), 1);
  std::vector<unsigned char> raw(kRawBufferBytes);
  // A frame that began before the camera settled from Init is dropped.
  EXPECT_EQ(QvXavCCameraGrabFrame(raw.data()), 0);
  clock_.Advance(1000);

  struct Case {
    const char* name;
    std::function<void()> knob;
    int expected;
  };
  const Case cases[] = {
      {"clean frame", [] {}, 1},
      {"no bytes", [] { Bus().InjectReadFault(ReadFault::kZeroRead); }, -3},
      // Part of a frame is never taken: the rest of the buffer is stale.
      {"half a frame", [] { Bus().InjectReadFault(ReadFault::kShortRead); }, -3},
      {"no start marker", [] { Bus().InjectReadFault(ReadFault::kBadFirstMarker); }, 8},
      {"marker in a later block", [] { Bus().InjectReadFault(ReadFault::kMarkerInLaterBlock); }, 9},
      {"silent camera", [] { Bus().InjectReadFault(ReadFault::kStall); }, -3},
      {"setting just sent", [] { QvXavCCameraSetAnalogGain(30); }, 0},
      {"settled again", [this] { clock_.Advance(1000); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.knob();
    EXPECT_EQ(QvXavCCameraGrabFrame(raw.data()), c.expected);
  }
  EXPECT_EQ(raw[0], 0x88);
  EXPECT_EQ(raw[512], sim::FixedFrameModel::SampleAt(0));

  // The colours of a decoded frame are checked against the colour camera's
  // scene in xav_driver_test.
  std::vector<unsigned char> output(kWidth * kHeight * 3, 0);
  EXPECT_EQ(QvXavCCameraDecode(raw.data(), output.data(), 0, 0, 0), 1);
}

TEST_F(XavSimulatedTimeTest, SettingsKeepTheirInterfaceRules) {
  ASSERT_EQ(Init(), 1);
  // Mode 3 rows last 1540 / 18 us: 10 ms are 117 rows, which read back as 10 ms.
  unsigned ms = 0;
  EXPECT_EQ(QvXavCCameraSetExposureTime(10), 1);
  EXPECT_EQ(QvXavCCameraGetExposureTime(&ms), 1);
  EXPECT_EQ(ms, 10u);
  // 0 ms is 0 rows, which the camera raises to its one-row minimum.
  EXPECT_EQ(QvXavCCameraSetExposureTime(0), 1);
  EXPECT_EQ(QvXavCCameraGetExposureTime(&ms), 1);
  EXPECT_EQ(ms, 0u);

  const std::pair<int, BYTE> targets[] = {{300, 44}, {20, 40}, {250, 200}, {100, 100}};
  for (const auto& [target, stored] : targets) {
    BYTE value = 0;
    EXPECT_EQ(QvXavCCameraSetAeTarget(target), 1);
    EXPECT_EQ(QvXavCCameraGetAeTarget(&value), 1);
    EXPECT_EQ(value, stored) << target;
  }

  WORD gain = 0;
  EXPECT_EQ(QvXavCCameraSetAnalogGain(0), 1);
  EXPECT_EQ(QvXavCCameraGetAnalogGain(&gain), 1);
  EXPECT_EQ(gain, 1);

  int on = 77;
  EXPECT_EQ(QvXavCCameraGetMirror(2, &on), 1);
  EXPECT_EQ(on, 77);

  int low = 0, high = 0;
  EXPECT_EQ(QvXavCCameraSetLevelsValues(300, 100), -4);
  EXPECT_EQ(QvXavCCameraGetLevelsValues(&low, &high), 1);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 255);
  EXPECT_EQ(QvXavCCameraSetLevelsValues(100, 300), 1);
  EXPECT_EQ(QvXavCCameraGetLevelsValues(&low, &high), 1);
  EXPECT_EQ(low, 100);
  EXPECT_EQ(high, 255);
}

TEST_F(XavSimulatedTimeTest, CaptureFileWritesOnlyWhatItGrabbed) {
  ASSERT_EQ(Init(), 1);
  const std::filesystem::path folder = std::filesystem::path(platform::DataFolder()) / "capture";
  std::filesystem::create_directories(folder);
  const std::string base = (folder / "shot").string();

  // A silent camera: no frame, no file, and the grab's code comes back.
  Bus().InjectReadFault(ReadFault::kStall, -1);
  EXPECT_EQ(QvXavCCameraCaptureFile(base.c_str(), 4 | 2, kMode), -3);
  EXPECT_FALSE(std::filesystem::exists(base + ".raw"));
  EXPECT_FALSE(std::filesystem::exists(base + ".bmp"));
  Bus().ClearReadFaults();

  EXPECT_EQ(QvXavCCameraCaptureFile(base.c_str(), 4 | 2, kMode), 1);
  EXPECT_EQ(std::filesystem::file_size(base + ".raw"), std::size_t{kWidth} * kHeight);
  EXPECT_EQ(std::filesystem::file_size(base + ".bmp"), std::size_t{kWidth} * kHeight * 3 + 54);

  const std::string nowhere = (folder / "missing" / "shot").string();
  EXPECT_EQ(QvXavCCameraCaptureFile(nowhere.c_str(), 2, kMode), -5);
}

// Counts the frame messages free-running mode posts to its notify window.
class FrameCounter final : public platform::MessageSink {
 public:
  void Post(HWND, platform::Message message) override {
    std::lock_guard lock(mutex_);
    if (message.msg == drivers::WM_CAMERA_VIDEO)
      ++frames_;
    changed_.notify_all();
  }
  LRESULT Send(HWND, platform::Message) override { return 0; }
  bool WaitForFrames(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return frames_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int frames_ = 0;
};

TEST_F(XavDriverTest, FreeRunningModeStartsAndStopsOnce) {
  InstallCamera(5);
  auto counter = std::make_shared<FrameCounter>();
  HWND notify = platform::RegisterWindow(counter);
  testing::internal::CaptureStdout();
  // The notify window doubles as the display window here.
  ASSERT_EQ(QvXavCCameraInit(nullptr, kMode, notify, notify), 1);
  testing::internal::GetCapturedStdout();

  // Paused from stopped changes nothing, and Stop then has nothing to end.
  EXPECT_EQ(QvXavCCameraPause(), 0);
  EXPECT_EQ(QvXavCCameraStop(), 0);
  std::vector<unsigned char> frame(kWidth * kHeight * 3);
  EXPECT_EQ(QvXavCCameraGetImageDataRGB24(frame.data()), 0);

  std::atomic<int> drawn{0};
  drivers::CCameraController::GetInstance()->SetDisplayCallback(
      [&](HWND window, std::span<const std::uint8_t> frame, int width, int height) {
        EXPECT_EQ(window, notify);
        EXPECT_EQ(frame.size(), std::size_t{kWidth} * kHeight * 3);
        EXPECT_EQ(width, kWidth);
        EXPECT_EQ(height, kHeight);
        ++drawn;
      });

  EXPECT_EQ(QvXavCCameraPlay(), 1);
  EXPECT_EQ(QvXavCCameraPlay(), 0);
  EXPECT_TRUE(counter->WaitForFrames(3));
  EXPECT_GT(drawn.load(), 0);
  EXPECT_EQ(QvXavCCameraGetImageDataRGB24(frame.data()), 1);
  EXPECT_EQ(QvXavCCameraPause(), 1);
  EXPECT_EQ(QvXavCCameraPlay(), 1);
  EXPECT_EQ(QvXavCCameraStop(), 1);
  EXPECT_EQ(QvXavCCameraStop(), 0);
  platform::UnregisterWindow(notify);
}

TEST_F(XavDriverTest, StopAndUnInitEndAReadThatWaitsOnTheCamera) {
  // A frame that takes hours: the grab thread sits in its read.
  InstallCamera(10 * 3600 * 1000);
  ASSERT_EQ(Init(), 1);
  ASSERT_EQ(QvXavCCameraPlay(), 1);
  ASSERT_TRUE(Bus().WaitForPendingReads(1, 30000));
  EXPECT_EQ(QvXavCCameraStop(), 1);

  ASSERT_EQ(QvXavCCameraPlay(), 1);
  ASSERT_TRUE(Bus().WaitForPendingReads(1, 30000));
  // UnInit ends free-running mode itself before it frees anything.
  EXPECT_EQ(QvXavCCameraUnInit(), 1);
  EXPECT_EQ(QvXavCCameraPlay(), -1);
}

TEST_F(XavDriverTest, InitAgainWhilePlayingSavesAndReopens) {
  InstallCamera(5);
  ASSERT_EQ(Init(), 1);
  ASSERT_EQ(QvXavCCameraPlay(), 1);
  ASSERT_TRUE(Bus().WaitForBulkReads(2, 30000));
  EXPECT_EQ(Init(), 1);
  // Free-running mode ended, and the live settings went into team 0.
  EXPECT_EQ(QvXavCCameraStop(), 0);
  EXPECT_TRUE(
      platform::RegistryStore::CurrentUser().KeyExists("Software\\QUORVEL\\CMOSXav\\setupa"));
}

TEST_F(XavDriverTest, UnplugWhilePlaying) {
  InstallCamera(5);
  ASSERT_EQ(Init(), 1);
  ASSERT_EQ(QvXavCCameraPlay(), 1);
  ASSERT_TRUE(Bus().WaitForBulkReads(2, 30000));
  Bus().Unplug();
  EXPECT_EQ(QvXavCCameraStop(), 1);
  std::vector<unsigned char> raw(kRawBufferBytes);
  EXPECT_EQ(QvXavCCameraGrabFrame(raw.data()), -3);
  EXPECT_EQ(QvXavCCameraUnInit(), 1);
}

}  // namespace
