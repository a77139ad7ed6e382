// The camera frame's two settings dialogs on a real X server (Xvfb), opened
// from a frame on the simulated cameras: each page (the "Main" page in both
// exposure modes, "Image Adjust", "Parameter", "Snap", "Video",
// "Resolution") is kept as a PNG as the server drew it, and checked: the tab
// titles, OK and Cancel under the tabs, the page on the dialogs' light blue,
// and its controls drawn in their templates' order from top to bottom.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QWindow>

#include "camera_api/qvvcamera.h"
#include "camera_ui/core/camera_calls.h"
#include "camera_ui/widgets/camera_dialogs_area.h"
#include "camera_ui/widgets/camera_frame.h"
#include "camera_ui/widgets/camera_property_dlg.h"
#include "camera_ui/widgets/capture_settings_area.h"
#include "camera_ui/widgets/exposure_page.h"
#include "camera_ui/widgets/image_adjust_page.h"
#include "camera_ui/widgets/parameter_page.h"
#include "camera_ui/widgets/resolution_page.h"
#include "camera_ui/widgets/save_config_dlg.h"
#include "camera_ui/widgets/snap_save_page.h"
#include "camera_ui/widgets/video_save_page.h"
#include "platform/paths.h"
#include "sim/simulated_bus.h"
#include "tests/ui/gui_test_util.h"
#include "tests/ui/screenshot_util.h"
#include "ui/controls/handle_combo_box.h"
#include "ui/controls/hover_icon_button.h"
#include "ui/controls/sys_colors.h"
#include "ui/framework/profile.h"
#include "ui/framework/resource_tables.h"
#include "ui/framework/scripted_dialog_service.h"
#include "ui/resources/program_resources.h"

namespace camera_ui {
namespace {

using ui::test::Colours;
using ui::test::InFrame;

const QColor kLightBlue(216, 231, 252);

// Compares channel by channel with a tolerance of 12, so red may run from 204 to 228 and green
// from 219 to 243. An exact match would miss the groups, which the style shades slightly.
bool NearLightBlue(const QColor& c) {
  return std::abs(c.red() - kLightBlue.red()) <= 12 &&
         std::abs(c.green() - kLightBlue.green()) <= 12 &&
         std::abs(c.blue() - kLightBlue.blue()) <= 12;
}

// One page to shoot: file is both the PNG's name, relative to the working folder, and the trace
// text on a failure. The ids in order are looked up with the page's Control(), so each must exist
// on that page.
struct PageShot {
  const char* file;
  int tab;
  QString title;
  // Control ids from the top of the page down.
  std::vector<int> order;
};

class SettingsScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Settings left by an earlier run are deleted before the profile is created. The result of
    // std::remove is ignored because a missing file is fine.
    for (const char* file : {"/QUORVEL.ini", "/CMOSXav.reg", "/CCDXomII.reg"})
      std::remove((platform::ConfigFolder() + file).c_str());
    profile = std::make_unique<ui::Profile>();
  }
  void TearDown() override {
    // The QPointer is null when the test's frame has already been deleted, or was never opened,
    // and then there is nothing left to close.
    if (frame != nullptr) {
      frame->close();
      ui::test::Pump();
    }
    // The bus and the library's camera selection are shared by the whole process, so both are
    // reset here, after the frame is gone, for the next test.
    QvVCamera_SetCamera(-1);
    bus.Select(sim::CameraModel::kNone);
  }
  void Open(sim::CameraModel model, int type, bool long_exposure) {
    // The model has to be on the bus before the library looks for cameras in the next call.
    bus.Select(model);
    ASSERT_EQ(QvVCamera_ReflashCamera(), 1);
    CameraFrameEnvironment environment;
    environment.default_save_path = [] { return QStringLiteral("/pictures"); };
    // The frame only borrows the profile, which the fixture keeps until after TearDown has closed
    // the frame.
    environment.profile = profile.get();
    environment.parts = DefaultCameraFrameParts();
    frame = CCameraFrame::Open(type, long_exposure, *calls, std::move(environment));
    ASSERT_NE(frame, nullptr);
    // Finds the two extensions by type. The frame owns them, so these pointers are valid only
    // while it lives, and each Open replaces them.
    for (const auto& extension : frame->Extensions()) {
      if (auto* found = dynamic_cast<CameraDialogsArea*>(extension.get()))
        area = found;
      if (auto* found = dynamic_cast<CaptureSettingsArea*>(extension.get()))
        settings = found;
    }
    ASSERT_NE(area, nullptr);
    ASSERT_NE(settings, nullptr);
  }

