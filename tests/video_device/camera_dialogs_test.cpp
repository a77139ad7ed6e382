// The two dialogs of QvDirectX on the offscreen platform, driving the
// simulated webcam: a chosen size streams, a refused one is restored; edits
// reach the device at once, Default and Cancel put values back, refusals are
// shown.
#include <gtest/gtest.h>
#include <linux/videodev2.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include "report_recorder.h"
#include "sim/simulated_v4l2.h"
#include "video_device/dialogs/property_dialog.h"
#include "video_device/dialogs/resolution_dialog.h"

namespace {

// Finds a dialog's button by its visible label. Qt may put a mnemonic ampersand in the text, so
// "&OK" has to match "OK"; text() returns a copy, so removing the ampersand leaves the button
// unchanged. The rest must match exactly, or the result is null, and the tests click the result
// directly.
QPushButton* Button(QDialog& dialog, const QString& text) {
  for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
    if (button->text().remove('&') == text)
      return button;
  }
  return nullptr;
}

class CameraDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    // The camera calls answer 1 on success. A fatal failure here makes GoogleTest skip the test
    // body, so the tests can rely on a streaming camera.
    ASSERT_EQ(camera_.Init(0, nullptr), 1);
    ASSERT_EQ(camera_.Play(), 1);
  }
  void TearDown() override {
    // camera_ is destroyed only after TearDown, so it has to be closed by hand before the
    // descriptors and mappings are counted.
    camera_.UnInit();
    EXPECT_EQ(v4l2_.OpenDescriptors(), 0);
    EXPECT_EQ(v4l2_.Mappings(), 0);
  }
  // Asks the simulated device itself and not camera_, so a test sees what really arrived there.
  std::int32_t Device(std::uint32_t id) { return v4l2_.ControlValue(0, id); }

  // The order of these members matters: scoped_io_ refers to v4l2_, and camera_ is declared last
  // so that it is destroyed first, while both still exist.
  sim::SimulatedV4l2 v4l2_{sim::DefaultV4l2Cameras()};
  video_device::ScopedV4l2Io scoped_io_{v4l2_};
  ReportRecorder reports_;
  video_device::DsCamera camera_;
};

TEST_F(CameraDialogs, AChosenSizeStreams) {
  video_device::ResolutionChoice choice(camera_);
  video_device::ResolutionDialog dialog(choice);
  ASSERT_EQ(dialog.List()->count(), 4);
  EXPECT_EQ(dialog.List()->item(0)->text(), "1920 x 1080");
  // The sizes run from large to small, so row 2 is the 640 x 480 the camera opened with.
  EXPECT_EQ(dialog.List()->currentRow(), 2);
  dialog.List()->setCurrentRow(0);
  // click() runs the connected slots before it returns, so the result can be read at once without
  // exec() or an event loop.
  Button(dialog, "OK")->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(dialog.Switched());
  EXPECT_EQ(v4l2_.CurrentSize(0), (sim::V4l2Size{1920, 1080}));
  EXPECT_TRUE(v4l2_.Streaming(0));
  // GrabFrame gets only a pointer and no length. The buffer must therefore fit the new size,
  // 6,220,800 bytes, not the 921,600 of 640 x 480.
  std::vector<std::uint8_t> frame(1920 * 1080 * 3);
  v4l2_.DeliverFrames(1);
  // A fetch waits a second; a slow (sanitized) conversion gets a few.
  int grabbed = 0;
  for (int i = 0; i < 30 && grabbed != 1; ++i)
    grabbed = camera_.GrabFrame(frame.data());
  EXPECT_EQ(grabbed, 1);
}

TEST_F(CameraDialogs, ARefusedSizeRestoresTheOldOne) {
  video_device::ResolutionChoice choice(camera_);
  video_device::ResolutionDialog dialog(choice);
  // Set only after the camera was opened and the dialog built, so that the failure hits the switch
  // and not the preparation.
  v4l2_.FailIoctl(VIDIOC_S_FMT, EBUSY);
  dialog.List()->setCurrentRow(1);
  Button(dialog, "OK")->click();
  EXPECT_FALSE(dialog.Switched());
  EXPECT_EQ(v4l2_.CurrentSize(0), (sim::V4l2Size{640, 480}));
  EXPECT_TRUE(v4l2_.Streaming(0));
  EXPECT_EQ(reports_.Texts().size(), 1u);
}

