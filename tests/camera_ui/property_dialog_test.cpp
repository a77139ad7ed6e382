// The camera property dialog on Qt's offscreen platform, opened from a camera
// frame that drives the simulated cameras through the camera library: the
// colour camera (type 30) for the pages' controls as the camera reads them
// back, Cancel and OK, the ways the dialog ends, the parameter teams and
// typed numbers that are not applied; the monochrome camera (type 36) for
// the long-exposure page.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <sstream>

#include "camera_api/qvvcamera.h"
#include "camera_ui/core/back_correction.h"
#include "camera_ui/core/camera_calls.h"
#include "camera_ui/core/camera_messages.h"
#include "camera_ui/core/exposure_steps.h"
#include "camera_ui/core/gain_tables.h"
#include "camera_ui/core/latest_frame_slot.h"
#include "camera_ui/core/slider_conversions.h"
#include "camera_ui/widgets/camera_dialogs_area.h"
#include "camera_ui/widgets/camera_frame.h"
#include "camera_ui/widgets/camera_preview_wnd.h"
#include "camera_ui/widgets/camera_property_dlg.h"
#include "camera_ui/widgets/exposure_page.h"
#include "camera_ui/widgets/exposure_time_ctrl.h"
#include "camera_ui/widgets/image_adjust_page.h"
#include "camera_ui/widgets/long_exposure_page.h"
#include "camera_ui/widgets/parameter_page.h"
#include "camera_ui/widgets/preview_surface.h"
#include "platform/paths.h"
#include "sim/simulated_bus.h"
#include "tests/camera_ui/test_clock.h"
#include "tests/ui/gui_test_util.h"
#include "ui/controls/control_messages.h"
#include "ui/controls/image_slider_ctrl.h"
#include "ui/framework/profile.h"
#include "ui/framework/scripted_dialog_service.h"

namespace camera_ui {
namespace {

using ui::test::Pump;

// The simulated camera waits for its frames in steps of at most this; the
// preview's threads poll in longer ones, which leave the clock alone.
constexpr std::uint64_t kCameraStepMs = 5;

// What the camera holds, through the library's getters.
std::string CameraState(CameraCalls& c) {
  std::ostringstream s;
  int ae = -1;
  std::uint8_t target = 0, gamma = 0, contrast = 0, saturation = 0, speed = 0, light = 0;
  unsigned exposure = 0;
  std::uint16_t gain = 0;
  int red = 0, green = 0, blue = 0, enhance = -1, mono = -1, h = -1, v = -1;
  c.GetAeState(ae);
  c.GetAeTarget(target);
  c.GetExposureTime(exposure);
  c.GetAnalogGain(gain);
  c.GetGamma(gamma);
  c.GetContrast(contrast);
  c.GetSaturation(saturation);
  c.GetColorEnhancement(enhance);
  c.GetMonochrome(mono);
  c.GetMirror(0, h);
  c.GetMirror(1, v);
  c.GetGain(red, green, blue);
  c.GetFrameSpeed(speed);
  c.GetLightFrquency(light);
  s << "ae " << ae << " target " << int{target} << " exposure " << exposure << " gain " << gain
    << " gamma " << int{gamma} << " contrast " << int{contrast} << " saturation " << int{saturation}
    << " enhance " << enhance << " mono " << mono << " mirror " << h << v << " rgb " << red << '/'
    << green << '/' << blue << " speed " << int{speed} << " light " << int{light};
  return s.str();
}

// The record's fields the dialog can change.
std::string RecordState(const CameraParam& p) {
  std::ostringstream s;
  const auto range = [&](const char* name, const CameraRange& r) {
    s << name << ' ' << r.bSupported << ':' << r.nMin << ".." << r.nMax << '=' << r.nValue << ' ';
  };
  const auto flag = [&](const char* name, const CameraSwitch& f) {
    s << name << ' ' << f.bSupported << '=' << f.nValue << ' ';
  };
  flag("ae", p.Ae);
  range("exposure", p.Exposure);
  range("target", p.AeTarget);
  range("gain", p.Gain);
  range("gamma", p.Gamma);
  range("contrast", p.Contrast);
  range("saturation", p.Saturation);
  flag("enhance", p.ColorEnhance);
  flag("correction", p.BackCorrection);
  flag("h", p.HMirror);
  flag("v", p.VMirror);
  flag("mono", p.Monochrome);
  range("red", p.RedGain);
  range("green", p.GreenGain);
  range("blue", p.BlueGain);
  flag("speed", p.FrameSpeed);
  flag("light", p.LightFrequency);
  flag("b2rgb", p.B2RGB);
  s << "team " << int{p.byTeam} << '/' << int{p.byNextTeam} << " soft " << p.bSoftwareAe << " auto "
    << p.bAutoSpeed << " fine " << p.bFineMode;
  return s.str();
}

class PropertyDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A camera new to this computer, with no parameter teams yet.
    for (const char* file : {"/QUORVEL.ini", "/CMOSXav.reg", "/CCDXomII.reg"})
      std::remove((platform::ConfigFolder() + file).c_str());
    profile = std::make_unique<ui::Profile>();
    for (const char* section : {"FileSave", "VideoSave", "Cross", "KrxXavN", "KryXomIIBW"})
      profile->RemoveProfileEntry(QString::fromLatin1(section));
  }
  void TearDown() override {
    if (frame != nullptr) {
      frame->close();
      Pump();
    }
    QvVCamera_SetCamera(-1);
    bus.Select(sim::CameraModel::kNone);
  }

