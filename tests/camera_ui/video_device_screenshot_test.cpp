// Starts Orvex on a real X server (Xvfb) with the simulated webcams, as
// "--simulate-camera=v4l2" does, answers the device dialog with the first
// camera, lets the video-device window show its moving picture, saves a
// picture of the window as the X server drew it, and checks the toolbar, the
// picture and the status bar with its meter.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

#include "app/image_document_classes.h"
#include "app/main_frame.h"
#include "app/qvview_app.h"
#include "camera_ui/core/camera_calls.h"
#include "camera_ui/core/ds_camera_calls.h"
#include "camera_ui/widgets/ds_camera_frame.h"
#include "camera_ui/widgets/ds_camera_preview_wnd.h"
#include "camera_ui/widgets/preview_surface.h"
#include "camera_ui/widgets/select_ds_camera_dlg.h"
#include "camera_ui/widgets/solid_progress_bar.h"
#include "program/camera_windows.h"
#include "tests/ui/gui_test_util.h"
#include "tests/ui/screenshot_util.h"
#include "ui/controls/handle_combo_box.h"
#include "ui/framework/scripted_dialog_service.h"

namespace {

using ui::test::Colours;
using ui::test::InFrame;

// The device answer is queued first, because starting the program opens the dialog that uses it.
// From then on the test pumps events until a window exists, its camera runs and frames arrive, and
// only then grabs the pixels and compares them with the widgets' rectangles.
TEST(VideoDeviceScreenshot, TheWebcamWindowShowsItsBarsAndTheMovingPicture) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
      << "run under Xvfb: this test needs an X server";
  ui::ScopedScriptedDialogs dialogs;
  QStringList offered;
  // Runs while the dialog is shown, so the names gathered here are ready for the check after the
  // start.
  dialogs->AnswerModal([&](QDialog& dialog) {
    auto& choice = static_cast<CSelectDSCameraDlg&>(dialog);
    for (int i = 0; i < choice.Combo().count(); ++i)
      offered << choice.Combo().itemText(i);
    choice.Combo().setCurrentIndex(0);
    return ui::IDOK;
  });
  // Declared before the app, which is handed references to them, so they are destroyed after it.
  const std::unique_ptr<camera_ui::CameraCalls> usb_calls = camera_ui::MakeQvVCameraCalls();
  const std::unique_ptr<camera_ui::DSCameraCalls> video_calls = camera_ui::MakeQvDirectXCalls();
  CQvViewApp app;
  app.SetDocumentClasses(app::ImageDocumentClasses(app.DocumentHost()));
  InstallCameraWindows(app, *usb_calls, *video_calls);
  ASSERT_TRUE(app.InitInstance({QStringLiteral("/nosplash")}));
  ASSERT_TRUE(ui::test::PumpUntil([&] { return app.MainFrame()->CameraWindow() != nullptr; }));
  EXPECT_EQ(offered, (QStringList{"Orvex Lab Webcam", "Orvex HD Camera"}));
  auto* camera = dynamic_cast<CDSCameraFrame*>(app.MainFrame()->CameraWindow());
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->DeviceIndex(), 0);
  // After the start wait the picture moves: painted again and again.
  ASSERT_TRUE(ui::test::PumpUntil(
      [&] { return camera->Param().nState == camera_ui::kCameraRunning; }, 60000));
  PreviewSurface& surface = camera->Preview().Surface();
  // A running camera need not have shown anything yet; five frames taken by the surface prove that
  // the picture moves.
  ASSERT_TRUE(ui::test::PumpUntil([&] { return surface.Slot().Taken() >= 5; }, 60000));
  camera->raise();
  // The condition is never true: this only keeps events running until the limit, so that the raise
  // and the last paints reach the X server.
  ui::test::PumpUntil([] { return false; }, 300);

  // Reads the pixels on the screen, so a window lying over this one would be in the picture.
  const QPixmap shot = camera->screen()->grabWindow(camera->winId());
  ASSERT_FALSE(shot.isNull());
  ASSERT_TRUE(shot.save(QStringLiteral("orvex_video_device_window.png")));
  const QImage image = shot.toImage();

  const QRect toolbar = InFrame(camera->CameraBar(), camera);
  const QRect status = InFrame(camera->statusBar(), camera);
  const QRect preview = InFrame(&surface, camera);
  EXPECT_GT(Colours(image, toolbar), 8) << "the toolbar's icons";
  EXPECT_GE(preview.top(), toolbar.bottom());
  // Qt's bottom() is the last row inside: in a window 600 high, a status bar at the lower edge
  // ends at 599.
  EXPECT_EQ(status.bottom(), camera->height() - 1);
  EXPECT_GE(status.top(), preview.bottom());
  // A surface left blank would have a single colour.
  EXPECT_GT(Colours(image, preview), 16) << "the webcam's test picture";
  EXPECT_GT(camera->Meter().GetPos(), 0) << "the meter shows the brightness";
  EXPECT_GT(Colours(image, InFrame(&camera->Meter(), camera)), 1);

  // Closes while the calls and the scripted dialogs still exist; the pump delivers what closing
  // leaves queued.
  app.MainFrame()->close();
  ui::test::Pump();
}

}  // namespace

int main(int argc, char** argv) {
  // The program's "--simulate-camera=v4l2".
  qputenv("ORVEX_SIMULATE_CAMERA", "v4l2");
  // Must come before the QApplication, whose constructor chooses the platform.
  if (!qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication qt_app(argc, argv);
  // Closing the main window must not make Qt quit while the test still pumps events.
  QApplication::setQuitOnLastWindowClosed(false);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
