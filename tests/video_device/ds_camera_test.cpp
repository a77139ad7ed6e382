// The camera behind QvDirectX on the simulated webcams: opening by index,
// fetching only newer frames, a device that never delivers, a corrupt frame,
// a camera pulled out while it streams, and switching its resolution.
#include "video_device/ds_camera.h"

#include <gtest/gtest.h>
#include <linux/videodev2.h>

#include <future>
#include <vector>

#include "report_recorder.h"
#include "sim/simulated_bus.h"
#include "sim/simulated_v4l2.h"
#include "tests/drivers/sim_clock.h"

namespace {

using video_device::DsCamera;
using video_device::FrameSize;

const std::string kRenderText =
    "Can't build the preview-graph!Maybe another application is using the capture device.";

class DsCameraTest : public ::testing::Test {
 protected:
  void TearDown() override {
    camera_.UnInit();
    EXPECT_EQ(v4l2_.OpenDescriptors(), 0);
    EXPECT_EQ(v4l2_.Mappings(), 0);
  }

  // Fetches a frame into frame_ and returns its number (0 when none came).
  // A fetch waits a second of the clock; under a sanitizer converting a frame
  // can take longer, so a frame that is on its way gets a few more.
  std::uint32_t Grab(int tries = 30) {
    int width = 0, height = 0;
    if (camera_.GetImageSize(&width, &height) != 1)
      return 0;
    frame_.assign(static_cast<std::size_t>(width) * height * 3, 0);
    int result = 0;
    for (int i = 0; i < tries && result != 1; ++i)
      result = camera_.GrabFrame(frame_.data());
    if (result != 1)
      return 0;
    return sim::FrameNumberOf(frame_.data(), {width, height}, static_cast<std::size_t>(width) * 3);
  }

