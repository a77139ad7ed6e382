// ORVEX_SIMULATE_CAMERA naming no simulated camera ("bogus", set for this
// test): the user is told, once, that the name is unknown and which names
// there are, and no camera is found: neither a simulated one nor the
// machine's own, as with a simulator that cannot be loaded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera_api/qvvcamera.h"
#include "drivers/common/usb_transport.h"
#include "platform/report.h"
#include "platform/simulator_library.h"

namespace {

TEST(UnknownSimulatedCamera, SaysWhichNamesThereAreAndOffersNoCamera) {
  std::vector<std::string> told;
  const platform::ReportHook previous =
      platform::SetReportHook([&](std::string_view text, platform::ReportKind kind) {
        if (kind == platform::ReportKind::kMessageBox)
          told.emplace_back(text);
      });
  for (int start = 0; start < 2; ++start) {
    EXPECT_EQ(QvVCamera_ReflashCamera(), 1);
    EXPECT_EQ(QvVCameraGetCameraID().id, -1);
  }
  EXPECT_TRUE(platform::SimulatorMissing());
  drivers::UsbTransport* stand_in = drivers::SimulationTransport();
  ASSERT_NE(stand_in, nullptr) << "the machine's buses would be walked";
  EXPECT_TRUE(stand_in->ListDevices().empty());
  platform::SetReportHook(previous);
  EXPECT_EQ(told,
            std::vector<std::string>{"The simulated camera \"bogus\" is unknown; the known "
                                     "ones are xav, xomii and v4l2. No camera is available."});
}

}  // namespace
