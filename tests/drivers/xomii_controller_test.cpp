// QwXomII driven through its exports in-process against the simulated bus.
#include <gtest/gtest.h>

#include "drivers/common/camera_controller.h"
#include "drivers/mono_ccd/qwxomii.h"
#include "platform/clock.h"
#include "sim/fixed_frame_model.h"
#include "sim/simulated_bus.h"

namespace {

using sim::CameraModel;
using sim::ReadFault;
using sim::SimulatedBus;

// An 8-bit frame: one byte for each of the 1360 x 1024 samples plus 512 extra, 1393152 bytes in
// all.
constexpr std::size_t kFrameBytes = 512 + 1360 * 1024;
// Sized for two bytes a sample, so a grab fits in either data width.
constexpr std::size_t kRawBufferBytes = 512 + 2 * 1360 * 1024;

SimulatedBus& Bus() {
  return SimulatedBus::Instance();
}

void InstallCamera(std::uint64_t frame_period_ms) {
  Bus().Install(CameraModel::kXomII,
                std::make_unique<sim::FixedFrameModel>(sim::kQuorvelVendorId, sim::kXomIIProductId,
                                                       kFrameBytes, frame_period_ms));
}

// Captures and drops whatever the driver prints while starting, keeping it out of the test output.
int Init() {
  testing::internal::CaptureStdout();
  const int result = QvXomIIBWCameraInit(nullptr, 0, nullptr, nullptr);
  testing::internal::GetCapturedStdout();
  return result;
}

class XomIIDriverTest : public ::testing::Test {
 protected:
  // Runs even after a failed ASSERT. The driver is shut down while its camera is still selected;
  // the bus is shared by all tests here, so the selection is cleared last.
  void TearDown() override {
    QvXomIIBWCameraUnInit();
    Bus().Select(CameraModel::kNone);
  }
};

TEST_F(XomIIDriverTest, EveryShortReadIsRejected) {
  platform::ManualClock clock(100000, true);
  platform::ScopedClock scoped(clock);
  InstallCamera(40);
  ASSERT_EQ(Init(), 1);
  std::vector<unsigned char> raw(kRawBufferBytes);
  // Within 1.5 s of the start the camera has not settled.
  EXPECT_EQ(QvXomIIBWCameraGrabFrame(raw.data()), 0);
  clock.Advance(2000);
  const std::pair<ReadFault, int> cases[] = {
      {ReadFault::kShortRead, -3},
      {ReadFault::kZeroRead, -3},
      {ReadFault::kBadFirstMarker, 8},
      {ReadFault::kMarkerInLaterBlock, 9},
  };
  for (const auto& [fault, expected] : cases) {
    // Nothing clears the fault afterwards, yet the closing grab expects 1: a fault must last for
    // one grab and leave the driver usable.
    Bus().InjectReadFault(fault);
    EXPECT_EQ(QvXomIIBWCameraGrabFrame(raw.data()), expected);
  }
  EXPECT_EQ(QvXomIIBWCameraGrabFrame(raw.data()), 1);
}

// A ten-second exposure is cut short by Stop and put back afterwards.
TEST_F(XomIIDriverTest, StopCutsALongExposureShortAndRestoresIt) {
  // One frame takes ten hours, so no read can complete by itself during the test.
  InstallCamera(10 * 3600 * 1000);
  ASSERT_EQ(Init(), 1);
  ASSERT_EQ(QvXomIIBWCameraSetExposureTime(10000), 1);
  unsigned before = 0;
  ASSERT_EQ(QvXomIIBWCameraGetExposureTime(&before), 1);
  ASSERT_EQ(QvXomIIBWCameraPlay(), 1);
  // Without a read already pending, Stop would have nothing to cut short.
  ASSERT_TRUE(Bus().WaitForPendingReads(1, 30000));
  EXPECT_EQ(QvXomIIBWCameraStop(), 1);
  unsigned after = 0;
  EXPECT_EQ(QvXomIIBWCameraGetExposureTime(&after), 1);
  EXPECT_EQ(after, before);
  EXPECT_EQ(QvXomIIBWCameraRestartLongExposure(0), 1);
}

}  // namespace
