// Orvex with the simulated webcams (ORVEX_SIMULATE_CAMERA=v4l2, set for this
// test) put together as the program is: the camera start offers the devices,
// the chosen one opens in the video-device window, and pulling that camera
// out is seen by the hot-plug listener's walk of the simulated bus, which
// closes the window and names the start page's first entry "Video" again.
#include <gtest/gtest.h>

#include <QApplication>

#include "app/image_document_classes.h"
#include "app/main_frame.h"
#include "app/qvview_app.h"
#include "camera_ui/core/camera_calls.h"
#include "camera_ui/core/ds_camera_calls.h"
#include "camera_ui/widgets/ds_camera_frame.h"
#include "camera_ui/widgets/select_ds_camera_dlg.h"
#include "imaging/widgets/start_page.h"
#include "program/camera_windows.h"
#include "sim/simulated_v4l2.h"
#include "tests/ui/gui_test_util.h"
#include "ui/controls/handle_combo_box.h"
#include "ui/framework/scripted_dialog_service.h"

namespace {

TEST(VideoDeviceApp, TheChosenWebcamOpensAndPullingItOutClosesItsWindow) {
  ui::ScopedScriptedDialogs dialogs;
  dialogs->AnswerModal([](QDialog& dialog) {
    static_cast<CSelectDSCameraDlg&>(dialog).Combo().setCurrentIndex(1);
    return ui::IDOK;
  });
  const std::unique_ptr<camera_ui::CameraCalls> usb_calls = camera_ui::MakeQvVCameraCalls();
  const std::unique_ptr<camera_ui::DSCameraCalls> video_calls = camera_ui::MakeQvDirectXCalls();
  CQvViewApp app;
  app.SetDocumentClasses(app::ImageDocumentClasses(app.DocumentHost()));
  auto start_page = std::make_unique<StandInStartPageList>();
  StandInStartPageList& list = *start_page;
  app.SetStartPageList(std::move(start_page));
  InstallCameraWindows(app, *usb_calls, *video_calls);
  ASSERT_TRUE(app.InitInstance({QStringLiteral("/nosplash")}));
  ASSERT_TRUE(ui::test::PumpUntil([&] { return app.MainFrame()->CameraWindow() != nullptr; }));
  auto* camera = dynamic_cast<CDSCameraFrame*>(app.MainFrame()->CameraWindow());
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->DeviceIndex(), 1);
  // The window is named for its camera.
  EXPECT_EQ(camera->windowTitle(), QStringLiteral("Orvex HD Camera"));
  ASSERT_TRUE(ui::test::PumpUntil(
      [&] { return camera->Param().nState == camera_ui::kCameraRunning; }, 30000));
  list.SetItemFile(0, QStringLiteral("something else"));

  // The webcam (EB1A:2761 on the bus) is pulled out; the listener's next walk
  // sees it go.
  sim::SimulatedV4l2::Instance().Unplug(0);
  ASSERT_TRUE(
      ui::test::PumpUntil([&] { return app.MainFrame()->CameraWindow() == nullptr; }, 30000));
  EXPECT_EQ(list.FirstEntry(), QStringLiteral("Video"));
  EXPECT_TRUE(dialogs->MessageTexts().isEmpty());

  app.MainFrame()->close();
  ui::test::Pump();
}

}  // namespace

int main(int argc, char** argv) {
  // The program's "--simulate-camera=v4l2".
  qputenv("ORVEX_SIMULATE_CAMERA", "v4l2");
  QApplication qt_app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