  // Opens a frame on the simulated camera of the type, its own auto exposure
  // off (so nothing moves the exposure but the test), and the dialog.
  void Open(sim::CameraModel model, int type, bool long_exposure = false) {
    bus.Select(model);
    ASSERT_EQ(QvVCamera_ReflashCamera(), 1);
    // The colour camera's smallest picture keeps the preview's work small.
    if (model == sim::CameraModel::kXav)
      profile->WriteProfileInt(QStringLiteral("KrxXavN"), QStringLiteral("Preview"), 3);
    ASSERT_EQ(QvVCameraGetCameraID().id, type);
    CameraFrameEnvironment environment;
    environment.default_save_path = [] { return QStringLiteral("/pictures"); };
    environment.profile = profile.get();
    environment.parts = DefaultCameraFrameParts();
    frame = CCameraFrame::Open(type, long_exposure, *calls, std::move(environment));
    ASSERT_NE(frame, nullptr);
    Pump();
    ASSERT_EQ(frame->Param().nState, kCameraRunning);
    // The first start's white balance takes the next frame.
    SettleFrames();
    frame->Param().Ae.nValue = 0;
    calls->SetAeState(0);
    // The record takes what the auto exposure had reached.
    SendMessage(frame->GetSafeHwnd(), WM_CAMERA_READ_PARAMS, 0, 0);
    for (const auto& extension : frame->Extensions()) {
      if (auto* found = dynamic_cast<CameraDialogsArea*>(extension.get()))
        area = found;
    }
    ASSERT_NE(area, nullptr);
  }
  // Waits until the camera has given two more frames: a white balance
  // asked for has then run.
  void SettleFrames() {
    const auto shown = [&] { return frame->Preview().Pipeline().GetCounts().displayed; };
    const std::uint64_t before = shown();
    ASSERT_TRUE(test::WaitFor([&] {
      Pump();
      return shown() >= before + 2;
    }));
  }
  CCameraPropertyDlg* OpenDialog() {
    frame->ExecuteCommand(CCameraFrame::ID_CAMERA_PROPERTY);
    Pump();
    return area->PropertyDialog();
  }
  CCameraPropertyDlg& Dialog() { return *area->PropertyDialog(); }
  // A slider moved by the user: its position, then its message to the page.
  static void MoveSlider(CCameraPage& page, int id, int position) {
    auto* slider = page.ControlAs<ui::CImageSliderCtrl>(id);
    ASSERT_NE(slider, nullptr) << id;
    slider->SetPos(position);
    SendMessage(page.GetSafeHwnd(), ui::WM_SLIDER_MOVED, static_cast<WPARAM>(id),
                static_cast<LPARAM>(slider->GetPos()));
    Pump();
  }
  // Replaces an edit's text as a user types it.
  static void Type(CCameraPage& page, int id, const QString& text) {
    auto* edit = page.ControlAs<QLineEdit>(id);
    ASSERT_NE(edit, nullptr) << id;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
    Pump();
  }
  // Replaces an edit's text at once, as a paste does.
  static void Paste(CCameraPage& page, int id, const QString& text) {
    auto* edit = page.ControlAs<QLineEdit>(id);
    ASSERT_NE(edit, nullptr) << id;
    QGuiApplication::clipboard()->setText(text);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    Pump();
  }
  static void Click(CCameraPage& page, int id) {
    auto* button = page.ControlAs<QAbstractButton>(id);
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(button->isEnabled()) << id;
    button->click();
    Pump();
  }
  static int Slider(CCameraPage& page, int id) {
    return page.ControlAs<ui::CImageSliderCtrl>(id)->GetPos();
  }
  static QString Text(CCameraPage& page, int id) { return page.ControlAs<QLineEdit>(id)->text(); }
  // The mean grey of the picture painted once two new frames have come.
  double PictureMean() {
    PreviewSurface& surface = frame->Preview().Surface();
    const std::uint64_t published = surface.Slot().Published();
    EXPECT_TRUE(test::WaitFor([&] {
      Pump();
      return surface.Slot().Published() >= published + 2;
    }));
    const QImage image = surface.grab().toImage();
    double sum = 0;
    for (int y = 0; y < image.height(); y += 4) {
      for (int x = 0; x < image.width(); x += 4)
        sum += qGray(image.pixel(x, y));
    }
    return sum / ((image.height() + 3) / 4 * ((image.width() + 3) / 4));
  }

