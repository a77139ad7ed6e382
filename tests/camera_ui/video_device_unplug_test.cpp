// The video-device window with each of its dialogs open when its webcam is
// pulled out (ORVEX_SIMULATE_CAMERA=v4l2, set for this test): the dialog ends
// with the window, OK or Cancel pressed at once or after the close does no
// harm, the window goes once the code waiting on the dialog has returned, and
// the webcam's descriptors and mappings are all let go.
#include <QTemporaryDir>

#include "camera_ui/widgets/capture_settings_area.h"
#include "camera_ui/widgets/ds_camera_frame.h"
#include "camera_ui/widgets/save_config_dlg.h"
#include "camera_ui/widgets/select_ds_camera_dlg.h"
#include "sim/simulated_bus.h"
#include "sim/simulated_v4l2.h"
#include "sim/v4l2_camera.h"
#include "tests/camera_ui/unplug_harness.h"
#include "ui/controls/handle_combo_box.h"
#include "ui/framework/framework_ids.h"

namespace camera_ui::test {
namespace {

using Step = UnplugStep<CDSCameraFrame>;
using Case = DialogCase<CDSCameraFrame>;

// The library's own dialogs, "Bin" and "Filter".
void LibraryDialog(const Step& s, UINT command) {
  struct Seen {
    bool shown = false;
    bool pressed = false;
  };
  auto seen = std::make_shared<Seen>();
  WhenModalShown([s, seen](QDialog& dialog) {
    seen->shown = true;
    const QPointer<QDialog> open = &dialog;
    s.harness.PullOut(s.moment);
    seen->pressed = Press(open, s.moment.ok);
  });
  UnplugHarness::Click(s.frame, command);
  EXPECT_TRUE(seen->shown);
  // Once the window has closed, the dialog has gone with the camera.
  EXPECT_EQ(seen->pressed, !s.moment.after_close);
}

// The capture settings, a dialog that stays open beside the window.
void CaptureSettings(const Step& s) {
  ModelessDialog(s, CaptureSettingsArea::ID_SNAP_CONFIG,
                 [&s] { return s.frame.CaptureSettingsDialog(); });
}

const Case kCases[] = {
    {"capture settings", CaptureSettings},
    {"snapshot file",
     [](const Step& s) {
       s.frame.Param().Snap.bConfig = 0;
       s.frame.Param().Snap.bLapse = 0;
       FileDialog(s, CDSCameraFrame::ID_CAMERA_SNAP, QStringLiteral("shot.bmp"));
     }},
    {"video file",
     [](const Step& s) {
       s.frame.Param().Video.bConfig = 0;
       FileDialog(s, CDSCameraFrame::ID_CAMERA_RECORD, QStringLiteral("video.avi"));
     }},
    {"bin", [](const Step& s) { LibraryDialog(s, CDSCameraFrame::ID_DS_BIN); }},
    {"filter", [](const Step& s) { LibraryDialog(s, CDSCameraFrame::ID_DS_FILTER); }},
    {"region selection", [](const Step& s) { ServiceDialog(s, CDSCameraFrame::ID_VIDEO_CUT); }},
    {"customize", [](const Step& s) { ServiceDialog(s, ui::ID_VIEW_CUSTOMIZE); }},
};

TEST(VideoDeviceUnplug, EveryDialogEndsWithTheWindowAndTheWebcamIsLetGo) {
  sim::SimulatedV4l2& v4l2 = sim::SimulatedV4l2::Instance();
  // The library waits for frames that come on the clock: it runs by itself.
  FastClock clock;
  UnplugHarness harness({
                            [&] { v4l2.Unplug(0); },
                            [&] {
                              sim::SimulatedBus::Instance().Replug();
                              v4l2.Attach(sim::DefaultV4l2Cameras(),
                                          sim::SimulatedV4l2::Pacing::kRealTime);
                            },
                            [&] { return v4l2.OpenDescriptors() == 0 && v4l2.Mappings() == 0; },
                        },
                        clock, [] {});
  // Every opening asks for the device: the lab webcam, the one pulled out.
  RunEveryCase(harness, kCases, [&] {
    harness.Dialogs().AnswerModal([](QDialog& dialog) {
      static_cast<CSelectDSCameraDlg&>(dialog).Combo().setCurrentIndex(0);
      return ui::IDOK;
    });
  });
}

}  // namespace
}  // namespace camera_ui::test

int main(int argc, char** argv) {
  // The program's "--simulate-camera=v4l2".
  qputenv("ORVEX_SIMULATE_CAMERA", "v4l2");
  QApplication qt_app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
