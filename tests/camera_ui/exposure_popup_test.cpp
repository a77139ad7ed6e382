// The exposure pop-ups on Qt's offscreen platform: alone, under a window that
// keeps what they send (the millisecond pop-up's slider and spin, the
// long-exposure pop-up's "Set" / "Update" cycle and its AE check), and on a
// camera frame with a fake camera, where the Exposure command opens one above
// its button and losing the activation, Escape, the command again and a
// moving frame close it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <memory>
#include <vector>

#include "camera_ui/core/camera_messages.h"
#include "camera_ui/core/exposure_steps.h"
#include "camera_ui/widgets/camera_frame.h"
#include "camera_ui/widgets/exposure_area.h"
#include "camera_ui/widgets/exposure_popup.h"
#include "camera_ui/widgets/exposure_time_ctrl.h"
#include "camera_ui/widgets/long_exposure_popup.h"
#include "camera_ui/widgets/time_field_edit.h"
#include "camera_ui/widgets/time_field_spin.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "tests/camera_ui/fake_camera_calls.h"
#include "tests/camera_ui/test_clock.h"
#include "tests/ui/gui_test_util.h"
#include "ui/controls/image_slider_ctrl.h"
#include "ui/controls/shaded_owner_button.h"
#include "ui/framework/command_bars.h"
#include "ui/framework/message_window.h"
#include "ui/framework/profile.h"
#include "ui/framework/scripted_dialog_service.h"

namespace camera_ui {
namespace {

using test::FakeCameraCalls;
using ui::test::Pump;

// ---- the pop-ups alone

// Stands in for the camera frame: keeps the exposures and pop-up notices.
class FrameStandIn : public QWidget, public ui::MessageWindow {
 public:
  // Consumed messages answer 0 and leave their wParam, narrowed to int, in arrival order, so
  // back() on either list is the latest notice. Whatever else comes in goes on to the base class.
  LRESULT WindowProc(const platform::Message& m) override {
    if (m.msg == WM_SET_EXPOSURE)
      exposures.push_back(static_cast<int>(m.wParam));
    else if (m.msg == WM_EXPOSURE_POPUP)
      popup_notices.push_back(static_cast<int>(m.wParam));
    else
      return ui::MessageWindow::WindowProc(m);
    return 0;
  }
  std::vector<int> exposures;
  std::vector<int> popup_notices;
};

class PopupTest : public ::testing::Test {
 protected:
  // Sets a pop-up up as the frame does, AE off.
  template <class Popup>
  Popup* Make(int minimum, int maximum, bool steps, int exposure) {
    // popup_ owns the pop-up from the next line on. The pointer Make returns is borrowed and ends
    // with the fixture, or with a second call to Make.
    auto* popup = new Popup(&frame, frame.GetSafeHwnd(), param, calls);
    popup_.reset(popup);
    // The record's flag and the steps argument have to agree. With steps on, minimum, maximum and
    // exposure are step numbers, so 40 is shown as 449 ms; with steps off they are milliseconds.
    param.bLongExposure = steps ? 1 : 0;
    popup->SetExposureRange(minimum, maximum, steps);
    popup->EnableAeCheck(TRUE);
    popup->SetAeState(FALSE);
    popup->SetExposure(exposure);
    popup->SetStepValues(steps);
    popup->show();
    // Part 3 is the milliseconds, so a later OnDeltaPos in a test moves the time by single
    // milliseconds.
    popup->SelectMillisecondPart(3);
    Pump();
    // Setting the range, the exposure and the time may itself send notices. They are dropped here,
    // so a test finds in exposures just what its own actions sent.
    frame.exposures.clear();
    return popup;
  }
  // Drags the slider's thumb by dx pixels, one pixel at a time, and keeps
  // the position after each pixel.
  std::vector<int> Drag(ui::CImageSliderCtrl& slider, int dx) {
    // The thumb is gripped at its centre, in the slider's own coordinates. A dx of 0 presses and
    // releases without a move and returns an empty list, on which back() must not be called.
    QPoint at = slider.ThumbRect().center();
    QTest::mousePress(&slider, Qt::LeftButton, {}, at);
    std::vector<int> positions;
    for (int i = 0; i < std::abs(dx); ++i) {
      at.rx() += dx > 0 ? 1 : -1;
      QTest::mouseMove(&slider, at);
      // Events are handled after every pixel, so the position read next belongs to this pixel and
      // its notice has reached the frame before the mouse goes on.
      Pump();
      positions.push_back(slider.GetPos());
    }
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, at);
    Pump();
    return positions;
  }
  // Types a part's value into the time control as a user does: a digit
  // opens the entry on the selected part, the rest goes into the entry, "Y"
  // confirms.
  static void TypePart(CExposureTimeCtrl& control, int part, const QString& digits) {
    // Needs at least one digit. With "10" the "1" goes to the time field and opens the entry, and
    // the "0" is typed into the entry; with "0" the second part is empty and the entry keeps the
    // single digit.
    control.SelectPart(part);
    QTest::keyClicks(&control.TimeEdit(), digits.left(1));
    // The entry has to be open before the remaining digits are sent to it.
    Pump();
    QTest::keyClicks(&control.EntryEdit(), digits.mid(1));
    control.YesButton().click();
    Pump();
  }
  static std::string Text(CExposureTimeCtrl& control) {
    return control.TimeEdit().text().toStdString();
  }

