// The guided white balance: where the live picture goes in the preview area,
// the two steps with their controls, which ways out keep the balanced gains
// and which put back the gains the camera had, and the frame's command that
// runs it with the live picture drawn into it.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "camera_ui/widgets/balance_commands.h"
#include "camera_ui/widgets/bitmap_button.h"
#include "camera_ui/widgets/camera_frame.h"
#include "camera_ui/widgets/camera_preview_wnd.h"
#include "camera_ui/widgets/preview_surface.h"
#include "camera_ui/widgets/white_balance_wizard_dlg.h"
#include "platform/paths.h"
#include "tests/camera_ui/fake_camera_calls.h"
#include "tests/camera_ui/test_clock.h"
#include "tests/ui/gui_test_util.h"
#include "ui/controls/dialog_controls.h"
#include "ui/framework/profile.h"
#include "ui/framework/scripted_dialog_service.h"

namespace camera_ui {
namespace {

using test::FakeCameraCalls;
using ui::test::Pump;
using ui::test::PumpUntil;
using Dlg = CWhiteBalanceWizardDlg;

TEST(WizardPreviewFit, TheImageKeepsItsAspectCentredAndEightPixelsNarrower) {
  EXPECT_EQ(FitWizardPreview(1600, 1200, 1020, 738), QRect(18, 0, 976, 738));
  // Wider than the area: centred vertically.
  EXPECT_EQ(FitWizardPreview(2000, 500, 1000, 700), QRect(0, 225, 992, 250));
  // The same aspect fills the area, less the eight pixels.
  EXPECT_EQ(FitWizardPreview(640, 480, 640, 480), QRect(0, 0, 632, 480));
  // No image size, or no area: not refitted.
  EXPECT_FALSE(FitWizardPreview(0, 0, 1020, 738));
  EXPECT_FALSE(FitWizardPreview(1600, 1200, 0, 738));
}

class WizardTest : public ::testing::Test {
 protected:
  WizardTest() {
    calls.Update([](FakeCameraCalls::State& s) {
      s.red = 70;
      s.green = 64;
      s.blue = 58;
    });
    dialog.show();
    Pump();
  }
  ~WizardTest() override { dialog.hide(); }

  QPushButton& Button(int id) { return *ui::GetDlgItemAs<QPushButton>(dialog, id); }
  QWidget& Item(int id) { return *ui::GetDlgItem(dialog, id); }
  // What the camera's automatic white balance leaves.
  void CameraBalances() {
    calls.Update([](FakeCameraCalls::State& s) {
      s.red = 50;
      s.blue = 90;
    });
  }
  WhiteBalanceGains CameraGains() {
    const FakeCameraCalls::State s = calls.Current();
    return {s.red, s.green, s.blue};
  }

  FakeCameraCalls calls{30};
  Dlg dialog{nullptr, 1600, 1200, calls};
};

TEST_F(WizardTest, StartsFullScreenInStepOneWithTheGainsSaved) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(dialog.frameGeometry(), screen);
  const QSize area = dialog.size() - QSize(Dlg::kPanelWidth, 30);
  EXPECT_EQ(dialog.SavedGains(), (WhiteBalanceGains{70, 64, 58}));
  EXPECT_EQ(dialog.Step(), 1);
  // The preview fits the image into the area left of the panel.
  EXPECT_EQ(dialog.Preview().geometry(),
            *FitWizardPreview(1600, 1200, area.width(), area.height()));
  EXPECT_EQ(Item(Dlg::kStep1Text).property("text").toString(),
            QStringLiteral("Step1:Move the sample out of the view, then click the button of "
                           "balance"));
  EXPECT_EQ(Item(Dlg::kStep2Text).property("text").toString(),
            QStringLiteral("Step2:Move the sample back , then click the button of finish"));
  EXPECT_TRUE(Item(Dlg::kWhiteBalance).isEnabled());
  EXPECT_FALSE(Item(Dlg::kFinish).isEnabled());
  EXPECT_FALSE(Item(Dlg::kRedo).isEnabled());
  EXPECT_TRUE(Item(Dlg::kStep1Text).isVisible());
  EXPECT_FALSE(Item(Dlg::kStep2Text).isVisible());
  EXPECT_FALSE(Item(Dlg::kReference).isVisible());
  EXPECT_EQ(ui::GetDlgItemAs<CBitmapButton>(dialog, Dlg::kPicture)->NormalBitmap(), 250u);