  test::TestClock clock{true, kCameraStepMs};
  platform::ScopedClock scoped_clock{clock};
  ui::ScopedScriptedDialogs dialogs;
  sim::SimulatedBus& bus = sim::SimulatedBus::Instance();
  std::unique_ptr<CameraCalls> calls = MakeQvVCameraCalls();
  std::unique_ptr<ui::Profile> profile;
  QPointer<CCameraFrame> frame;
  CameraDialogsArea* area = nullptr;
};

TEST_F(PropertyDialogTest, OpensOnTheFramesRecordWithItsThreePages) {
  Open(sim::CameraModel::kXav, 30);
  CCameraPropertyDlg* dialog = OpenDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Digital Camera Setting"));
  EXPECT_EQ(frame->BusyState(), kBusyPropertyDialog);
  EXPECT_EQ(frame->PropertyDialog(), dialog);
  EXPECT_EQ(frame->QueryCommand(CCameraFrame::ID_CAMERA_PROPERTY).checked(), 1);
  ASSERT_EQ(dialog->Tabs().count(), 3);
  EXPECT_EQ(dialog->Tabs().tabText(0), QStringLiteral("Main"));
  EXPECT_EQ(dialog->Tabs().tabText(1), QStringLiteral("Image Adjust"));
  EXPECT_EQ(dialog->Tabs().tabText(2), QStringLiteral("Parameter"));
  EXPECT_EQ(dynamic_cast<CLongExposurePage*>(&dialog->MainPage()), nullptr);

  const CameraParam& p = frame->Param();
  CExposurePage& main = dialog->MainPage();
  EXPECT_EQ(main.ExposureSlider().GetRangeMax(), p.Exposure.nMax);
  EXPECT_EQ(main.ExposureSlider().GetPos(), p.Exposure.nValue);
  EXPECT_EQ(main.TimeCtrl().GetTimeMs(), p.Exposure.nValue);
  EXPECT_EQ(main.GainEdit().text(), QStringLiteral("ISO:%1").arg(p.Gain.nValue * 100));
  EXPECT_TRUE(main.IsControlEnabled(CExposurePage::kExposureSlider)) << "manual exposure";
  EXPECT_FALSE(main.IsControlEnabled(CExposurePage::kAeTargetSlider));
  EXPECT_TRUE(main.ControlAs<QRadioButton>(CExposurePage::kManualExposure)->isChecked());
  // Typing into the gain text leaves no trace.
  QTest::keyClicks(&main.GainEdit(), QStringLiteral("9"));
  EXPECT_EQ(main.GainEdit().text(), QStringLiteral("ISO:%1").arg(p.Gain.nValue * 100));
  EXPECT_EQ(Text(dialog->ImageAdjustPage(), CImageAdjustPage::kGammaEdit),
            QString::number(p.Gamma.nValue));
  EXPECT_EQ(Text(dialog->ParameterPage(), CParameterPage::kRedEdit),
            QString::number(p.RedGain.nValue));
}

// Each slider runs along its whole row: the control after it (if any)
// follows at a layout's spacing, and the row ends where the page's other
// rows end; not where the slider's bitmap happens to end.
TEST_F(PropertyDialogTest, TheSlidersRunToTheEndOfTheirRows) {
  Open(sim::CameraModel::kXav, 30);
  CCameraPropertyDlg* dialog = OpenDialog();
  ASSERT_NE(dialog, nullptr);
  CCameraPage* pages[] = {&dialog->MainPage(), &dialog->ImageAdjustPage(),
                          &dialog->ParameterPage()};
  const struct {
    int page;
    int slider;
    int last;  // the row's last control (the slider when alone)
    int end;   // a control of another row ending where the rows end
  } rows[] = {
      {0, CExposurePage::kExposureSlider, CExposurePage::kExposureSlider, CExposurePage::kTimeCtrl},
      {0, CExposurePage::kGainSlider, CExposurePage::kGainEdit, CExposurePage::kTimeCtrl},
      {1, CImageAdjustPage::kGammaSlider, CImageAdjustPage::kGammaEdit,
       CImageAdjustPage::kSaturationEdit},
      {1, CImageAdjustPage::kSaturationSlider, CImageAdjustPage::kSaturationEdit,
       CImageAdjustPage::kGammaEdit},
      {2, CParameterPage::kRedSlider, CParameterPage::kRedEdit, CParameterPage::kBlueEdit},
      {2, CParameterPage::kBlueSlider, CParameterPage::kBlueEdit, CParameterPage::kRedEdit},
  };
  // Room a layout leaves between two controls of a row.
  constexpr int kSpacing = 12;
  for (const auto& row : rows) {
    CCameraPage& page = *pages[row.page];
    dialog->Tabs().setCurrentWidget(&page);
    Pump();
    const auto rect = [&page](int id) {
      const QWidget* control = page.ControlAs<QWidget>(id);
      EXPECT_NE(control, nullptr) << id;
      return control ? QRect(control->mapTo(&page, QPoint(0, 0)), control->size()) : QRect();
    };
    const QRect track = rect(row.slider);
    const QRect last = rect(row.last);
    EXPECT_EQ(last.right(), rect(row.end).right()) << row.slider;
    if (row.last != row.slider) {
      EXPECT_GT(last.left(), track.right()) << row.slider;
      EXPECT_LE(last.left() - track.right() - 1, kSpacing) << row.slider;
    }
    // Around the track the group box shows, as it does left of the slider.
    const QImage drawn = page.grab().toImage();
    EXPECT_EQ(drawn.pixel(track.left() + 1, track.top() + 1),
              drawn.pixel(track.left() - 2, track.top() + 1))
        << row.slider;
    // The thumb travels all of it.
    auto* slider = page.ControlAs<ui::CImageSliderCtrl>(row.slider);
    slider->SetPos(slider->GetRangeMax());
    EXPECT_GE(slider->ThumbRect().right(), slider->width() - 4) << row.slider;
  }
}

