// The video-device window with each of its dialogs open when its webcam is
// pulled out (ORVEX_SIMULATE_CAMERA=v4l2, set for this test): the dialog ends
// with the window, OK or Cancel pressed at once or after the close does no
// harm, the window goes once the code waiting on the dialog has returned, and
// the webcam's descriptors and mappings are all let go.
#include <QTemporaryDir>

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

// What a case works on. The answers it queues may run after it returned (a
// snapshot asks for its file from a posted message): they keep a copy.
struct Step {
  UnplugHarness& harness;
  CDSCameraFrame& frame;
  const Moment& moment;
  const QString& folder;
};

// A dialog run through the dialog service: while it is shown the camera goes
// and the user answers.
void ServiceDialog(const Step& s, UINT command) {
  s.harness.Dialogs().AnswerModal([s](QDialog&) {
    s.harness.PullOut(s.moment);
    return s.moment.ok ? ui::IDOK : ui::IDCANCEL;
  });
  UnplugHarness::Click(s.frame, command);
}

// A file dialog asking where a snapshot or a video goes.
void FileDialog(const Step& s, UINT command, const QString& name) {
  s.harness.Dialogs().WhileNextShown([s] { s.harness.PullOut(s.moment); });
  if (s.moment.ok)
    s.harness.Dialogs().AnswerFile(s.folder + QLatin1Char('/') + name);
  else
    s.harness.Dialogs().CancelFile();
  UnplugHarness::Click(s.frame, command);
}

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
  UnplugHarness::Click(s.frame, CDSCameraFrame::ID_SNAP_CONFIG);
  const QPointer<QDialog> dialog = s.frame.CaptureSettingsDialog();
  ASSERT_FALSE(dialog.isNull());
  s.harness.PullOut(s.moment);
  EXPECT_EQ(Press(dialog, s.moment.ok), !s.moment.after_close);
}

struct DialogCase {
  const char* name;
  std::function<void(const Step&)> run;
};

const DialogCase kCases[] = {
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
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.path();
  for (const DialogCase& c : kCases) {
    for (const Moment& moment : kMoments) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << moment);
      // Every opening asks for the device: the lab webcam, the one pulled out.
      harness.Dialogs().AnswerModal([](QDialog& dialog) {
        static_cast<CSelectDSCameraDlg&>(dialog).Combo().setCurrentIndex(0);
        return ui::IDOK;
      });
      CDSCameraFrame* frame = harness.Open<CDSCameraFrame>();
      ASSERT_NE(frame, nullptr);
      const QPointer<QWidget> window = frame;
      c.run(Step{harness, *frame, moment, path});
      harness.ExpectGoneAndReleased(window);
    }
  }
  EXPECT_TRUE(harness.Dialogs().AllAnswersUsed());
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
