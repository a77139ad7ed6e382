// Detection when the simulated bus stands in for the machine's USB buses.
#include <gtest/gtest.h>

#include "camera_api/qvvcamera.h"
#include "sim/simulated_bus.h"

namespace {

// Checks which camera id detection settles on as the simulated bus offers a model, hides it,
// unplugs it or plugs it back in. The bus and the chosen camera outlive each test, so TearDown
// deselects the model and sets the id back to -1.
class SimulatedBusDetection : public ::testing::Test {
 protected:
  void TearDown() override {
    bus_.Select(sim::CameraModel::kNone);
    QvVCamera_SetCamera(-1);
  }
  sim::SimulatedBus& bus_ = sim::SimulatedBus::Instance();
};

TEST_F(SimulatedBusDetection, FindsTheSelectedModel) {
  struct Case {
    sim::CameraModel model;
    int id;
    const char* name;
  };
  for (const Case& c : {Case{sim::CameraModel::kXav, 30, "Krx-5.0C-N"},
                        Case{sim::CameraModel::kXomII, 36, "Kry-1.4HUvo-N"}}) {
    bus_.Select(c.model);
    ASSERT_EQ(QvVCamera_ReflashCamera(), 1);
    const CameraIdInfo info = QvVCameraGetCameraID();
    EXPECT_EQ(info.id, c.id);
    EXPECT_STREQ(info.name, c.name);
  }
}

TEST_F(SimulatedBusDetection, AbsentOrUnpluggedCameraIsNoCamera) {
  // The simulated bus replaces the real ones, so nothing else is found either.
  bus_.Select(sim::CameraModel::kXav);
  bus_.SetAbsent(true);
  // Starting from 30 makes the -1 below prove that detection dropped the earlier choice.
  QvVCamera_SetCamera(30);
  QvVCamera_ReflashCamera();
  EXPECT_EQ(QvVCameraGetCameraID().id, -1);

  bus_.Select(sim::CameraModel::kXomII);
  bus_.Unplug();
  QvVCamera_SetCamera(36);
  QvVCamera_ReflashCamera();
  EXPECT_EQ(QvVCameraGetCameraID().id, -1);

  // No new Select: the model chosen before Unplug must return, turning -1 into 36.
  bus_.Replug();
  QvVCamera_ReflashCamera();
  EXPECT_EQ(QvVCameraGetCameraID().id, 36);
}

}  // namespace