// Each control reaches the record and the camera at once, as the camera's
// getters read it back.
TEST_F(PropertyDialogTest, EachControlReachesTheCamera) {
  Open(sim::CameraModel::kXav, 30);
  CCameraPropertyDlg* dialog = OpenDialog();
  ASSERT_NE(dialog, nullptr);
  CExposurePage& main = dialog->MainPage();
  CImageAdjustPage& adjust = dialog->ImageAdjustPage();
  CParameterPage& parameter = dialog->ParameterPage();
  const CameraParam& p = frame->Param();

  // The AE target: levels -5, 0, 5 are the driver's 40, 100, 200; the
  // slider takes input while the auto exposure is on.
  Click(main, CExposurePage::kAutoExposure);
  EXPECT_EQ(p.Ae.nValue, 1);
  EXPECT_TRUE(main.IsControlEnabled(CExposurePage::kAeTargetSlider));
  EXPECT_FALSE(main.IsControlEnabled(CExposurePage::kExposureSlider));
  EXPECT_FALSE(main.IsControlEnabled(CExposurePage::kGainEdit));
  for (auto [level, target] : {std::pair{-5, 40}, std::pair{0, 100}, std::pair{5, 200}}) {
    MoveSlider(main, CExposurePage::kAeTargetSlider, level);
    std::uint8_t read = 0;
    ASSERT_EQ(calls->GetAeTarget(read), 1);
    EXPECT_EQ(read, target) << level;
    EXPECT_EQ(p.AeTarget.nValue, level);
  }
  Click(main, CExposurePage::kManualExposure);
  EXPECT_EQ(p.Ae.nValue, 0);
  int ae = -1;
  calls->GetAeState(ae);
  EXPECT_EQ(ae, 0);

  // Exposure through the time control, gain through its slider.
  main.TimeCtrl().SetTimeMs(250);
  Pump();
  unsigned exposure = 0;
  calls->GetExposureTime(exposure);
  EXPECT_EQ(exposure, 250u);
  EXPECT_EQ(p.Exposure.nValue, 250);
  EXPECT_EQ(main.ExposureSlider().GetPos(), 250);
  MoveSlider(main, CExposurePage::kGainSlider, 3);
  std::uint16_t gain = 0;
  calls->GetAnalogGain(gain);
  EXPECT_EQ(gain, SliderIndexToGain(30, 3));
  EXPECT_EQ(p.Gain.nValue, 3);
  EXPECT_EQ(main.GainEdit().text(), QStringLiteral("ISO:300"));

  dialog->Tabs().setCurrentWidget(&adjust);
  Type(adjust, CImageAdjustPage::kGammaEdit, QStringLiteral("-5"));
  std::uint8_t reg = 0;
  calls->GetGamma(reg);
  EXPECT_EQ(reg, 80);
  EXPECT_EQ(p.Gamma.nValue, -5);
  EXPECT_EQ(Slider(adjust, CImageAdjustPage::kGammaSlider), -5);
  MoveSlider(adjust, CImageAdjustPage::kContrastSlider, 7);
  calls->GetContrast(reg);
  EXPECT_EQ(reg, SliderToContrast(30, 7));
  EXPECT_EQ(Text(adjust, CImageAdjustPage::kContrastEdit), QStringLiteral("7"));
  Type(adjust, CImageAdjustPage::kSaturationEdit, QStringLiteral("12"));
  calls->GetSaturation(reg);
  EXPECT_EQ(reg, SliderToSaturation(30, 12));
  EXPECT_EQ(p.Saturation.nValue, 12);
  // Without the colour enhancement the saturation is closed.
  Click(adjust, CImageAdjustPage::kColorEnhancement);
  int on = -1;
  calls->GetColorEnhancement(on);
  EXPECT_EQ(on, 0);
  for (int id : {CImageAdjustPage::kSaturationSlider, CImageAdjustPage::kSaturationEdit,
                 CImageAdjustPage::kSaturationText})
    EXPECT_FALSE(adjust.IsControlEnabled(id)) << id;
  Click(adjust, CImageAdjustPage::kColorEnhancement);
  EXPECT_TRUE(adjust.IsControlEnabled(CImageAdjustPage::kSaturationSlider));
  Click(adjust, CImageAdjustPage::kHFlip);
  Click(adjust, CImageAdjustPage::kMonochrome);
  calls->GetMirror(0, on);
  EXPECT_EQ(on, 1);
  calls->GetMonochrome(on);
  EXPECT_EQ(on, 1);
  EXPECT_EQ(p.HMirror.nValue, 1);
  EXPECT_EQ(p.Monochrome.nValue, 1);
  Click(adjust, CImageAdjustPage::kMonochrome);

  dialog->Tabs().setCurrentWidget(&parameter);
  if (p.FrameSpeed.bSupported) {
    Click(parameter, CParameterPage::kHighSpeed);
    std::uint8_t speed = 0;
    calls->GetFrameSpeed(speed);
    EXPECT_EQ(speed, 1);
    EXPECT_EQ(p.FrameSpeed.nValue, 1);
  }
  // A red gain above the range is the range's top; the edit keeps the text.
  Type(parameter, CParameterPage::kRedEdit, QStringLiteral("250"));
  int red = 0, green = 0, blue = 0;
  calls->GetGain(red, green, blue);
  EXPECT_EQ(red, 200);
  EXPECT_EQ(p.RedGain.nValue, 200);
  EXPECT_EQ(Slider(parameter, CParameterPage::kRedSlider), 200);
  EXPECT_EQ(Text(parameter, CParameterPage::kRedEdit), QStringLiteral("250"));
  MoveSlider(parameter, CParameterPage::kBlueSlider, 90);
  calls->GetGain(red, green, blue);
  EXPECT_EQ(blue, 90);
  EXPECT_EQ(Text(parameter, CParameterPage::kBlueEdit), QStringLiteral("90"));
}

