// What the two dialogs do, without the dialogs: the property model's edits,
// defaults and revert, refusals told to the user; the resolution model's
// sizes and switching.
#include <gtest/gtest.h>
#include <linux/videodev2.h>

#include "report_recorder.h"
#include "sim/simulated_v4l2.h"
#include "video_device/camera_properties.h"
#include "video_device/resolution_choice.h"

namespace {

// The camera is opened but not played: the models read and change controls and sizes without a
// running stream. As members are destroyed in reverse order, camera_ goes before the simulated
// device it uses.
class DialogModels : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(camera_.Init(0, nullptr), 1); }
  void TearDown() override { camera_.UnInit(); }
  std::int32_t Device(std::uint32_t id) { return v4l2_.ControlValue(0, id); }

  sim::SimulatedV4l2 v4l2_{sim::DefaultV4l2Cameras()};
  video_device::ScopedV4l2Io scoped_io_{v4l2_};
  ReportRecorder reports_;
  video_device::DsCamera camera_;
};

TEST_F(DialogModels, PropertyEditsReachTheDeviceAndCancelPutsThemBack) {
  video_device::CameraProperties properties(camera_);
  ASSERT_EQ(properties.Controls().size(), 4u);
  // The first argument is the position in Controls(), not the V4L2 control id.
  EXPECT_TRUE(properties.Set(0, 90));  // brightness
  EXPECT_TRUE(properties.Set(2, 0));   // automatic white balance off
  EXPECT_TRUE(properties.Set(3, 2));   // 60 Hz
  EXPECT_EQ(Device(V4L2_CID_BRIGHTNESS), 90);
  EXPECT_EQ(Device(V4L2_CID_AUTO_WHITE_BALANCE), 0);
  EXPECT_EQ(Device(V4L2_CID_POWER_LINE_FREQUENCY), 2);

  // One call puts back all three edits, each to the value read when the model was built.
  EXPECT_TRUE(properties.Revert());
  EXPECT_EQ(Device(V4L2_CID_BRIGHTNESS), 128);
  EXPECT_EQ(Device(V4L2_CID_AUTO_WHITE_BALANCE), 1);
  EXPECT_EQ(Device(V4L2_CID_POWER_LINE_FREQUENCY), 1);
  EXPECT_TRUE(reports_.Texts().empty());
}

TEST_F(DialogModels, DefaultsAndRevertStartFromTheOpeningValues) {
  // Contrast is moved away from its default of 50 before the model is built. Only so can the test
  // tell Revert, which gives 80, from RestoreDefaults, which gives 50.
  ASSERT_EQ(camera_.SetControl(V4L2_CID_CONTRAST, 80), 0);
  video_device::CameraProperties properties(camera_);
  EXPECT_EQ(properties.Controls()[1].value, 80);
  EXPECT_TRUE(properties.RestoreDefaults());
  EXPECT_EQ(Device(V4L2_CID_CONTRAST), 50);
  // Cancel after Default: back to what the camera had when the dialog opened.
  EXPECT_TRUE(properties.Revert());
  EXPECT_EQ(Device(V4L2_CID_CONTRAST), 80);
}

TEST_F(DialogModels, ARefusedSettingIsToldAndNotShownAsSet) {
  v4l2_.RefuseControl(V4L2_CID_CONTRAST, EIO);
  video_device::CameraProperties properties(camera_);
  EXPECT_FALSE(properties.Set(1, 70));
  // The model keeps its old value when the device refuses, so an editor that reads it shows what
  // the camera really has.
  EXPECT_EQ(properties.Controls()[1].value, 50);
  EXPECT_EQ(Device(V4L2_CID_CONTRAST), 50);
  EXPECT_EQ(reports_.Texts(), std::vector<std::string>{"Can't set Contrast: Input/output error"});
}

TEST_F(DialogModels, ResolutionChoiceListsSizesAndSwitches) {
  video_device::ResolutionChoice choice(camera_);
  ASSERT_EQ(choice.Sizes().size(), 4u);
  EXPECT_EQ(choice.Label(0), "1920 x 1080");
  EXPECT_EQ(choice.CurrentIndex(), 2);  // 640 x 480
  EXPECT_TRUE(choice.Apply(3));
  EXPECT_EQ(choice.CurrentIndex(), 3);
  EXPECT_EQ(v4l2_.CurrentSize(0), (sim::V4l2Size{320, 240}));
  // Index 4 is one past the last size. It is refused without a message, as the single report
  // counted at the end belongs to the failed switch below.
  EXPECT_FALSE(choice.Apply(4));
  // Now the device fails during a switch to a valid size. The model has to stay at index 3 and the
  // camera at 320 x 240, the size chosen last and not the one it opened with.
  v4l2_.FailIoctl(VIDIOC_REQBUFS, EBUSY);
  EXPECT_FALSE(choice.Apply(0));
  EXPECT_EQ(choice.CurrentIndex(), 3);
  EXPECT_EQ(v4l2_.CurrentSize(0), (sim::V4l2Size{320, 240}));
  EXPECT_EQ(reports_.Texts().size(), 1u);
}

}  // namespace
