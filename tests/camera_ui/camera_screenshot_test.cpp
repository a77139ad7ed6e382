// Starts Orvex on a real X server (Xvfb) with the simulated colour camera, as
// "--simulate-camera=xav" does, lets the camera window open and show its live
// image, opens the exposure pop-up from its button and sets a shorter
// exposure there, saves pictures of the pop-up and of the window as the X
// server drew them, and checks the pop-up's controls, the toolbar, the status
// bar with its meter, and the camera's eight colour patches in the preview:
// white, red, green, blue over grey, cyan, magenta, yellow.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPixmap>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QWindow>

#include "app/image_document_classes.h"
#include "app/main_frame.h"
#include "app/qvview_app.h"
#include "camera_ui/core/camera_calls.h"
#include "camera_ui/core/camera_messages.h"
#include "camera_ui/widgets/camera_frame.h"
#include "camera_ui/widgets/camera_preview_wnd.h"
#include "camera_ui/widgets/exposure_area.h"
#include "camera_ui/widgets/exposure_popup_base.h"
#include "camera_ui/widgets/exposure_time_ctrl.h"
#include "camera_ui/widgets/preview_surface.h"
#include "camera_ui/widgets/solid_progress_bar.h"
#include "camera_ui/widgets/time_field_edit.h"
#include "tests/ui/gui_test_util.h"
#include "tests/ui/screenshot_util.h"
#include "ui/controls/image_slider_ctrl.h"
#include "ui/controls/shaded_owner_button.h"
#include "ui/framework/command_bars.h"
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

// The centre of patch i (row by row) in the camera window's picture.
QPoint PatchCentre(CCameraFrame& camera, int i) {
  const QRect preview = InFrame(&camera.Preview().Surface(), &camera);
  return {preview.left() + preview.width() * (2 * (i % 4) + 1) / 8,
          preview.top() + preview.height() * (2 * (i / 4) + 1) / 4};
}

// Opens the exposure pop-up from the toolbar's button, checks and keeps its
// picture (check box, time control and slider on light blue, standing on
// the toolbar at the button), types the milliseconds into its time control
// with the camera's auto exposure off, and closes it by activating the
// camera window, as a click elsewhere does.
void SetExposureInPopup(CCameraFrame& camera, int ms) {
  QWidget* button =
      camera.Bars().ToolBarWidget(CCameraFrame::kToolBar, CCameraFrame::ID_CAMERA_EXPOSURE);
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton);
  CExposurePopupBase* popup = nullptr;
  for (const auto& extension : camera.Extensions()) {
    if (auto* area = dynamic_cast<camera_ui::ExposureArea*>(extension.get()))
      popup = area->Popup();
  }
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(ui::test::PumpUntil(
      [&] { return popup->windowHandle() != nullptr && popup->windowHandle()->isExposed(); }));
  ui::test::PumpUntil([] { return false; }, 300);

  const QPoint bar = camera.CameraBar()->mapToGlobal(QPoint(0, 0));
  // On the toolbar, or under it when that is above the screen's top (the
  // window has no caption here and stands at the top): never over the button.
  const QRect available = camera.screen()->availableGeometry();
  const int above = bar.y() - popup->frameGeometry().height();
  EXPECT_EQ(popup->frameGeometry().top(),
            above >= available.top() ? above : bar.y() + camera.CameraBar()->height());
  EXPECT_EQ(popup->frameGeometry().left(), bar.x() + button->geometry().left() - 35);
  // The camera's auto exposure off, so the time can be set.
  if (popup->AeChecked()) {
    QTest::mouseClick(&popup->AeCheck(), Qt::LeftButton);
    ui::test::PumpUntil([] { return false; }, 100);
  }
  // From the screen, as it shows over the camera window.
  const QRect placed = popup->frameGeometry();
  const QImage shot = popup->screen()
                          ->grabWindow(0, placed.x(), placed.y(), placed.width(), placed.height())
                          .toImage();
  ASSERT_EQ(shot.size(), popup->size());
  ASSERT_TRUE(shot.save(QStringLiteral("orvex_exposure_popup.png")));
  int light_blue = 0;
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x)
      light_blue += shot.pixelColor(x, y) == QColor(177, 204, 255) ? 1 : 0;
  }
  EXPECT_GT(light_blue, shot.width() * shot.height() / 5) << "the pop-up's light blue";
  EXPECT_GT(Colours(shot, QRect(2, 5, 140, 35)), 4) << "the time control";
  EXPECT_GT(Colours(shot, QRect(5, 40, 115, 18)), 3) << "the slider";
  EXPECT_GT(Colours(shot, QRect(10, 58, 14, 14)), 1) << "the check box";
  EXPECT_GT(Colours(shot, QRect(26, 58, 90, 13)), 1) << "\"Auto-Exposure\"";

  CExposureTimeCtrl& time = popup->TimeCtrl();
  const QString digits = QString::number(ms);
  QTest::keyClicks(&time.TimeEdit(), digits.left(1));
  ui::test::Pump();
  QTest::keyClicks(&time.EntryEdit(), digits.mid(1));
  time.YesButton().click();
  ui::test::Pump();
  EXPECT_EQ(popup->Slider().GetPos(), ms);

  QPointer<CExposurePopupBase> open = popup;
  camera.activateWindow();
  EXPECT_TRUE(ui::test::PumpUntil([&] { return open.isNull(); })) << "a click elsewhere closes it";
  EXPECT_EQ(camera.BusyState(), camera_ui::kIdle);
}

TEST(CameraScreenshot, TheCameraWindowShowsItsBarsAndTheLivePatches) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
      << "run under Xvfb: this test needs an X server";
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
  ASSERT_TRUE(app.InitInstance({QStringLiteral("/nosplash")}));
  ASSERT_TRUE(ui::test::PumpUntil([&] { return app.MainFrame()->CameraWindow() != nullptr; }));
  auto* camera = dynamic_cast<CCameraFrame*>(app.MainFrame()->CameraWindow());
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->Param().nType, 30);
  PreviewSurface& surface = camera->Preview().Surface();
  // The live image has been painted a few times.
  ASSERT_TRUE(ui::test::PumpUntil([&] { return surface.Slot().Taken() >= 3; }, 60000));
  // The model's first-run exposure (200 ms) saturates the simulated sensor's
  // lighter patches: the user brings it down to 20 ms in the pop-up, and the
  // patches below are told apart at that exposure.
  SetExposureInPopup(*camera, 20);
  EXPECT_EQ(camera->Param().Exposure.nValue, 20);
  unsigned exposure = 0;
  EXPECT_EQ(calls->GetExposureTime(exposure), 1);
  EXPECT_EQ(exposure, 20u);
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
    const QColor colour = MeanAround(image, PatchCentre(*camera, i));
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