// Cancel puts back every field the pages, "Default" and "Load" changed, and
// the camera with them; OK keeps the values and saves them in team 0.
TEST_F(PropertyDialogTest, CancelPutsEverythingBackOkKeepsItInTeamZero) {
  Open(sim::CameraModel::kXav, 30);
  const std::string camera_before = CameraState(*calls);
  const std::string record_before = RecordState(frame->Param());
  // Team B holds other settings to load.
  calls->SetGamma(SliderToGamma(30, 9));
  calls->SaveParameter(1);
  calls->SetGamma(SliderToGamma(30, frame->Param().Gamma.nValue));

  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    CCameraPropertyDlg* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    CExposurePage& main = dialog->MainPage();
    CImageAdjustPage& adjust = dialog->ImageAdjustPage();
    CParameterPage& parameter = dialog->ParameterPage();
    main.TimeCtrl().SetTimeMs(321);
    Pump();
    MoveSlider(main, CExposurePage::kGainSlider, 4);
    Click(main, CExposurePage::kWhiteBalance);
    SettleFrames();
    Click(main, CExposurePage::kBlackBalance);
    Type(adjust, CImageAdjustPage::kGammaEdit, QStringLiteral("-5"));
    MoveSlider(adjust, CImageAdjustPage::kContrastSlider, -3);
    Click(adjust, CImageAdjustPage::kVFlip);
    Type(parameter, CParameterPage::kGreenEdit, QStringLiteral("120"));
    if (!ok) {
      // Loading team B and the defaults change yet more.
      Click(parameter, CParameterPage::kTeamB);
      Click(parameter, CParameterPage::kLoad);
      EXPECT_EQ(frame->Param().byTeam, 1);
      EXPECT_EQ(frame->Param().Gamma.nValue, GammaToSlider(30, SliderToGamma(30, 9)));
      Click(main, CExposurePage::kDefault);
      dialog->CancelButton().click();
      Pump();
      EXPECT_EQ(area->PropertyDialog(), nullptr);
      EXPECT_EQ(frame->BusyState(), kIdle);
      EXPECT_EQ(RecordState(frame->Param()), record_before);
      EXPECT_EQ(CameraState(*calls), camera_before);
      continue;
    }
    dialog->OkButton().click();
    Pump();
    EXPECT_EQ(area->PropertyDialog(), nullptr);
    EXPECT_EQ(frame->BusyState(), kIdle);
    const CameraParam& p = frame->Param();
    EXPECT_EQ(p.Exposure.nValue, 321);
    EXPECT_EQ(p.Gain.nValue, 4);
    EXPECT_EQ(p.Gamma.nValue, -5);
    EXPECT_EQ(p.Contrast.nValue, -3);
    EXPECT_EQ(p.VMirror.nValue, 1);
    EXPECT_EQ(p.GreenGain.nValue, 120);
    const std::string camera_after_ok = CameraState(*calls);
    // Team 0 holds them: another team loaded and team 0 again bring them back.
    calls->ReadParameter(1);
    EXPECT_NE(CameraState(*calls), camera_after_ok);
    calls->ReadParameter(0);
    EXPECT_EQ(CameraState(*calls), camera_after_ok);
  }
}