  // Redo does nothing in step 1, even asked directly.
  calls.ClearLog();
  dialog.OnRedo();
  EXPECT_EQ(dialog.Step(), 1);
  EXPECT_EQ(calls.Count("SetGain"), 0);
}

TEST_F(WizardTest, WhiteBalanceThenRedoAndTheCloseBoxPutBackTheOldGains) {
  Button(Dlg::kWhiteBalance).click();
  EXPECT_EQ(calls.Log({"SetAWBState"}), (std::vector<std::string>{"SetAWBState(1)"}));
  CameraBalances();
  EXPECT_EQ(dialog.Step(), 2);
  EXPECT_FALSE(Item(Dlg::kWhiteBalance).isEnabled());
  EXPECT_TRUE(Item(Dlg::kFinish).isEnabled());
  EXPECT_TRUE(Item(Dlg::kRedo).isEnabled());
  EXPECT_FALSE(Item(Dlg::kStep1Text).isVisible());
  EXPECT_TRUE(Item(Dlg::kStep2Text).isVisible());
  EXPECT_EQ(ui::GetDlgItemAs<CBitmapButton>(dialog, Dlg::kPicture)->NormalBitmap(), 251u);

  Button(Dlg::kRedo).click();
  EXPECT_EQ(dialog.Step(), 1);
  EXPECT_EQ(CameraGains(), (WhiteBalanceGains{70, 64, 58}));

  Button(Dlg::kWhiteBalance).click();
  CameraBalances();
  dialog.close();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(CameraGains(), (WhiteBalanceGains{70, 64, 58}));
}

// Finish, Escape and Enter end the dialog with the camera's gains as they
// are.
TEST(WizardEnd, FinishEscapeAndEnterKeepTheBalancedGains) {
  struct Case {
    const char* what;
    std::function<void(Dlg&)> end;
    QDialog::DialogCode result;
  };
  const Case cases[] = {
      {"Finish", [](Dlg& d) { ui::GetDlgItemAs<QPushButton>(d, Dlg::kFinish)->click(); },
       QDialog::Accepted},
      {"Escape", [](Dlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }, QDialog::Rejected},
      {"Enter", [](Dlg& d) { QTest::keyClick(&d, Qt::Key_Return); }, QDialog::Accepted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeCameraCalls calls{30};
    Dlg dialog(nullptr, 640, 480, calls);
    dialog.show();
    Pump();
    ui::GetDlgItemAs<QPushButton>(dialog, Dlg::kWhiteBalance)->click();
    calls.Update([](FakeCameraCalls::State& s) { s.red = 50; });
    calls.ClearLog();
    c.end(dialog);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), c.result);
    EXPECT_EQ(calls.Count("SetGain"), 0);
    EXPECT_EQ(calls.Current().red, 50);
  }
}

// The frame's command: the live picture goes to the wizard while it runs,
// and afterwards the camera's gains come back into the record and team 0 is
// saved, however the wizard ended.
TEST(WizardCommand, TheWizardShowsTheLivePictureAndTheGainsAreReadBack) {
  test::TestClock clock{true};
  platform::ScopedClock scoped_clock{clock};
  ui::ScopedScriptedDialogs dialogs;
  std::remove((platform::ConfigFolder() + "/QUORVEL.ini").c_str());
  ui::Profile profile;
  FakeCameraCalls calls{30};
  calls.Update([](FakeCameraCalls::State& s) {
    s.width = 64;
    s.height = 48;
  });
  calls.Unlog("GetExposureTime");
  CameraFrameEnvironment environment;
  environment.profile = &profile;
  environment.parts.extensions.push_back([](CCameraFrame& f) { return MakeBalanceCommands(f); });
  QPointer<CCameraFrame> frame = CCameraFrame::Open(30, false, calls, std::move(environment));
  ASSERT_NE(frame, nullptr);
  Pump();
  PreviewSurface& own = frame->Preview().Surface();
  ASSERT_TRUE(PumpUntil([&] { return own.Slot().Published() >= 1; }));

  std::uint64_t own_at_start = 0;
  std::uint64_t own_at_end = 0;
  dialogs->AnswerModal([&](QDialog& d) -> int {
    auto& wizard = static_cast<Dlg&>(d);
    EXPECT_EQ(wizard.frameGeometry(), frame->screen()->geometry());
    EXPECT_TRUE(PumpUntil([&] { return wizard.Preview().Slot().Published() >= 2; }));
    own_at_start = own.Slot().Published();
    wizard.OnWhiteBalance();
    calls.Update([](FakeCameraCalls::State& s) {
      s.red = 44;
      s.blue = 99;
    });
    EXPECT_TRUE(PumpUntil([&] { return wizard.Preview().Slot().Published() >= 4; }));
    own_at_end = own.Slot().Published();
    wizard.OnFinish();
    return ui::IDOK;
  });
  calls.ClearLog();
  EXPECT_TRUE(frame->ExecuteCommand(BalanceCommands::ID_WIZARD_WHITE_BALANCE));
  ASSERT_TRUE(dialogs->AllAnswersUsed());
  EXPECT_EQ(own_at_end, own_at_start) << "the window's own surface rested";
  EXPECT_EQ(frame->Param().RedGain.nValue, 44);
  EXPECT_EQ(frame->Param().BlueGain.nValue, 99);
  EXPECT_EQ(calls.Log({"SetAWBState", "SaveParameter"}),
            (std::vector<std::string>{"SetAWBState(1)", "SaveParameter(0)"}));
  // The window has its picture back.
  const std::uint64_t own_after = own.Slot().Published();
  EXPECT_TRUE(PumpUntil([&] { return own.Slot().Published() >= own_after + 2; }));
  frame->close();
  Pump();
}

}  // namespace
}  // namespace camera_ui
