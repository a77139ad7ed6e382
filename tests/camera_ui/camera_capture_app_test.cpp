// Orvex with the simulated colour camera, as "--simulate-camera=xav" runs it:
// "Camera Snap" writes a picture into the save folder and the start page
// lists it, a time lapse writes its series, and "Camera Record" writes an
// AVI that plays, holding at least the frames the status bar counted, whose
// count leaves the status bar when the recording stops.
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>

#include "app/image_document_classes.h"
#include "app/main_frame.h"
#include "app/qvview_app.h"
#include "camera_ui/core/camera_calls.h"
#include "camera_ui/core/camera_messages.h"
#include "camera_ui/widgets/camera_frame.h"
#include "camera_ui/widgets/camera_preview_wnd.h"
#include "camera_ui/widgets/capture_area.h"
#include "imaging/widgets/start_page.h"
#include "media/video_compressors.h"
#include "tests/camera_ui/test_clock.h"
#include "tests/media/avi_probe.h"
#include "tests/ui/gui_test_util.h"
#include "ui/framework/scripted_dialog_service.h"

namespace {

namespace fs = std::filesystem;
using ui::test::PumpUntil;

TEST(CameraCaptureApp, SnapTimeLapseAndRecordWithTheSimulatedCamera) {
  // The camera alone moves the clock (it waits for its frames in short
  // steps), so time-lapse intervals pass as fast as frames come.
  camera_ui::test::TestClock clock(true, 5);
  platform::ScopedClock scoped(clock);
  ui::ScopedDialogService dialogs(std::make_unique<ui::ScriptedDialogService>());
  const std::unique_ptr<camera_ui::CameraCalls> calls = camera_ui::MakeQvVCameraCalls();
  CQvViewApp app;
  app.SetDocumentClasses(app::ImageDocumentClasses(app.DocumentHost()));
  app.Windows().open_usb_camera = [&](int id, bool long_exposure) -> ui::FrameWindow* {
    CameraFrameEnvironment environment;
    environment.main_window = app.MainFrame()->GetSafeHwnd();
    environment.default_save_path = [&app] { return app.DefaultSavePath(); };
    environment.profile = &app.GetProfile();
    environment.parts = camera_ui::DefaultCameraFrameParts();
    return CCameraFrame::Open(id, long_exposure, *calls, std::move(environment));
  };
  ASSERT_TRUE(app.InitInstance({}));
  ASSERT_TRUE(PumpUntil([&] { return app.MainFrame()->CameraWindow() != nullptr; }));
  auto* camera = dynamic_cast<CCameraFrame*>(app.MainFrame()->CameraWindow());
  ASSERT_NE(camera, nullptr);
  ASSERT_TRUE(
      PumpUntil([&] { return camera->Preview().Pipeline().GetCounts().displayed >= 3; }, 60000));
  const auto* start_page = dynamic_cast<const StandInStartPageList*>(&app.StartPage());
  ASSERT_NE(start_page, nullptr);
  const fs::path folder = app.DefaultSavePath().toStdString();
  fs::create_directories(folder);

  camera_ui::CameraParam& param = camera->Param();
  param.Snap.bConfig = 1;
  param.Snap.bTimeStamp = 0;
  param.Snap.uiFiletype = 2;
  const auto idle = [&] { return camera->BusyState() == camera_ui::kIdle; };

  ASSERT_TRUE(camera->ExecuteCommand(camera_ui::CaptureArea::ID_CAMERA_SNAP));
  ASSERT_TRUE(PumpUntil(idle, 60000));
  EXPECT_TRUE(fs::exists(folder / "Vq.bmp"));

  param.Snap.bLapse = 1;
  param.Snap.nCount = 3;
  param.Snap.nSpace = 1;
  ASSERT_TRUE(camera->ExecuteCommand(camera_ui::CaptureArea::ID_CAMERA_SNAP));
  ASSERT_TRUE(PumpUntil(idle, 60000));
  for (const char* name : {"Vq_1.bmp", "Vq-1.bmp", "Vq-2.bmp"})
    EXPECT_TRUE(fs::exists(folder / name)) << name;

  param.Video.bConfig = 1;
  param.Video.bTimeStamp = 0;
  param.Video.Compress = static_cast<std::int32_t>(media::MakeFourCC('X', 'V', 'I', 'D'));
  ASSERT_TRUE(camera->ExecuteCommand(camera_ui::CaptureArea::ID_CAMERA_RECORD));
  ASSERT_TRUE(camera->IsRecording());
  // The display thread posts a count for every frame it writes, and one pump
  // delivers all that queued meanwhile: the pane shows the latest count and
  // can step over any one number on a busy machine, so wait for five or more.
  const auto frames_counted = [&] {
    const QString text = camera->GetPaneText(0);
    const QString label = QStringLiteral("Frame Count:  ");
    return text.startsWith(label) ? text.mid(label.size()).toInt() : 0;
  };
  ASSERT_TRUE(PumpUntil([&] { return frames_counted() >= 5; }, 60000))
      << camera->GetPaneText(0).toStdString();
  const int counted = frames_counted();
  ASSERT_TRUE(camera->ExecuteCommand(camera_ui::CaptureArea::ID_CAMERA_RECORD));
  const QString video = QString::fromStdString((folder / "Vq.avi").string());
  ASSERT_TRUE(PumpUntil([&] { return start_page->Files().contains(video); }, 60000));
  const media::test::AviProbe probe = media::test::ProbeAvi(video.toStdString());
  EXPECT_GE(probe.frames_decoded, counted);
  // The count leaves the status bar with the recording, and the counts the
  // display thread posted before the stop do not bring it back.
  EXPECT_EQ(camera->GetPaneText(0), QStringLiteral("Ready"));

  QStringList pictures;
  for (const char* name : {"Vq.bmp", "Vq_1.bmp", "Vq-1.bmp", "Vq-2.bmp"})
    pictures << QString::fromStdString((folder / name).string());
  for (const QString& picture : pictures)
    EXPECT_TRUE(start_page->Files().contains(picture)) << picture.toStdString();

  app.MainFrame()->close();
  ui::test::Pump();
}

}  // namespace

int main(int argc, char** argv) {
  // The program's "--simulate-camera=xav".
  qputenv("ORVEX_SIMULATE_CAMERA", "xav");
  QApplication qt_app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