// Escape is Cancel, Enter does nothing, the close box and the frame closing
// end the dialog too; every way out frees it and ends the busy state, and
// 32930 on an open dialog raises it instead of opening another.
TEST_F(PropertyDialogTest, EveryWayOutEndsTheBusyStateEnterKeepsItOpen) {
  Open(sim::CameraModel::kXav, 30);
  const int gamma = frame->Param().Gamma.nValue;
  QPointer<CCameraPropertyDlg> dialog = OpenDialog();
  ASSERT_NE(dialog, nullptr);
  frame->ExecuteCommand(CCameraFrame::ID_CAMERA_PROPERTY);
  Pump();
  EXPECT_EQ(area->PropertyDialog(), dialog.data()) << "raised, not opened again";
  QTest::keyClick(&dialog->OkButton(), Qt::Key_Return);
  QTest::keyClick(dialog->ImageAdjustPage().Control(CImageAdjustPage::kGammaEdit), Qt::Key_Enter);
  Pump();
  EXPECT_TRUE(dialog->isVisible()) << "Enter does nothing";
  EXPECT_EQ(frame->BusyState(), kBusyPropertyDialog);

  // Escape in a page runs Cancel: the gamma typed goes back.
  Type(dialog->ImageAdjustPage(), CImageAdjustPage::kGammaEdit, QStringLiteral("6"));
  ASSERT_EQ(frame->Param().Gamma.nValue, 6);
  QTest::keyClick(dialog->ImageAdjustPage().Control(CImageAdjustPage::kGammaEdit), Qt::Key_Escape);
  Pump();
  EXPECT_TRUE(dialog.isNull());
  EXPECT_EQ(frame->BusyState(), kIdle);
  EXPECT_EQ(frame->Param().Gamma.nValue, gamma);

  // The close box keeps what was set.
  dialog = OpenDialog();
  ASSERT_NE(dialog, nullptr) << "opens anew";
  Type(dialog->ImageAdjustPage(), CImageAdjustPage::kGammaEdit, QStringLiteral("4"));
  dialog->close();
  Pump();
  EXPECT_TRUE(dialog.isNull());
  EXPECT_EQ(frame->BusyState(), kIdle);
  EXPECT_EQ(frame->Param().Gamma.nValue, 4);

  dialog = OpenDialog();
  ASSERT_NE(dialog, nullptr);
  frame->close();
  Pump();
  EXPECT_TRUE(dialog.isNull()) << "goes with the frame";
}

// Numbers that are no whole number of -20..20 are not applied, and nobody
// is told so while typing; the edit shows the slider's value again when it
// loses the focus. (Typed key by key, "25" applies its "2" on the way.)
TEST_F(PropertyDialogTest, AGammaThatIsNoNumberOfTheRangeIsNotApplied) {
  Open(sim::CameraModel::kXav, 30);
  CCameraPropertyDlg* dialog = OpenDialog();
  ASSERT_NE(dialog, nullptr);
  CImageAdjustPage& adjust = dialog->ImageAdjustPage();
  dialog->Tabs().setCurrentWidget(&adjust);
  Type(adjust, CImageAdjustPage::kGammaEdit, QStringLiteral("3"));
  std::uint8_t applied = 0;
  calls->GetGamma(applied);
  for (const char* typed : {"abc", "-", "25", "-21", "1.5"}) {
    SCOPED_TRACE(typed);
    Paste(adjust, CImageAdjustPage::kGammaEdit, QString::fromLatin1(typed));
    EXPECT_EQ(frame->Param().Gamma.nValue, 3);
    EXPECT_EQ(Slider(adjust, CImageAdjustPage::kGammaSlider), 3);
    std::uint8_t reg = 0;
    calls->GetGamma(reg);
    EXPECT_EQ(reg, applied);
    EXPECT_EQ(Text(adjust, CImageAdjustPage::kGammaEdit), QString::fromLatin1(typed));
  }
  adjust.Control(CImageAdjustPage::kContrastEdit)->setFocus();
  Pump();
  EXPECT_EQ(Text(adjust, CImageAdjustPage::kGammaEdit), QStringLiteral("3"));
  EXPECT_TRUE(dialogs->MessageTexts().isEmpty());
}

