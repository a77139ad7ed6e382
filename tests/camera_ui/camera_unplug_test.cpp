// The USB camera window with each of its dialogs open when the simulated
// colour camera is pulled out (ORVEX_SIMULATE_CAMERA=xav, set for this test):
// the dialog ends with the window, OK or Cancel pressed at once or after the
// close does no harm, the window goes once the code waiting on the dialog has
// returned, and the camera's device is closed.
#include <QCheckBox>
#include <QKeyEvent>
#include <QTabWidget>
#include <QTemporaryDir>

#include "camera_ui/widgets/balance_commands.h"
#include "camera_ui/widgets/camera_dialogs_area.h"
#include "camera_ui/widgets/camera_frame.h"
#include "camera_ui/widgets/camera_property_dlg.h"
#include "camera_ui/widgets/capture_area.h"
#include "camera_ui/widgets/exposure_popup_base.h"
#include "camera_ui/widgets/save_config_dlg.h"
#include "sim/simulated_bus.h"
#include "tests/camera_ui/test_clock.h"
#include "tests/camera_ui/unplug_harness.h"
#include "ui/framework/framework_ids.h"

namespace camera_ui::test {
namespace {

// What a case works on. The answers it queues may run after it returned (a
// snapshot asks for its file from a posted message): they keep a copy.
struct Step {
  UnplugHarness& harness;
  CCameraFrame& frame;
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

// A dialog that stays open beside the window, shown by `command`.
void ModelessDialog(const Step& s, UINT command, const std::function<QDialog*()>& dialog_of) {
  UnplugHarness::Click(s.frame, command);
  const QPointer<QDialog> dialog = dialog_of();
  ASSERT_FALSE(dialog.isNull());
  s.harness.PullOut(s.moment);
  EXPECT_EQ(Press(dialog, s.moment.ok), !s.moment.after_close);
}

// The property dialog on one of its pages.
void PropertyPage(const Step& s, int page) {
  ModelessDialog(s, CCameraFrame::ID_CAMERA_PROPERTY, [&s, page]() -> QDialog* {
    auto* dialog = s.frame.findChild<CCameraPropertyDlg*>();
    if (dialog != nullptr)
      dialog->Tabs().setCurrentIndex(page);
    return dialog;
  });
}

// The exposure pop-up, which has no OK or Cancel: the user ticks its
// auto-exposure box, which goes to the camera, or leaves it with Escape.
void ExposurePopup(const Step& s) {
  UnplugHarness::Click(s.frame, CCameraFrame::ID_CAMERA_EXPOSURE);
  const QPointer<CExposurePopupBase> popup = s.frame.findChild<CExposurePopupBase*>();
  ASSERT_FALSE(popup.isNull());
  s.harness.PullOut(s.moment);
  const bool open = popup && popup->isVisible();
  EXPECT_EQ(open, !s.moment.after_close);
  if (!open)
    return;
  if (s.moment.ok) {
    popup->AeCheck().click();
  } else {
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(popup, &escape);
  }
}

struct DialogCase {
  const char* name;
  std::function<void(const Step&)> run;
};

const DialogCase kCases[] = {
    {"property, first page", [](const Step& s) { PropertyPage(s, 0); }},
    {"property, image adjust", [](const Step& s) { PropertyPage(s, 1); }},
    {"property, parameters", [](const Step& s) { PropertyPage(s, 2); }},
    {"capture settings",
     [](const Step& s) {
       ModelessDialog(s, CameraDialogsArea::ID_SNAP_CONFIG,
                      [&s] { return s.frame.findChild<CSaveConfigDlg*>(); });
     }},
    {"snapshot file",
     [](const Step& s) {
       s.frame.Param().Snap.bConfig = 0;
       s.frame.Param().Snap.bLapse = 0;
       FileDialog(s, CaptureArea::ID_CAMERA_SNAP, QStringLiteral("shot.bmp"));
     }},
    {"video file",
     [](const Step& s) {
       s.frame.Param().Video.bConfig = 0;
       FileDialog(s, CaptureArea::ID_CAMERA_RECORD, QStringLiteral("video.avi"));
     }},
    {"white-balance wizard",
     [](const Step& s) { ServiceDialog(s, BalanceCommands::ID_WIZARD_WHITE_BALANCE); }},
    {"region selection", [](const Step& s) { ServiceDialog(s, CCameraFrame::ID_VIDEO_CUT); }},
    {"cross-hair colour",
     [](const Step& s) {
       s.harness.Dialogs().WhileNextShown([s] { s.harness.PullOut(s.moment); });
       s.harness.Dialogs().AnswerColor(s.moment.ok ? std::optional<QColor>(Qt::green)
                                                   : std::nullopt);
       UnplugHarness::Click(s.frame, CCameraFrame::ID_CROSS_COLOR);
     }},
    {"customize", [](const Step& s) { ServiceDialog(s, ui::ID_VIEW_CUSTOMIZE); }},
    {"exposure pop-up", ExposurePopup},
};

TEST(CameraUnplug, EveryDialogEndsWithTheWindowAndTheCameraIsClosed) {
  sim::SimulatedBus& bus = sim::SimulatedBus::Instance();
  // The camera's sleeps move the clock.
  TestClock clock(true);
  UnplugHarness harness({
                            [&] { bus.Unplug(); },
                            [&] { bus.Replug(); },
                            [&] { return bus.OpenConnections() == 0; },
                        },
                        clock, [&] { clock.AdvanceMs(PollingDepartures::kIntervalMs); });
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.path();
  for (const DialogCase& c : kCases) {
    for (const Moment& moment : kMoments) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << moment);
      CCameraFrame* frame = harness.Open<CCameraFrame>();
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
  // The program's "--simulate-camera=xav".
  qputenv("ORVEX_SIMULATE_CAMERA", "xav");
  QApplication qt_app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