  sim::SimulatedV4l2 v4l2_{sim::DefaultV4l2Cameras()};
  video_device::ScopedV4l2Io scoped_io_{v4l2_};
  ReportRecorder reports_;
  DsCamera camera_;
  std::vector<std::uint8_t> frame_;
};

TEST_F(DsCameraTest, OpensByIndexAndFetchesOnlyNewerFrames) {
  ASSERT_EQ(camera_.Init(1, nullptr), 1);  // the second camera: MJPEG only
  EXPECT_EQ(camera_.Init(0, nullptr), 0);  // already open
  int width = 0, height = 0;
  ASSERT_EQ(camera_.GetImageSize(&width, &height), 1);
  EXPECT_EQ(width, 1280);
  EXPECT_EQ(height, 720);
  EXPECT_EQ(camera_.GrabFrame(frame_.data()), 0);  // not streaming yet
  ASSERT_EQ(camera_.Play(), 1);
  EXPECT_TRUE(v4l2_.Streaming(2));

  v4l2_.DeliverFrames(1);
  EXPECT_EQ(Grab(), 1u);
  {
    // Nothing newer: the wait of a second runs out (on a clock that jumps).
    testing_support::SimClock clock;
    platform::ScopedClock scoped(clock);
    EXPECT_EQ(Grab(1), 0u);
  }
  v4l2_.DeliverFrames(1);
  EXPECT_EQ(Grab(), 2u);
  EXPECT_EQ(camera_.GrabFrame(nullptr), 0);
  EXPECT_EQ(camera_.Stop(), 1);
  EXPECT_FALSE(v4l2_.Streaming(2));
  EXPECT_TRUE(reports_.Texts().empty());
}

TEST_F(DsCameraTest, DropsACorruptFrameBetweenGoodOnes) {
  ASSERT_EQ(camera_.Init(1, nullptr), 1);
  ASSERT_EQ(camera_.Play(), 1);
  v4l2_.DeliverFrames(1);
  EXPECT_EQ(Grab(), 1u);
  v4l2_.CorruptNextFrame();
  v4l2_.DeliverFrames(2);
  EXPECT_EQ(Grab(), 3u);
}

TEST_F(DsCameraTest, StopAndUnInitReturnWhileAFetchWaitsForADeviceThatNeverDelivers) {
  v4l2_.SetNeverDelivers(true);
  ASSERT_EQ(camera_.Init(0, nullptr), 1);
  ASSERT_EQ(camera_.Play(), 1);
  std::vector<std::uint8_t> buffer(640 * 480 * 3);
  auto fetch = std::async(std::launch::async, [&] { return camera_.GrabFrame(buffer.data()); });
  EXPECT_EQ(camera_.Stop(), 1);
  EXPECT_EQ(camera_.UnInit(), 1);
  EXPECT_EQ(fetch.get(), 0);
}

TEST_F(DsCameraTest, ACameraPulledOutAnswersZeroWithoutTouchingItAgain) {
  sim::SimulatedBus& bus = sim::SimulatedBus::Instance();
  bus.Select(sim::CameraModel::kV4l2);
  ASSERT_EQ(bus.ListDevices().size(), 1u);

  ASSERT_EQ(camera_.Init(0, nullptr), 1);
  ASSERT_EQ(camera_.Play(), 1);
  v4l2_.DeliverFrames(1);
  EXPECT_EQ(Grab(), 1u);
  v4l2_.Unplug(0);
  EXPECT_TRUE(bus.ListDevices().empty());  // its USB entry went with it
  ASSERT_TRUE(testing_support::Eventually([&] { return !camera_.Ready(); }));
  const int calls_seen = v4l2_.CallsOnDeadDescriptors();

  std::vector<std::uint8_t> buffer(640 * 480 * 3);
  int width = 0, height = 0;
  EXPECT_EQ(camera_.GrabFrame(buffer.data()), 0);
  EXPECT_EQ(camera_.Play(), 0);
  EXPECT_EQ(camera_.GetImageSize(&width, &height), 0);
  EXPECT_TRUE(camera_.AvailableSizes().empty());
  EXPECT_TRUE(camera_.Controls().empty());
  EXPECT_FALSE(camera_.ChangeResolution({320, 240}));
  EXPECT_EQ(camera_.Stop(), 0);
  EXPECT_EQ(v4l2_.CallsOnDeadDescriptors(), calls_seen);
  EXPECT_EQ(camera_.UnInit(), 1);
  bus.Select(sim::CameraModel::kNone);
}

TEST_F(DsCameraTest, RefusesIndexesWithoutADevice) {
  EXPECT_EQ(camera_.Init(DsCamera::kNoSelection, nullptr), 0);
  EXPECT_TRUE(reports_.Texts().empty());   // nothing chosen, nothing to say
  EXPECT_EQ(camera_.Init(2, nullptr), 0);  // two cameras: indexes 0 and 1
  EXPECT_EQ(reports_.Texts(), std::vector<std::string>{kRenderText});
  reports_.Clear();
  // The listing opens the three nodes first; then the camera's own open fails.
  v4l2_.FailOpen(EBUSY, 1, 3);
  EXPECT_EQ(camera_.Init(0, nullptr), 0);
  EXPECT_EQ(reports_.Texts(), std::vector<std::string>{kRenderText});
  // A failed Init holds nothing; the next one opens.
  EXPECT_EQ(v4l2_.OpenDescriptors(), 0);
  EXPECT_EQ(camera_.Init(0, nullptr), 1);
}

TEST_F(DsCameraTest, SwitchesResolutionAndRestoresARefusedOne) {
  ASSERT_EQ(camera_.Init(0, nullptr), 1);
  ASSERT_EQ(camera_.Play(), 1);
  EXPECT_EQ(camera_.AvailableSizes(),
            (std::vector<FrameSize>{{1920, 1080}, {1280, 720}, {640, 480}, {320, 240}}));
  EXPECT_EQ(camera_.CurrentSize(), (FrameSize{640, 480}));

  // Only Motion-JPEG offers full HD; 1280 x 720 comes as YUYV, preferred.
  ASSERT_TRUE(camera_.ChangeResolution({1920, 1080}));
  EXPECT_EQ(v4l2_.CurrentPixelFormat(0), V4L2_PIX_FMT_MJPEG);
  EXPECT_EQ(camera_.CurrentSize(), (FrameSize{1920, 1080}));
  EXPECT_TRUE(v4l2_.Streaming(0));
  v4l2_.DeliverFrames(1);
  EXPECT_EQ(Grab(), 1u);
  ASSERT_TRUE(camera_.ChangeResolution({1280, 720}));
  EXPECT_EQ(v4l2_.CurrentPixelFormat(0), V4L2_PIX_FMT_YUYV);

  v4l2_.FailIoctl(VIDIOC_S_FMT, EBUSY);
  EXPECT_FALSE(camera_.ChangeResolution({320, 240}));
  EXPECT_EQ(
      reports_.Texts(),
      std::vector<std::string>{"The camera can't capture at 320 x 240; it goes on at 1280 x 720."});
  EXPECT_EQ(camera_.CurrentSize(), (FrameSize{1280, 720}));
  EXPECT_EQ(v4l2_.CurrentSize(0), (sim::V4l2Size{1280, 720}));
  EXPECT_TRUE(v4l2_.Streaming(0));
  v4l2_.DeliverFrames(1);
  EXPECT_EQ(Grab(), 2u);
}

TEST_F(DsCameraTest, ListsAndSetsControls) {
  ASSERT_EQ(camera_.Init(0, nullptr), 1);
  const auto controls = camera_.Controls();
  ASSERT_EQ(controls.size(), 4u);
  using Kind = video_device::CameraControl::Kind;
  EXPECT_EQ(controls[0].name, "Brightness");
  EXPECT_EQ(controls[0].kind, Kind::kInteger);
  EXPECT_EQ(controls[0].value, 128);
  EXPECT_EQ(controls[2].kind, Kind::kBoolean);
  EXPECT_EQ(controls[3].kind, Kind::kMenu);
  ASSERT_EQ(controls[3].menu.size(), 3u);
  EXPECT_EQ(controls[3].menu[2].second, "60 Hz");
  EXPECT_EQ(camera_.SetControl(V4L2_CID_BRIGHTNESS, 200), 0);
  EXPECT_EQ(v4l2_.ControlValue(0, V4L2_CID_BRIGHTNESS), 200);
  EXPECT_EQ(camera_.SetControl(V4L2_CID_BRIGHTNESS, 999), ERANGE);
  EXPECT_EQ(v4l2_.ControlValue(0, V4L2_CID_BRIGHTNESS), 200);
}

}  // namespace