TEST_F(PropertyDialogTest, TheBalancesOfTheMainPageRefillThePages) {
  Open(sim::CameraModel::kXav, 30);
  CCameraPropertyDlg* dialog = OpenDialog();
  ASSERT_NE(dialog, nullptr);
  CExposurePage& main = dialog->MainPage();
  CImageAdjustPage& adjust = dialog->ImageAdjustPage();
  CParameterPage& parameter = dialog->ParameterPage();
  ASSERT_TRUE(adjust.ControlAs<QCheckBox>(CImageAdjustPage::kColorEnhancement)->isChecked());
  Click(main, CExposurePage::kBlackBalance);
  const CameraParam& p = frame->Param();
  EXPECT_EQ(p.ColorEnhance.nValue, 0);
  EXPECT_FALSE(adjust.ControlAs<QCheckBox>(CImageAdjustPage::kColorEnhancement)->isChecked());
  EXPECT_FALSE(adjust.IsControlEnabled(CImageAdjustPage::kSaturationSlider));
  EXPECT_EQ(std::vector({p.RedGain.nValue, p.GreenGain.nValue, p.BlueGain.nValue}),
            std::vector({132, 64, 82}));
  EXPECT_EQ(Text(parameter, CParameterPage::kRedEdit), QStringLiteral("132"));
  EXPECT_EQ(Slider(parameter, CParameterPage::kBlueSlider), 82);
  int red = 0, green = 0, blue = 0;
  calls->GetGain(red, green, blue);
  EXPECT_EQ(std::vector({red, green, blue}), std::vector({132, 64, 82}));

  // The white balance reads the camera's gains into the record, and the page
  // shows them. (Which gains those are depends on whether the camera's own
  // balance has already taken its frame.)
  calls->SetGain(90, 64, 70);
  Click(main, CExposurePage::kWhiteBalance);
  EXPECT_NE(std::vector({p.RedGain.nValue, p.GreenGain.nValue, p.BlueGain.nValue}),
            std::vector({132, 64, 82}));
  EXPECT_EQ(Text(parameter, CParameterPage::kRedEdit), QString::number(p.RedGain.nValue));
  EXPECT_EQ(Slider(parameter, CParameterPage::kBlueSlider), p.BlueGain.nValue);
  SettleFrames();
}

TEST_F(PropertyDialogTest, TheTeamsLoadThisModeWhenNextStartAndSaveLoad) {
  Open(sim::CameraModel::kXav, 30);
  frame->Param().byNextTeam = 1;
  CCameraPropertyDlg* dialog = OpenDialog();
  ASSERT_NE(dialog, nullptr);
  CParameterPage& parameter = dialog->ParameterPage();
  CImageAdjustPage& adjust = dialog->ImageAdjustPage();
  auto* next_start = parameter.ControlAs<QCheckBox>(CParameterPage::kLoadAtNextStart);
  EXPECT_FALSE(next_start->isEnabled()) << "team 0 is not offered";
  EXPECT_FALSE(parameter.ControlAs<QRadioButton>(CParameterPage::kTeamD)->isVisibleTo(dialog));
  Click(parameter, CParameterPage::kTeamB);
  EXPECT_TRUE(next_start->isEnabled());
  EXPECT_TRUE(next_start->isChecked());
  Click(parameter, CParameterPage::kTeamC);
  EXPECT_FALSE(next_start->isChecked());

  // "Save" writes the camera's settings into team C; "Load" brings them back.
  Type(adjust, CImageAdjustPage::kGammaEdit, QStringLiteral("3"));
  Click(parameter, CParameterPage::kSave);
  Type(adjust, CImageAdjustPage::kGammaEdit, QStringLiteral("-7"));
  Click(parameter, CParameterPage::kLoad);
  const int saved_gamma = GammaToSlider(30, SliderToGamma(30, 3));
  EXPECT_EQ(frame->Param().Gamma.nValue, saved_gamma);
  EXPECT_EQ(frame->Param().byTeam, 2);
  EXPECT_EQ(Text(adjust, CImageAdjustPage::kGammaEdit), QString::number(saved_gamma));
  EXPECT_TRUE(parameter.ControlAs<QRadioButton>(CParameterPage::kTeamC)->isChecked());

  next_start->click();
  dialog->OkButton().click();
  Pump();
  EXPECT_EQ(frame->Param().byTeam, 2);
  EXPECT_EQ(frame->Param().byNextTeam, 2);
}

