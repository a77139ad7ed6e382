// Starts Orvex on a real X server (Xvfb) with the simulated colour camera, as
// "--simulate-camera=xav" does, lets the camera window open and show its live
// image, saves a picture of the window as the X server drew it, and checks
// the toolbar, the status bar with its meter, and the camera's eight colour
// patches in the preview: white, red, green, blue over grey, cyan, magenta,
// yellow.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

#include "app/main_frame.h"
#include "app/qvview_app.h"
#include "camera_ui/camera_calls.h"
#include "camera_ui/camera_frame.h"
#include "camera_ui/camera_messages.h"
#include "camera_ui/camera_preview_wnd.h"
#include "camera_ui/preview_surface.h"
#include "camera_ui/solid_progress_bar.h"
#include "imaging/document_classes.h"
#include "tests/ui/gui_test_util.h"
#include "tests/ui/screenshot_util.h"
#include "ui/framework/scripted_dialog_service.h"

namespace {

using ui::test::Colours;
using ui::test::InFrame;

// The mean colour of a small square around a point.
QColor MeanAround(const QImage& image, QPoint centre) {
  int r = 0, g = 0, b = 0, n = 0;
  for (int y = centre.y() - 4; y <= centre.y() + 4; ++y) {
    for (int x = centre.x() - 4; x <= centre.x() + 4; ++x) {
      const QColor c = image.pixelColor(x, y);
      r += c.red();
      g += c.green();
      b += c.blue();
      ++n;
    }
  }
  return QColor(r / n, g / n, b / n);
}

// Which of red, green and blue stand out of a colour: a channel well above
// the darkest one counts as lit.
std::string Lit(const QColor& c) {
  const int low = std::min({c.red(), c.green(), c.blue()});
  const int high = std::max({c.red(), c.green(), c.blue()});
  if (high - low < 40)
    return "rgb";
  std::string lit;
  if (c.red() - low >= 40)
    lit += 'r';
  if (c.green() - low >= 40)
    lit += 'g';
  if (c.blue() - low >= 40)
    lit += 'b';
  return lit;
}

TEST(CameraScreenshot, TheCameraWindowShowsItsBarsAndTheLivePatches) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
      << "run under Xvfb: this test needs an X server";
  ui::ScopedDialogService dialogs(std::make_unique<ui::ScriptedDialogService>());
  const std::unique_ptr<camera_ui::CameraCalls> calls = camera_ui::MakeQvVCameraCalls();
  CQvViewApp app;
  app.SetDocumentClasses(imaging::ImageDocumentClasses());
  app.Windows().open_usb_camera = [&](int id, bool long_exposure) -> ui::FrameWindow* {
    CameraFrameEnvironment environment;
    environment.main_window = app.MainFrame()->GetSafeHwnd();
    environment.default_save_path = [&app] { return app.DefaultSavePath(); };
    environment.profile = &app.GetProfile();
    environment.parts = camera_ui::DefaultCameraFrameParts();
    return CCameraFrame::Open(id, long_exposure, *calls, std::move(environment));
  };
  ASSERT_TRUE(app.InitInstance({QStringLiteral("/nosplash")}));
  ASSERT_TRUE(ui::test::PumpUntil([&] { return app.MainFrame()->CameraWindow() != nullptr; }));
  auto* camera = dynamic_cast<CCameraFrame*>(app.MainFrame()->CameraWindow());
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->Param().nType, 30);
  PreviewSurface& surface = camera->Preview().Surface();
  // The live image has been painted a few times.
  ASSERT_TRUE(ui::test::PumpUntil([&] { return surface.Slot().Taken() >= 3; }, 60000));
  // The model's first-run exposure (200 ms) saturates the simulated sensor's
  // lighter patches: the patches are checked at 20 ms.
  SendMessage(camera->GetSafeHwnd(), camera_ui::WM_SET_EXPOSURE, 20, 0);
  EXPECT_EQ(camera->Param().Exposure.nValue, 20);
  const std::uint64_t taken = surface.Slot().Taken();
  ASSERT_TRUE(ui::test::PumpUntil([&] { return surface.Slot().Taken() >= taken + 3; }, 60000));
  camera->raise();
  ui::test::PumpUntil([] { return false; }, 300);

  const QPixmap shot = camera->screen()->grabWindow(camera->winId());
  ASSERT_FALSE(shot.isNull());
  ASSERT_TRUE(shot.save(QStringLiteral("orvex_camera_window.png")));
  const QImage image = shot.toImage();

  const QRect toolbar = InFrame(camera->CameraBar(), camera);
  const QRect status = InFrame(camera->statusBar(), camera);
  const QRect preview = InFrame(&surface, camera);
  EXPECT_GT(Colours(image, toolbar), 8) << "the toolbar's icons";
  EXPECT_GE(preview.top(), toolbar.bottom());
  EXPECT_EQ(status.bottom(), camera->height() - 1);
  EXPECT_GE(status.top(), preview.bottom());
  EXPECT_GT(camera->Meter().GetPos(), 0) << "the meter shows the brightness";
  EXPECT_GT(Colours(image, InFrame(&camera->Meter(), camera)), 1);

  // The eight patches, row by row.
  const char* expected[8] = {"rgb", "r", "g", "b", "rgb", "gb", "rb", "rg"};
  QColor white, grey;
  for (int i = 0; i < 8; ++i) {
    const QPoint centre(preview.left() + preview.width() * (2 * (i % 4) + 1) / 8,
                        preview.top() + preview.height() * (2 * (i / 4) + 1) / 4);
    const QColor colour = MeanAround(image, centre);
    EXPECT_EQ(Lit(colour), expected[i]) << "patch " << i << ": " << colour.name().toStdString();
    if (i == 0)
      white = colour;
    if (i == 4)
      grey = colour;
  }
  EXPECT_GT(white.value(), grey.value() + 20) << "white is brighter than grey";

  app.MainFrame()->close();
  ui::test::Pump();
}

}  // namespace

int main(int argc, char** argv) {
  // The program's "--simulate-camera=xav".
  qputenv("ORVEX_SIMULATE_CAMERA", "xav");
  if (!qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication qt_app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