  // Shows each page of the dialog, keeps its picture and checks it.
  void ShootPages(QDialog& dialog, QTabWidget& tabs, const QPushButton& ok,
                  const QPushButton& cancel, const std::vector<PageShot>& pages) {
    // The dialog has no window handle until its native window exists, and the server has nothing
    // to grab until that window is exposed.
    ASSERT_TRUE(ui::test::PumpUntil(
        [&] { return dialog.windowHandle() != nullptr && dialog.windowHandle()->isExposed(); }));
    for (const PageShot& page : pages) {
      SCOPED_TRACE(page.file);
      tabs.setCurrentIndex(page.tab);
      dialog.raise();
      dialog.activateWindow();
      // The condition is never true, so this handles events for the full 300, giving the server
      // time to draw the newly chosen tab. The result is therefore ignored.
      ui::test::PumpUntil([] { return false; }, 300);
      // Reads the pixels back from the screen instead of rendering the widget again. A window on
      // top would be in the picture too, hence the raise before it.
      const QImage shot = dialog.screen()->grabWindow(dialog.winId()).toImage();
      ASSERT_FALSE(shot.isNull());
      // Saved ahead of the checks, so a page that fails them still leaves its picture to look at.
      ASSERT_TRUE(shot.save(QString::fromLatin1(page.file)));
      EXPECT_EQ(tabs.tabText(page.tab), page.title);

      const QRect tab_area = InFrame(&tabs, &dialog);
      for (const QPushButton* button : {&ok, &cancel}) {
        const QRect placed = InFrame(button, &dialog);
        // QRect::bottom() is the last row inside the rectangle, top + height - 1, so a button
        // directly below the tabs passes.
        EXPECT_GE(placed.top(), tab_area.bottom()) << "under the tabs";
        EXPECT_LE(placed.bottom(), dialog.height());
        EXPECT_GT(Colours(shot, placed), 2) << "drawn";
      }
      EXPECT_LT(InFrame(&ok, &dialog).right(), InFrame(&cancel, &dialog).left());

      auto* shown = dynamic_cast<CCameraPage*>(tabs.widget(page.tab));
      ASSERT_NE(shown, nullptr);
      const QRect page_area = InFrame(shown, &dialog);
      // The page and its groups (which the style shades a little) on the
      // light blue.
      int light_blue = 0;
      // Every second pixel of every second row is tested, about a quarter of the page.
      for (int y = page_area.top(); y <= page_area.bottom(); y += 2) {
        for (int x = page_area.left(); x <= page_area.right(); x += 2)
          light_blue += NearLightBlue(shot.pixelColor(x, y)) ? 1 : 0;
      }
      // Dividing by 4 gives the number of samples and by 2 half of them. A 400 x 300 page has
      // 30000 samples, of which more than 15000 must be light blue.
      EXPECT_GT(light_blue, page_area.width() * page_area.height() / 4 / 2)
          << "the page's light blue";
      // Starts over for each page; -1 lets the first control sit at row 0.
      int last_top = -1;
      for (int id : page.order) {
        const QWidget* control = shown->Control(id);
        ASSERT_NE(control, nullptr) << id;
        EXPECT_TRUE(control->isVisible()) << id;
        const QRect placed = InFrame(control, &dialog);
        EXPECT_TRUE(page_area.contains(placed)) << id;
        // Strictly greater, so two controls with the same top fail: a page's list may name only
        // one control from each row.
        EXPECT_GT(placed.top(), last_top) << id << " comes below the one before";
        last_top = placed.top();
        EXPECT_GT(Colours(shot, placed), 1) << id << " is drawn";
      }
    }
  }

  sim::SimulatedBus& bus = sim::SimulatedBus::Instance();
  std::unique_ptr<CameraCalls> calls = MakeQvVCameraCalls();
  std::unique_ptr<ui::Profile> profile;
  ui::ScopedScriptedDialogs dialogs;
  QPointer<CCameraFrame> frame;
  CameraDialogsArea* area = nullptr;
  CaptureSettingsArea* settings = nullptr;
};

TEST_F(SettingsScreenshotTest, ThePropertyDialogsPages) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
      << "run under Xvfb: this test needs an X server";
  using E = CExposurePage;
  using A = CImageAdjustPage;
  using P = CParameterPage;
  // The exposure mode is fixed when the frame opens, so each round opens a new frame on its own
  // camera.
  for (bool long_exposure : {false, true}) {
    SCOPED_TRACE(long_exposure);
    if (long_exposure)
      Open(sim::CameraModel::kXomII, 36, true);
    else
      Open(sim::CameraModel::kXav, 30, false);
    frame->ExecuteCommand(CCameraFrame::ID_CAMERA_PROPERTY);
    CCameraPropertyDlg* dialog = area->PropertyDialog();
    ASSERT_NE(dialog, nullptr);
    std::vector<PageShot> pages;
    // With long exposure the Main page starts with kAutoExposure and has kUpdateTime below the
    // slider; otherwise it starts with kAeTargetSlider and has kTimeCtrl above the slider. The
    // other two pages are shot only in the second case.
    if (long_exposure) {
      pages.push_back({"orvex_property_main_long.png",
                       0,
                       QStringLiteral("Main"),
                       {E::kAutoExposure, E::kManualExposure, E::kExposureSlider, E::kUpdateTime,
                        E::kGainText, E::kGainSlider, E::kWhiteBalance, E::kDefault}});
    } else {
      pages.push_back({"orvex_property_main.png",
                       0,
                       QStringLiteral("Main"),
                       {E::kAeTargetSlider, E::kManualExposure, E::kTimeCtrl, E::kExposureSlider,
                        E::kGainText, E::kGainSlider, E::kWhiteBalance, E::kDefault}});
      pages.push_back({"orvex_property_image_adjust.png",
                       1,
                       QStringLiteral("Image Adjust"),
                       {A::kGammaEdit, A::kContrastEdit, A::kSaturationEdit, A::kColorEnhancement,
                        A::kMonochrome, A::kHFlip, A::kUseBackCorrection}});
      pages.push_back({"orvex_property_parameter.png",
                       2,
                       QStringLiteral("Parameter"),
                       {P::kRedSlider, P::kGreenSlider, P::kBlueSlider, P::kNormalSpeed,
                        P::kHighSpeed, P::kTeamA, P::kLoadAtNextStart}});
    }
    ShootPages(*dialog, dialog->Tabs(), dialog->OkButton(), dialog->CancelButton(), pages);
    // Closed before the next round puts another camera on the bus.
    frame->close();
    ui::test::Pump();
  }
}

