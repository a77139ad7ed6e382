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
#include "camera_ui/widgets/capture_settings_area.h"
#include "camera_ui/widgets/exposure_popup_base.h"
#include "camera_ui/widgets/save_config_dlg.h"
#include "sim/simulated_bus.h"
#include "tests/camera_ui/test_clock.h"
#include "tests/camera_ui/unplug_harness.h"
#include "ui/framework/framework_ids.h"

namespace camera_ui::test {
namespace {

using Step = UnplugStep<CCameraFrame>;
using Case = DialogCase<CCameraFrame>;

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

const Case kCases[] = {
    {"property, first page", [](const Step& s) { PropertyPage(s, 0); }},
    {"property, image adjust", [](const Step& s) { PropertyPage(s, 1); }},
    {"property, parameters", [](const Step& s) { PropertyPage(s, 2); }},
    {"capture settings",
     [](const Step& s) {
       ModelessDialog(s, CaptureSettingsArea::ID_SNAP_CONFIG,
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
  RunEveryCase(harness, kCases);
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