  // Members are destroyed from the last to the first, so popup_ goes before the frame, the record
  // and the fake camera it was built on. Keep it declared last.
  FrameStandIn frame;
  CameraParam param;
  FakeCameraCalls calls{30};
  std::unique_ptr<CExposurePopupBase> popup_;
};

TEST_F(PopupTest, TheMillisecondSliderSendsEveryPositionUpToTheEndOfTheRange) {
  // The start lies 100 ms below the maximum, so a drag of 40 pixels runs into the end of the range
  // and the last positions stay at 3000.
  CExposurePopup* popup = Make<CExposurePopup>(1, 3000, false, 2900);
  ASSERT_EQ(popup->Slider().GetPos(), 2900) << "the slider follows the time";
  const std::vector<int> positions = Drag(popup->Slider(), 40);
  ASSERT_FALSE(positions.empty());
  EXPECT_EQ(positions.back(), 3000);
  // Each pixel the thumb moved was sent, and the last one is the end.
  for (std::size_t i = 1; i < positions.size(); ++i) {
    // A pixel that left the position as it was brings no new value to look for, and 3000 is
    // checked after the loop as the last exposure sent.
    if (positions[i] != positions[i - 1] && positions[i] != 3000) {
      EXPECT_NE(std::ranges::find(frame.exposures, positions[i]), frame.exposures.end())
          << positions[i];
    }
  }
  ASSERT_FALSE(frame.exposures.empty());
  EXPECT_EQ(frame.exposures.back(), 3000);
  EXPECT_EQ(Text(popup->TimeCtrl()), " 00 : 03 . 000");
}

TEST_F(PopupTest, SpinningTheMillisecondsToZeroSendsTheSlidersMinimum) {
  CExposurePopup* popup = Make<CExposurePopup>(1, 3000, false, 2);
  // From 2 ms the two steps lead to 1 and then 0. The time control itself accepts 0, while the
  // slider's range starts at 1, so the text and the exposure sent differ at the end.
  popup->TimeCtrl().Spin().OnDeltaPos(-1);
  popup->TimeCtrl().Spin().OnDeltaPos(-1);
  Pump();
  EXPECT_EQ(Text(popup->TimeCtrl()), " 00 : 00 . 000");
  ASSERT_FALSE(frame.exposures.empty());
  EXPECT_EQ(frame.exposures.back(), 1) << "clamped by the slider";
  EXPECT_EQ(popup->Slider().GetPos(), 1);
}

TEST_F(PopupTest, TheMillisecondPopupsAeCheckLocksTheTimeAndReadsTheCameraBack) {
  CExposurePopup* popup = Make<CExposurePopup>(1, 3000, false, 40);
  // The camera reports 700 while the pop-up was set up with 40, so a 700 on the slider and in the
  // text can come only from reading the camera.
  calls.Update([](FakeCameraCalls::State& s) { s.exposure = 700; });
  popup->AeCheck().click();
  Pump();
  EXPECT_EQ(param.Ae.nValue, 1);
  EXPECT_EQ(calls.Log({"SetAeState"}).back(), "SetAeState(1)");
  EXPECT_FALSE(popup->TimeCtrl().isEnabled());
  EXPECT_FALSE(popup->Slider().isEnabled());
  // Greyed, the track stands on the pop-up as it is, with no box around it.
  const QImage drawn = popup->grab().toImage();
  // The first point lies just inside the slider's corner, the second two pixels to the left of the
  // slider, on the pop-up itself. Equal colours mean the disabled slider paints neither a frame
  // nor a background of its own there.
  EXPECT_EQ(drawn.pixel(popup->Slider().mapTo(popup, QPoint(1, 1))),
            drawn.pixel(popup->Slider().mapTo(popup, QPoint(-2, 1))));
  EXPECT_EQ(popup->Slider().GetPos(), 700) << "the camera's own exposure";
  EXPECT_EQ(Text(popup->TimeCtrl()), " 00 : 00 . 700");
  // With the program's own auto exposure the camera's stays off.
  param.bSoftwareAe = 1;
  // The check is on at this point, so the first click clears it and the second sets it again. The
  // record therefore ends at 1 although the last call to the camera switched its own auto exposure
  // off.
  popup->AeCheck().click();
  popup->AeCheck().click();
  Pump();
  EXPECT_EQ(calls.Log({"SetAeState"}).back(), "SetAeState(0)");
  EXPECT_EQ(param.Ae.nValue, 1);
}

TEST_F(PopupTest, TheLongSliderAloneChangesOnlyTheShownTime) {
  CLongExposurePopup* popup = Make<CLongExposurePopup>(0, 99, true, 40);
  EXPECT_EQ(Text(popup->TimeCtrl()), " 00 : 00 . 449");
  EXPECT_FALSE(popup->Slider().isEnabled()) << "closed until Set";
  popup->SettingButton().click();
  Pump();
  const std::vector<int> positions = Drag(popup->Slider(), 6);
  // Six pixels must move the slider by at least one step; otherwise the comparison below would
  // also hold for a time that had not changed.
  ASSERT_GT(positions.back(), 40);
  const int ms = ExposureStepToMs(positions.back());
  EXPECT_EQ(popup->TimeCtrl().GetTimeMs(), ms);
  EXPECT_TRUE(frame.exposures.empty()) << "nothing before Update";
}

TEST_F(PopupTest, UpdateAppliesTheFirstStepAtLeastAsLongAsTheTypedTime) {
  CLongExposurePopup* popup = Make<CLongExposurePopup>(0, 99, true, 40);
  QPushButton& setting = popup->SettingButton();
  EXPECT_EQ(setting.text(), QStringLiteral("Set"));
  setting.click();
  Pump();
  EXPECT_TRUE(popup->InSettingMode());
  EXPECT_EQ(setting.text(), QStringLiteral("Update"));
  EXPECT_TRUE(popup->TimeCtrl().isEnabled());
  // Seconds go first: 0.449 s becomes 10.449 s and then 10.000 s. The other way round the
  // milliseconds would be set to 0 while minutes and seconds are 0, an entry the time control
  // refuses.
  TypePart(popup->TimeCtrl(), 2, QStringLiteral("10"));
  TypePart(popup->TimeCtrl(), 3, QStringLiteral("0"));
  ASSERT_EQ(Text(popup->TimeCtrl()), " 00 : 10 . 000");
  EXPECT_TRUE(frame.exposures.empty());

  setting.click();
  Pump();
  // 9540 ms is below 10 s; 11114 ms is the first step at least as long.
  EXPECT_EQ(frame.exposures, std::vector<int>{61});
  EXPECT_EQ(popup->Slider().GetPos(), 61);
  EXPECT_EQ(Text(popup->TimeCtrl()), " 00 : 10 . 000") << "the typed time stays";
  EXPECT_FALSE(popup->InSettingMode());
  EXPECT_EQ(setting.text(), QStringLiteral("Set"));
  EXPECT_FALSE(popup->TimeCtrl().isEnabled());
  EXPECT_FALSE(popup->Slider().isEnabled());
}

TEST_F(PopupTest, TheAeCheckLeavesSettingMode) {
  CLongExposurePopup* popup = Make<CLongExposurePopup>(0, 99, true, 40);
  calls.Update([](FakeCameraCalls::State& s) { s.exposure = 10000; });
  popup->SettingButton().click();
  Pump();
  ASSERT_TRUE(popup->Slider().isEnabled());
  popup->AeCheck().click();
  Pump();
  EXPECT_FALSE(popup->InSettingMode());
  EXPECT_EQ(popup->SettingButton().text(), QStringLiteral("Set"));
  EXPECT_FALSE(popup->SettingButton().isEnabled()) << "AE is on";
  EXPECT_FALSE(popup->TimeCtrl().isEnabled());
  EXPECT_FALSE(popup->Slider().isEnabled());
  EXPECT_EQ(popup->Slider().GetPos(), 61) << "the camera's exposure as a step";
  // The camera's 10000 ms are turned into step 61 as in the Update case, but here the text follows
  // the step and shows its 11114 ms, since no time was typed.
  EXPECT_EQ(Text(popup->TimeCtrl()), " 00 : 11 . 114");
  // Off again: "Set" comes back, the time stays closed until it is used.
  popup->AeCheck().click();
  Pump();
  EXPECT_TRUE(popup->SettingButton().isEnabled());
  EXPECT_FALSE(popup->Slider().isEnabled());
  EXPECT_TRUE(frame.exposures.empty());
}

// ---- on the camera frame

class FramePopupTest : public ::testing::Test {
 protected:
  void Open(int type, bool long_exposure) {
    // Any earlier frame must be closed before this: it was opened on the old fake camera, which
    // this assignment destroys.
    calls = std::make_unique<FakeCameraCalls>(type);
    calls->Update([](FakeCameraCalls::State& s) {
      s.width = 64;
      s.height = 48;
    });
    // The fake's grab writes nothing into the buffer and returns -3, so a test that needs a
    // brightness result sends the message itself.
    calls->SetGrab([](std::span<std::uint8_t>) { return -3; });
    calls->Unlog("GetExposureTime");
    CameraFrameEnvironment environment;
    environment.default_save_path = [] { return QStringLiteral("/pictures"); };
    environment.profile = profile.get();
    // The environment is moved into Open, so the extension that handles the Exposure command has
    // to be in the list by then. Without it the search below finds no ExposureArea.
    environment.parts.extensions.push_back(MakeExposureArea);
    frame = CCameraFrame::Open(type, long_exposure, *calls, std::move(environment));
    ASSERT_NE(frame, nullptr);
    frame->activateWindow();
    Pump();
    for (const auto& extension : frame->Extensions()) {
      if (auto* area = dynamic_cast<ExposureArea*>(extension.get()))
        this->area = area;
    }
    ASSERT_NE(area, nullptr);
  }
  void SetUp() override {
    // The settings file goes before the Profile is created, so values stored by an earlier run do
    // not reach the frame. A file that does not exist makes remove fail, which is ignored.
    std::remove((platform::ConfigFolder() + "/QUORVEL.ini").c_str());
    profile = std::make_unique<ui::Profile>();
    for (const char* section : {"FileSave", "VideoSave", "Cross", "KrxXavN", "KryXomIIBW"})
      profile->RemoveProfileEntry(QString::fromLatin1(section));
  }
  void TearDown() override {
    // frame is a QPointer: null when Open was not reached and null again once the frame object is
    // gone, so a test may close its frame itself.
    if (frame != nullptr) {
      frame->close();
      Pump();
    }
  }
  // Clicks the toolbar's Exposure button.
  CExposurePopupBase* ClickExposure() {
    QWidget* button =
        frame->Bars().ToolBarWidget(CCameraFrame::kToolBar, CCameraFrame::ID_CAMERA_EXPOSURE);
    EXPECT_NE(button, nullptr);
    if (button != nullptr)
      QTest::mouseClick(button, Qt::LeftButton);
    Pump();
    return area->Popup();
  }
  QString ExposureTip() const {
    return frame->Bars().Action(CCameraFrame::ID_CAMERA_EXPOSURE)->toolTip();
  }