// The monochrome camera in long-exposure mode: the long page with its
// two-click "Set time" / "Update time", no black balance and no colour gains.
TEST_F(PropertyDialogTest, TheLongExposurePageAppliesATypedTimeAsItsStep) {
  Open(sim::CameraModel::kXomII, 36, true);
  CCameraPropertyDlg* dialog = OpenDialog();
  ASSERT_NE(dialog, nullptr);
  auto* main = dynamic_cast<CLongExposurePage*>(&dialog->MainPage());
  ASSERT_NE(main, nullptr);
  auto* update = main->ControlAs<QPushButton>(CExposurePage::kUpdateTime);
  ASSERT_NE(update, nullptr);
  EXPECT_EQ(update->text(), QStringLiteral("Set time"));
  EXPECT_TRUE(main->IsControlEnabled(CExposurePage::kAeTargetSlider)) << "also with AE off";
  EXPECT_FALSE(main->IsControlEnabled(CExposurePage::kExposureSlider)) << "until Set time";
  EXPECT_FALSE(main->IsControlEnabled(CExposurePage::kBlackBalance));
  for (int id : {CParameterPage::kRedSlider, CParameterPage::kRedEdit, CParameterPage::kBlueEdit})
    EXPECT_FALSE(dialog->ParameterPage().IsControlEnabled(id)) << id;

  update->click();
  Pump();
  EXPECT_EQ(update->text(), QStringLiteral("Update time"));
  EXPECT_TRUE(main->IsControlEnabled(CExposurePage::kExposureSlider));
  main->TimeCtrl().SetTime(0, 10, 0);
  Pump();
  unsigned before = 0;
  calls->GetExposureTime(before);
  EXPECT_NE(before, 11114u) << "nothing applied before Update time";
  update->click();
  Pump();
  EXPECT_EQ(frame->Param().Exposure.nValue, 61);
  EXPECT_EQ(main->ExposureSlider().GetPos(), 61);
  unsigned exposure = 0;
  calls->GetExposureTime(exposure);
  EXPECT_EQ(exposure, 11114u);
  EXPECT_EQ(main->TimeCtrl().GetTimeMs(), 11114);
  EXPECT_EQ(update->text(), QStringLiteral("Set time"));
  EXPECT_FALSE(main->IsControlEnabled(CExposurePage::kExposureSlider));

  // With AE on the target stays open and "Update time" closes.
  Click(*main, CExposurePage::kAutoExposure);
  EXPECT_TRUE(main->IsControlEnabled(CExposurePage::kAeTargetSlider));
  EXPECT_FALSE(update->isEnabled());
}

// The live picture follows the gamma typed, and Cancel brings it back.
TEST_F(PropertyDialogTest, TheLivePictureFollowsTheGammaAndCancelBringsItBack) {
  Open(sim::CameraModel::kXav, 30);
  const auto picture_mean = [&] { return PictureMean(); };
  // A short exposure, so the picture is not all white.
  calls->SetExposureTime(20);
  SendMessage(frame->GetSafeHwnd(), WM_CAMERA_READ_PARAMS, 0, 0);
  const double before = picture_mean();
  CCameraPropertyDlg* dialog = OpenDialog();
  ASSERT_NE(dialog, nullptr);
  Type(dialog->ImageAdjustPage(), CImageAdjustPage::kGammaEdit, QStringLiteral("-15"));
  const double changed = picture_mean();
  EXPECT_GT(std::abs(changed - before), 8.0) << before << " -> " << changed;
  dialog->CancelButton().click();
  Pump();
  EXPECT_NEAR(picture_mean(), before, 2.0);
}

// "Use Back Correction" acts from the next frames once OK is pressed, both
// ways, without a camera restart.
TEST_F(PropertyDialogTest, UseBackCorrectionActsOnTheNextFramesAfterOk) {
  Open(sim::CameraModel::kXav, 30);
  const CameraParam& p = frame->Param();
  // Records that double every byte of the picture, loaded (switched off) by a
  // camera start.
  std::vector<BackCorrPoint> points;
  for (int y = 0; y < p.nHeight; ++y) {
    for (int x = 0; x < p.nWidth; ++x)
      points.push_back({x, y, {50, 50, 50}, 0});
  }
  ASSERT_TRUE(SaveBackCorrection(calls->GetCameraID().id, p.nWidth, p.nHeight, points));
  SendMessage(frame->GetSafeHwnd(), WM_CAMERA_UNINIT, 0, 0);
  SendMessage(frame->GetSafeHwnd(), WM_CAMERA_INIT, 0, 0);
  ASSERT_EQ(p.nState, kCameraRunning);
  ASSERT_EQ(p.BackCorrection.bSupported, 1);
  ASSERT_EQ(p.BackCorrection.nValue, 0);
  // A short exposure without the camera's own auto exposure: a dark picture
  // that doubled stays below white.
  frame->Param().Ae.nValue = 0;
  calls->SetAeState(0);
  calls->SetExposureTime(10);
  SendMessage(frame->GetSafeHwnd(), WM_CAMERA_READ_PARAMS, 0, 0);
  const double plain = PictureMean();
  ASSERT_GT(plain, 10.0);
  ASSERT_LT(plain, 100.0);

  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "ticked" : "unticked");
    CCameraPropertyDlg* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    Click(dialog->ImageAdjustPage(), CImageAdjustPage::kUseBackCorrection);
    dialog->OkButton().click();
    Pump();
    EXPECT_EQ(p.BackCorrection.nValue, on ? 1 : 0);
    const double mean = PictureMean();
    if (on)
      EXPECT_GT(mean, plain * 1.8) << plain << " -> " << mean;
    else
      EXPECT_NEAR(mean, plain, 2.0);
  }
}

}  // namespace
}  // namespace camera_ui