TEST_F(SettingsScreenshotTest, TheCaptureSettingsPages) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
      << "run under Xvfb: this test needs an X server";
  using S = CSnapSavePage;
  using V = CVideoSavePage;
  using R = CResolutionPage;
  Open(sim::CameraModel::kXav, 30, false);
  // Set before the command opens the dialog, which starts from these values; ResLock is what
  // Locked() reports further down.
  frame->Param().Snap.bConfig = 1;
  frame->Param().Snap.bTimeStamp = 0;
  frame->Param().Snap.bLapse = 1;
  frame->Param().ResLock = 1;
  frame->ExecuteCommand(CaptureSettingsArea::ID_SNAP_CONFIG);
  CSaveConfigDlg* dialog = settings->CaptureSettingsDialog();
  ASSERT_NE(dialog, nullptr);
  ShootPages(*dialog, dialog->Tabs(), dialog->OkButton(), dialog->CancelButton(),
             {{"orvex_capture_snap.png",
               0,
               QStringLiteral("Snap"),
               {S::kUseSaveDialog, S::kUseSaveConfig, S::kName, S::kTimeStamp, S::kTimeLapse,
                S::kInterval, S::kFrames, S::kFineMode}},
              {"orvex_capture_video.png",
               1,
               QStringLiteral("Video"),
               {V::kUseSaveDialog, V::kUseSaveConfig, V::kName, V::kTimeStamp, V::kCompressor,
                V::kUseTimeLimit, V::kTimeLimit}},
              {"orvex_capture_resolution.png",
               2,
               QStringLiteral("Resolution"),
               {R::kPreview, R::kLock, R::kCapture}}});

  // Locked, a bracket joins the lock to both lists.
  CResolutionPage& page = dialog->ResolutionPage();
  ASSERT_TRUE(page.Locked());
  // ShootPages leaves its last page showing, so "Resolution" must stay last in the list above for
  // this grab to show the bracket.
  const QImage shot = dialog->screen()->grabWindow(dialog->winId()).toImage();
  const QColor bracket = ui::SysColor(page.palette(), ui::COLOR_3DDKSHADOW);
  const QRect lock = InFrame(&page.LockButton(), dialog);
  for (const QWidget* list :
       {static_cast<QWidget*>(&page.PreviewList()), static_cast<QWidget*>(&page.CaptureList())}) {
    const QRect placed = InFrame(list, dialog);
    // A point on the bracket's horizontal arm, at the list's mid-height. With the lock's centre at
    // x = 40 and the list's left edge at 100, it is x = 70.
    const QPoint between((lock.center().x() + placed.left()) / 2, placed.center().y());
    // name() gives "#rrggbb", so only the visible colour is compared, not how each QColor stores
    // it.
    EXPECT_EQ(shot.pixelColor(between).name(), bracket.name());
    // A point on the vertical arm, halfway from the list's centre to the lock's nearer edge: its
    // top for the preview list, its bottom for the capture list. A centre at 50 and a lock top at
    // 110 give y = 80.
    const int y =
        (placed.center().y() + (list == &page.PreviewList() ? lock.top() : lock.bottom())) / 2;
    EXPECT_EQ(shot.pixelColor(lock.center().x(), y).name(), bracket.name());
  }
  EXPECT_GT(Colours(shot, InFrame(&page.LockButton(), dialog)), 4) << "the lock's icon";
}

}  // namespace
}  // namespace camera_ui

int main(int argc, char** argv) {
  // QApplication picks its platform plugin when constructed, so this must come first. Without a
  // DISPLAY the platform is left alone, and the tests stop at their "xcb" check.
  if (!qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);
  // Tests close their frames and go on to open others; closing the last window must not quit the
  // application.
  QApplication::setQuitOnLastWindowClosed(false);
  ui::SetResources(&ui::res::ProgramResources());
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