  test::TestClock clock{true};
  // Built from clock, so it has to be declared after it; it is then also destroyed first.
  platform::ScopedClock scoped_clock{clock};
  ui::ScopedScriptedDialogs dialogs;
  std::unique_ptr<ui::Profile> profile;
  std::unique_ptr<FakeCameraCalls> calls;
  QPointer<CCameraFrame> frame;
  // Borrowed from the frame's extension list and usable as long as that frame lives. Each Open
  // sets it anew.
  ExposureArea* area = nullptr;
};

TEST_F(FramePopupTest, TheCommandOpensThePopupAboveItsButtonSetUpFromTheRecord) {
  for (bool long_exposure : {false, true}) {
    SCOPED_TRACE(long_exposure);
    Open(36, long_exposure);
    const CameraParam& p = frame->Param();
    CExposurePopupBase* popup = ClickExposure();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(frame->BusyState(), kBusyExposurePopup);
    EXPECT_EQ(ExposureTip(), QStringLiteral("Set Time"));
    EXPECT_EQ(dynamic_cast<CLongExposurePopup*>(popup) != nullptr, long_exposure);

    QToolBar* bar = frame->CameraBar();
    QWidget* button =
        frame->Bars().ToolBarWidget(CCameraFrame::kToolBar, CCameraFrame::ID_CAMERA_EXPOSURE);
    const QPoint bar_top_left = bar->mapToGlobal(QPoint(0, 0));
    const QRect placed = popup->frameGeometry();
    // top plus height is the first row below the pop-up; QRect::bottom() would be one less. It has
    // to equal the toolbar's top row, leaving neither a gap nor an overlap.
    EXPECT_EQ(placed.top() + placed.height(), bar_top_left.y()) << "standing on the toolbar";
    EXPECT_EQ(placed.left(), bar_top_left.x() + button->geometry().left() - 35);
    // As large as its controls need: none reaches out of it, and the
    // "Auto-Exposure" text covers no other control.
    EXPECT_TRUE(QRect(QPoint(0, 0), placed.size()).contains(popup->childrenRect()));
    for (QWidget* control :
         {static_cast<QWidget*>(&popup->TimeCtrl()), static_cast<QWidget*>(&popup->Slider())}) {
      EXPECT_FALSE(popup->AeLabel().geometry().intersects(control->geometry()));
    }

    EXPECT_EQ(popup->Slider().GetRangeMin(), p.Exposure.nMin);
    EXPECT_EQ(popup->Slider().GetRangeMax(), p.Exposure.nMax);
    EXPECT_EQ(popup->AeCheck().isEnabled(), p.Ae.bSupported != 0);
    // A long-exposure record holds a step number, which has to be converted before it is compared
    // with the control's milliseconds. The short one holds milliseconds already.
    const int shown_ms = long_exposure ? ExposureStepToMs(p.Exposure.nValue) : p.Exposure.nValue;
    EXPECT_EQ(popup->TimeCtrl().GetTimeMs(), shown_ms);
    EXPECT_EQ(popup->TimeCtrl().TimeEdit().SelectedPart(), 3);

    // The command once more closes it.
    ClickExposure();
    EXPECT_EQ(area->Popup(), nullptr);
    EXPECT_EQ(frame->BusyState(), kIdle);
    EXPECT_EQ(ExposureTip(), QStringLiteral("Exposure"));
    // Closed before the loop goes on, because the next Open replaces the fake camera under this
    // frame.
    frame->close();
    Pump();
  }
}

// Standing on the toolbar at the button, unless that leaves the screen.
TEST(ExposurePopupRect, StandsOnTheToolbarAndStaysOnTheScreen) {
  const QRect screen(0, 0, 1280, 1024);
  struct Case {
    const char* what;
    QRect toolbar;
    int button_left;
    QSize size;
    QRect placed;
  };
  const QSize small(125, 72);
  const QSize wide(210, 60);
  // Left is toolbar left plus button left minus 35, and top is toolbar top minus height: 100 + 60
  // - 35 = 125 and 300 - 72 = 228. At the top, 20 - 72 is negative, so the pop-up goes to 20 + 24
  // = 44. On the left, 10 - 35 is raised to 0. On the right, 1225 + 210 passes 1280, so left
  // becomes 1280 - 210 = 1070.
  const Case cases[] = {
      {"normal", QRect(100, 300, 400, 24), 60, small, QRect(125, 228, 125, 72)},
      {"long exposure", QRect(100, 300, 400, 24), 60, wide, QRect(125, 240, 210, 60)},
      // No room above: under the toolbar, not over the button.
      {"a toolbar at the screen's top", QRect(100, 20, 400, 24), 60, small,
       QRect(125, 44, 125, 72)},
      {"a button near the left edge", QRect(0, 300, 400, 24), 10, small, QRect(0, 228, 125, 72)},
      {"a toolbar past the right edge", QRect(1200, 300, 400, 24), 60, wide,
       QRect(1070, 240, 210, 60)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ExposurePopupRect(c.toolbar, c.button_left, c.size, screen), c.placed);
  }
}

TEST_F(FramePopupTest, ThePopupsTimeReachesTheCamera) {
  Open(30, false);
  CExposurePopupBase* popup = ClickExposure();
  ASSERT_NE(popup, nullptr);
  // Opening the frame and the pop-up may already have called the camera; the log must hold just
  // what the new time causes, since it is compared as a whole.
  calls->ClearLog();
  popup->TimeCtrl().SetTimeMs(250);
  Pump();
  EXPECT_EQ(calls->Log({"SetExposureTime"}), std::vector<std::string>{"SetExposureTime(250)"})
      << "sent once, however many notices the change brought";
  EXPECT_EQ(frame->Param().Exposure.nValue, 250);
}

// Every way a pop-up ends: the AE check is taken, busy state 6 and the
// prompt go. Enter ends nothing.
TEST_F(FramePopupTest, LosingTheActivationEscapeAndAMovingFrameCloseThePopup) {
  struct Case {
    const char* what;
    std::function<void(CCameraFrame&, CExposurePopupBase&)> end;
  };
  const Case cases[] = {
      {"another window is activated",
       [](CCameraFrame& f, CExposurePopupBase&) { f.activateWindow(); }},
      {"Escape", [](CCameraFrame&, CExposurePopupBase& p) { QTest::keyClick(&p, Qt::Key_Escape); }},
      {"the frame moves",
       [](CCameraFrame& f, CExposurePopupBase&) { f.move(f.pos() + QPoint(7, 5)); }},
  };
  Open(21, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The round before left this at 1. Starting from 0, the click below switches the check on
    // rather than off.
    frame->Param().Ae.nValue = 0;
    // The QPointer turns null when the pop-up is deleted, which tells deletion apart from mere
    // hiding.
    QPointer<CExposurePopupBase> popup = ClickExposure();
    ASSERT_NE(popup, nullptr);
    // The pop-up must hold the activation first, or activating the frame in the first case would
    // take nothing away from it.
    popup->activateWindow();
    Pump();
    ASSERT_TRUE(popup->isActiveWindow());
    QTest::keyClick(popup.data(), Qt::Key_Return);
    Pump();
    EXPECT_NE(area->Popup(), nullptr) << "Enter does nothing";
    EXPECT_EQ(frame->BusyState(), kBusyExposurePopup);

    popup->AeCheck().click();
    ASSERT_EQ(frame->Param().Ae.nValue, 1);
    // The click has already written 1 to the record. Setting it back to 0 while the box stays
    // checked means that the 1 expected at the end was written by the closing itself.
    frame->Param().Ae.nValue = 0;
    c.end(*frame, *popup);
    Pump();
    EXPECT_EQ(area->Popup(), nullptr);
    EXPECT_TRUE(popup.isNull()) << "deleted";
    EXPECT_EQ(frame->BusyState(), kIdle);
    EXPECT_EQ(ExposureTip(), QStringLiteral("Exposure"));
    EXPECT_EQ(frame->Param().Ae.nValue, 1) << "the check box is taken";
  }
}

TEST_F(FramePopupTest, AMovingFrameLeavesAnotherBusyStateAlone) {
  Open(30, false);
  frame->SetBusyState(kBusyRecording);
  // The same move that closes a pop-up in the test above; here the busy state belongs to a
  // recording and has to survive it.
  frame->move(frame->pos() + QPoint(7, 5));
  Pump();
  EXPECT_EQ(frame->BusyState(), kBusyRecording);
  // Busy, the command opens nothing.
  EXPECT_EQ(ClickExposure(), nullptr);
}

TEST_F(FramePopupTest, ALongPopupShowsWhatTheSoftwareAutoExposureSettledOn) {
  Open(21, true);
  CameraParam& p = frame->Param();
  // The rest depends on the program's own auto exposure being in use for this camera type, so the
  // test stops here if it is not.
  ASSERT_EQ(p.bSoftwareAe, 1);
  p.Ae.nValue = 0;
  auto* popup = dynamic_cast<CLongExposurePopup*>(ClickExposure());
  ASSERT_NE(popup, nullptr);
  popup->AeCheck().click();
  Pump();
  ASSERT_EQ(p.Ae.nValue, 1);
  // At the target already: the next frame settles it.
  p.AeTarget.nValue = 0;
  p.Exposure.nValue = 50;
  p.nBrightnessMean = 100;
  // The results are read without a Pump, so the frame must have handled the message and updated
  // the pop-up by the time SendMessage returns. Once settled, auto exposure switches itself off,
  // which unchecks the box, enables "Set" again and shows step 50 on the slider.
  SendMessage(frame->GetSafeHwnd(), WM_FRAME_BRIGHTNESS, 100, 0);
  EXPECT_EQ(p.Ae.nValue, 0);
  EXPECT_FALSE(popup->AeChecked());
  EXPECT_TRUE(popup->SettingButton().isEnabled());
  EXPECT_EQ(popup->Slider().GetPos(), 50);
  EXPECT_EQ(popup->TimeCtrl().GetTimeMs(), ExposureStepToMs(50));
}

}  // namespace
}  // namespace camera_ui
