// The preview's threads against the simulated cameras through the camera
// library, as the program runs them: the colour camera (type 30) and the
// monochrome one (type 36) on the test clock, and a colour camera of the
// test's own that sends uniform frames. The camera alone moves the clock
// (it waits for its frames in short steps), so frame times are exact.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "camera_api/qvvcamera.h"
#include "camera_ui/core/camera_calls.h"
#include "camera_ui/core/camera_messages.h"
#include "camera_ui/core/preview_pipeline.h"
#include "platform/message_queue.h"
#include "sim/simulated_bus.h"
#include "sim/xav_model.h"
#include "sim/xomii_model.h"
#include "tests/camera_ui/test_clock.h"

namespace camera_ui {
namespace {

using test::TestClock;
using test::WaitFor;

// The simulated bus waits in steps of at most this; the preview polls in
// longer ones, which leave the clock alone.
constexpr std::uint64_t kCameraStepMs = 5;

// The colour camera with every sample (and the header after its marker) one
// value: a uniform scene whose raw mean is that value.
class UniformXav final : public sim::DeviceModel {
 public:
  explicit UniformXav(std::uint8_t value) : value_(value) {}
  std::uint16_t VendorId() const override { return model_.VendorId(); }
  std::uint16_t ProductId() const override { return model_.ProductId(); }
  sim::ControlReply HandleControl(const drivers::ControlSetup& setup,
                                  std::span<std::uint8_t> data) override {
    return model_.HandleControl(setup, data);
  }
  std::optional<sim::SimulatedFrame> NextFrame(std::uint64_t now_ms) override {
    auto frame = model_.NextFrame(now_ms);
    if (frame)
      std::fill(frame->bytes.begin() + sim::XavModel::kMarkerLength, frame->bytes.end(), value_);
    return frame;
  }

 private:
  sim::XavModel model_;
  std::uint8_t value_;
};

// Keeps the numbers of the frames shown.
class NumberSink : public DisplaySink {
 public:
  void Publish(const DisplayedFrame& frame) override {
    std::lock_guard lock(mutex_);
    numbers_.push_back(frame.number);
  }
  std::vector<std::uint64_t> Numbers() const {
    std::lock_guard lock(mutex_);
    return numbers_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::uint64_t> numbers_;
};

class SimulatedPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    messages = std::make_shared<platform::MessageQueueSink>([this](const platform::Message& m) {
      if (m.msg == WM_FRAME_BRIGHTNESS)
        brightness.push_back(static_cast<int>(m.wParam));
      return LRESULT{0};
    });
    frame_window = platform::RegisterWindow(messages);
    pipeline.SetNotifyWindow(frame_window);
  }
  void TearDown() override {
    pipeline.StopThreads();
    calls->UnInit();
    QvVCamera_SetCamera(-1);
    bus.Select(sim::CameraModel::kNone);
    platform::UnregisterWindow(frame_window);
  }

  // Opens the selected camera in a resolution (and an exposure, when given)
  // and starts the preview.
  void Start(int type, std::uint8_t resolution, unsigned exposure_ms = 0) {
    ASSERT_EQ(QvVCamera_ReflashCamera(), 1);
    ASSERT_EQ(QvVCameraGetCameraID().id, type);
    ASSERT_EQ(calls->Init(resolution, nullptr, nullptr), 1);
    if (exposure_ms != 0) {
      ASSERT_EQ(calls->SetExposureTime(exposure_ms), 1);
    }
    param.nType = type;
    param.byPreviewRes = resolution;
    ASSERT_EQ(calls->GetImageSize(param.nWidth, param.nHeight), 1);
    ASSERT_TRUE(pipeline.StartPreview(param));
  }