TEST_F(CameraDialogs, CancelLeavesTheSize) {
  video_device::ResolutionChoice choice(camera_);
  video_device::ResolutionDialog dialog(choice);
  dialog.List()->setCurrentRow(0);
  Button(dialog, "Cancel")->click();
  EXPECT_EQ(v4l2_.CurrentSize(0), (sim::V4l2Size{640, 480}));
}

TEST_F(CameraDialogs, EditsReachTheDeviceAndCancelRestores) {
  video_device::CameraProperties properties(camera_);
  video_device::PropertyDialog dialog(properties);
  // Editors are numbered like the camera's controls: brightness, contrast, automatic white
  // balance, power line frequency. qobject_cast gives null for another widget type, which the
  // assertion below catches before any use.
  auto* brightness = qobject_cast<QSpinBox*>(dialog.Editor(0));
  auto* white_balance = qobject_cast<QCheckBox*>(dialog.Editor(2));
  auto* frequency = qobject_cast<QComboBox*>(dialog.Editor(3));
  ASSERT_TRUE(brightness && white_balance && frequency);
  EXPECT_EQ(brightness->value(), 128);
  EXPECT_TRUE(white_balance->isChecked());
  EXPECT_EQ(frequency->currentText(), "50 Hz");

  brightness->setValue(40);
  EXPECT_EQ(Device(V4L2_CID_BRIGHTNESS), 40);
  white_balance->click();
  EXPECT_EQ(Device(V4L2_CID_AUTO_WHITE_BALANCE), 0);
  // setCurrentIndex does not emit activated(), which Qt keeps for a choice made by the user, so
  // the test emits it itself.
  frequency->setCurrentIndex(2);
  emit frequency->activated(2);
  EXPECT_EQ(Device(V4L2_CID_POWER_LINE_FREQUENCY), 2);

  Button(dialog, "Default")->click();
  EXPECT_EQ(Device(V4L2_CID_BRIGHTNESS), 128);
  EXPECT_EQ(brightness->value(), 128);
  EXPECT_EQ(Device(V4L2_CID_POWER_LINE_FREQUENCY), 1);

  // One more edit after Default gives Cancel something to undo. Opening value and default are both
  // 128 here; the model test with contrast 80 tells the two apart.
  brightness->setValue(10);
  Button(dialog, "Cancel")->click();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(Device(V4L2_CID_BRIGHTNESS), 128);
  EXPECT_EQ(Device(V4L2_CID_AUTO_WHITE_BALANCE), 1);
  EXPECT_TRUE(reports_.Texts().empty());
}

TEST_F(CameraDialogs, OkKeepsTheEdits) {
  video_device::CameraProperties properties(camera_);
  video_device::PropertyDialog dialog(properties);
  qobject_cast<QSpinBox*>(dialog.Editor(1))->setValue(75);
  Button(dialog, "OK")->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(Device(V4L2_CID_CONTRAST), 75);
}

TEST_F(CameraDialogs, ARefusedEditIsShownAndTheEditorGoesBack) {
  v4l2_.RefuseControl(V4L2_CID_BRIGHTNESS, EBUSY);
  video_device::CameraProperties properties(camera_);
  video_device::PropertyDialog dialog(properties);
  auto* brightness = qobject_cast<QSpinBox*>(dialog.Editor(0));
  // The refusal is handled inside setValue, so the editor already shows 128 again on the next
  // line. The list of exactly one report also shows that putting the editor back raises no second
  // message.
  brightness->setValue(200);
  EXPECT_EQ(brightness->value(), 128);
  EXPECT_EQ(Device(V4L2_CID_BRIGHTNESS), 128);
  EXPECT_EQ(reports_.Texts(),
            std::vector<std::string>{"Can't set Brightness: Device or resource busy"});
}

}  // namespace
