// The controller's automatic exposure against a user who switches it off and
// sets an exposure while a frame is being processed, over a device that only
// remembers its settings.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "drivers/common/camera_controller.h"
#include "fake_camera_device.h"
#include "scratch_folder.h"
#include "tests/thread_asleep.h"

namespace {

using namespace drivers;
using namespace std::chrono_literals;
using testing_support::FakeCameraDevice;
using testing_support::FakeCmosModel;
using testing_support::ReturnedBeforeAsleep;
using testing_support::ScopedConfigHome;
using testing_support::ScratchFolder;

// A step of the automatic exposure read the exposure and is about to write
// its next one when the user switches it off and sets 10 rows: the switch
// waits for that step, so the 10 rows are what the camera keeps.
TEST(ControllerAutoExposureTest, SwitchingItOffWaitsForAStepUnderWay) {
  ScratchFolder folder;
  ScopedConfigHome home(folder.path().string());
  CCameraController controller(FakeCmosModel());
  ASSERT_EQ(controller.Init(nullptr, 0, nullptr, nullptr), kResultDone);  // 16 x 12
  auto& device = static_cast<FakeCameraDevice&>(*controller.Device());
  // The counting frame is far brighter than the lowest target.
  ASSERT_EQ(controller.SetAeTarget(CAutoExposure::kMinTarget), kResultDone);
  ASSERT_EQ(controller.SetAeState(1), kResultDone);

  std::mutex mutex;
  std::condition_variable changed;
  bool in_step = false;
  bool release = false;
  std::atomic<std::thread::id> frame_thread;
  device.on_set_exposure_ = [&](std::uint32_t) {
    if (std::this_thread::get_id() != frame_thread.load())
      return;
    std::unique_lock lock(mutex);
    in_step = true;
    changed.notify_all();
    changed.wait(lock, [&] { return release; });
  };

  std::vector<std::uint8_t> raw(1 << 16), output(1 << 16);
  std::thread frame([&] {
    frame_thread = std::this_thread::get_id();
    if (controller.GrabFrame(raw.data()) == kGrabDone)
      controller.Decode(raw.data(), output.data(), 16, 12, 1);
  });
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return in_step; })) << "no step wrote";
  }

  std::atomic<long> user_tid{0};
  std::atomic<bool> switched_off{false};
  std::thread user([&] {
    user_tid = testing_support::CurrentThreadId();
    controller.SetAeState(0);
    switched_off = true;
    controller.SetExposureTime(10);
  });
  // The switch either returns (while the step still has to write) or waits.
  EXPECT_FALSE(ReturnedBeforeAsleep(switched_off, user_tid))
      << "switched off while a step was still to write its exposure";
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  changed.notify_all();
  frame.join();
  user.join();
  std::uint32_t rows = 0;
  controller.GetExposureTime(&rows);
  EXPECT_EQ(rows, 10u);
  int on = -1;
  controller.GetAeState(&on);
  EXPECT_EQ(on, 0);
  controller.UnInit();
}

}  // namespace