  TestClock clock{true, kCameraStepMs};
  platform::ScopedClock scoped_clock{clock};
  sim::SimulatedBus& bus = sim::SimulatedBus::Instance();
  std::unique_ptr<CameraCalls> calls = MakeQvVCameraCalls();
  NumberSink sink;
  std::shared_ptr<platform::MessageQueueSink> messages;
  HWND frame_window = nullptr;
  std::vector<int> brightness;
  CameraParam param;
  PreviewPipeline pipeline{*calls, sink};
};

TEST_F(SimulatedPreviewTest, TheRateIsTheColourCamerasFramePeriod) {
  bus.Select(sim::CameraModel::kXav);
  Start(30, 3);
  std::vector<float> rates;
  for (std::uint64_t frames = 2; frames <= 8; ++frames) {
    ASSERT_TRUE(WaitFor([&] { return pipeline.GetCounts().grabbed >= frames; }));
    rates.push_back(pipeline.FrameRate());
  }
  double period_ms = 0;
  {
    auto lock = bus.Lock();
    const auto& model = static_cast<const sim::XavModel&>(*bus.Device());
    period_ms = std::ceil((model.Current().exposure_rows + model.FrameHeight()) *
                          model.RowTimeUs() / 1000.0);
  }
  for (float rate : rates) {
    EXPECT_TRUE(std::isfinite(rate));
    EXPECT_GT(rate, 0.0f);
  }
  // After the camera has settled, frames follow each other one period apart.
  EXPECT_NEAR(rates.back(), 1000.0 / period_ms, 0.01 * 1000.0 / period_ms);
  EXPECT_EQ(param.nWidth, 640);
}

// The brightness is the mean of the raw frame's first width x height bytes,
// the frame marker's ten bytes among them: below the marker's value a
// uniform scene reads exactly its value (above it the mean falls a fraction
// short and truncates one lower).
TEST_F(SimulatedPreviewTest, AUniformSceneReportsItsValueAndABlackOneReportsOne) {
  for (std::uint8_t value : {std::uint8_t{0}, std::uint8_t{77}, std::uint8_t{135}}) {
    SCOPED_TRACE(static_cast<int>(value));
    bus.Install(sim::CameraModel::kXav, std::make_unique<UniformXav>(value));
    brightness.clear();
    const std::uint64_t grabbed = pipeline.GetCounts().grabbed;
    Start(30, 3);
    ASSERT_TRUE(WaitFor([&] { return pipeline.GetCounts().grabbed >= grabbed + 3; }));
    pipeline.StopPreview();
    calls->UnInit();
    messages->DispatchPending();
    ASSERT_GE(brightness.size(), 3u);
    for (int b : brightness)
      EXPECT_EQ(b, value == 0 ? 1 : value);
  }
}

// The monochrome camera's raw frame is its header (ten marker bytes, then
// zeros) and one byte per sample: the brightness is the mean of the first
// width x height bytes of that.
TEST_F(SimulatedPreviewTest, TheMonochromeCamerasBrightnessFollowsItsRawLayout) {
  bus.Select(sim::CameraModel::kXomII);
  {
    auto lock = bus.Lock();
    static_cast<sim::XomIIModel&>(*bus.Device()).SetFlatScene(0x6400);
  }
  Start(36, 0);
  ASSERT_TRUE(WaitFor([&] { return pipeline.GetCounts().grabbed >= 3; }));
  pipeline.StopPreview();
  messages->DispatchPending();
  const std::uint64_t pixels = static_cast<std::uint64_t>(param.nWidth) * param.nHeight;
  const std::uint64_t sum = sim::XomIIModel::kMarkerLength * std::uint64_t{0x88} +
                            (pixels - sim::XomIIModel::kHeaderBytes) * 0x64;
  ASSERT_FALSE(brightness.empty());
  for (int b : brightness)
    EXPECT_EQ(b, static_cast<int>(sum / pixels));
}

TEST_F(SimulatedPreviewTest, StoppingInAFiveSecondExposureCutsItAndSetsItBack) {
  bus.Select(sim::CameraModel::kXomII);
  Start(36, 0);
  ASSERT_TRUE(WaitFor([&] { return pipeline.GetCounts().grabbed >= 1; }));
  ASSERT_EQ(calls->SetExposureTime(5000), 1);
  const int reads = bus.BulkReadCount();
  ASSERT_TRUE(bus.WaitForBulkReads(reads + 2, 30000));
  ASSERT_TRUE(bus.WaitForPendingReads(1, 30000)) << "the grab waits in its read";
  const std::uint64_t before = clock.NowMs();
  pipeline.StopPreview();
  EXPECT_LT(clock.NowMs() - before, 1000u) << "the cut ended the read";
  unsigned exposure = 0;
  ASSERT_EQ(calls->GetExposureTime(exposure), 1);
  EXPECT_EQ(exposure, 5000u);
}

TEST_F(SimulatedPreviewTest, AStalledCameraStopsWithinTheReadTimeOut) {
  bus.Select(sim::CameraModel::kXomII);
  bus.InjectReadFault(sim::ReadFault::kStall, -1);
  Start(36, 0, 40);
  ASSERT_TRUE(bus.WaitForPendingReads(1, 30000));
  const std::uint64_t before = clock.NowMs();
  pipeline.StopPreview();
  // No frame ever came, so the cut cannot end the read; it times out on its
  // own, at most its frame time plus the drivers' time-out after it began.
  EXPECT_LE(clock.NowMs() - before, PreviewPipeline::kStopWaitMs + 1000);
  EXPECT_EQ(pipeline.GetCounts().grabbed, 0u);
  bus.ClearReadFaults();
}

}  // namespace
}  // namespace camera_ui
