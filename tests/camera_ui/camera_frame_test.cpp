// The USB camera frame on Qt's offscreen platform, with a fake camera library
// playing the model: creation and the camera start (first use and later
// ones), a start that fails and command 6003, closing (settings, parameter
// team), full screen, which commands the busy state and the camera allow, the
// frame's size without an image size, the cross-hair, the video cut, and how
// the areas that join the frame are called.
#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <cstdio>
#include <optional>

#include "camera_ui/core/camera_calls.h"
#include "camera_ui/core/camera_messages.h"
#include "camera_ui/widgets/camera_frame.h"
#include "camera_ui/widgets/camera_preview_wnd.h"
#include "camera_ui/widgets/preview_surface.h"
#include "camera_ui/widgets/region_selector.h"
#include "camera_ui/widgets/solid_progress_bar.h"
#include "platform/ini_file.h"
#include "platform/message_queue.h"
#include "platform/paths.h"
#include "tests/camera_ui/fake_camera_calls.h"
#include "tests/camera_ui/test_clock.h"
#include "tests/ui/gui_test_util.h"
#include "ui/framework/command_bars.h"
#include "ui/framework/profile.h"
#include "ui/framework/scripted_dialog_service.h"
#include "ui/framework/window_messages.h"
#include "ui/resources/resource_ids.h"

namespace camera_ui {
namespace {

using test::FakeCameraCalls;
using ui::test::Pump;

// An area that joins the frame: it handles the commands it is given, and
// records the frame's calls to it.
class RecordingExtension : public CameraFrameExtension {
 public:
  // The log is borrowed, not owned: it has to outlive the extension, which the frame owns. The
  // fixture's area_log does, because TearDown closes the frame before the fixture's members go.
  RecordingExtension(std::vector<UINT> commands, std::vector<std::string>* log)
      : commands_(std::move(commands)), log_(log) {}

  // Null `update` means the command is to be carried out, and that alone is logged; otherwise the
  // caller is asking about its state. A probe gets true, which says this area handles the command.
  // An ordinary state query gets false and leaves `update` untouched, so this double never decides
  // by itself whether a button is enabled or checked.
  bool OnCmdMsg(UINT id, ui::CommandUpdate* update) override {
    if (std::ranges::find(commands_, id) == commands_.end())
      return false;
    if (update == nullptr)
      log_->push_back("command " + std::to_string(id));
    return update == nullptr || update->IsProbe();
  }
  // An engaged result of 0 means the message was handled; nullopt means it was not. The two must
  // stay distinct, since 0 is also an ordinary LRESULT.
  std::optional<LRESULT> OnMessage(const platform::Message& m) override {
    if (m.msg == WM_SET_EXPOSURE) {
      log_->push_back("set exposure " + std::to_string(m.wParam));
      return 0;
    }
    if (m.msg == WM_PROPERTY_DLG_CLOSED || m.msg == WM_SAVE_CONFIG_DLG_CLOSED ||
        m.msg == WM_EXPOSURE_POPUP) {
      log_->push_back("closed message " + std::to_string(m.msg));
      return 0;
    }
    return std::nullopt;
  }
  void OnCameraStarted() override { log_->push_back("started"); }
  void OnCameraStopping() override { log_->push_back("stopping"); }
  void OnFrameClosing() override { log_->push_back("closing"); }
  // std::to_string has no bool overload, so `auto_speed` is logged as 0 or 1: a manual exposure of
  // 333 ms reads "apply exposure 0 333".
  bool ApplyExposure(bool auto_speed, unsigned ms) override {
    log_->push_back("apply exposure " + std::to_string(auto_speed) + " " + std::to_string(ms));
    return true;
  }
  // Reports 1 while the exposure still needs work and 0 once a test sets `settle`. It never
  // returns nullopt, so to the frame this area always has a software auto exposure.
  std::optional<int> SoftwareAutoExposure(int brightness) override {
    log_->push_back("software ae " + std::to_string(brightness));
    return settle ? 0 : 1;
  }
  void OnParamsChanged() override { log_->push_back("params changed"); }

  bool settle = false;

 private:
  std::vector<UINT> commands_;
  std::vector<std::string>* log_;
};

class FixedRegion : public RegionSelector {
 public:
  // Keeps a pointer to the test's answer, not a copy, so a test can change region_answer after the
  // frame is open and the next selection uses the new value.
  explicit FixedRegion(std::optional<QRect>* answer) : answer_(answer) {}
  std::optional<QRect> SelectRegion(QWidget*, const QRect& limit) override {
    last_limit = limit;
    // Tests write the rectangle relative to the limit's corner, and it is moved to the limit's own
    // coordinates here. With a limit starting at (5, 7), an answer at (100, 100) comes back at
    // (105, 107) with its size unchanged. An empty answer plays the user cancelling.
    return *answer_ ? std::optional<QRect>(answer_->value().translated(limit.topLeft()))
                    : std::nullopt;
  }
  QRect last_limit;

 private:
  std::optional<QRect>* answer_;
};

class CameraFrameTest : public ::testing::Test {
 protected:
  // Opens a frame for the type with a fake camera (kept in `calls`).
  CCameraFrame* Open(int type, bool long_exposure = false,
                     std::vector<UINT> extension_commands = {}) {
    // A second Open in one test adds another fake and points `calls` at it. The earlier fake stays
    // alive for a frame that may still be closing, and the new one starts with an empty log.
    fakes.push_back(std::make_unique<FakeCameraCalls>(type));
    calls = fakes.back().get();
    calls->Update([](FakeCameraCalls::State& s) {
      s.width = 64;
      s.height = 48;
    });
    // No frames unless a test feeds them: the grab thread waits politely.
    calls->SetGrab([](std::span<std::uint8_t>) { return -3; });
    calls->Unlog("GetExposureTime");
    // Runs after the defaults above, so it can override them, and before the frame exists, so the
    // camera start already sees its values. It stays set for the whole test and applies to a
    // second Open as well.
    if (configure)
      configure(*calls);
    CameraFrameEnvironment environment;
    environment.main_window = main_window;
    environment.default_save_path = [] { return QStringLiteral("/pictures"); };
    environment.profile = profile.get();
    // Without a command list no area joins the frame: area_log stays empty and extension_ stays
    // null. Tests of the frame on its own rely on this.
    if (!extension_commands.empty()) {
      environment.parts.extensions.push_back([this, extension_commands](CCameraFrame&) {
        auto extension = std::make_unique<RecordingExtension>(extension_commands, &area_log);
        // A plain pointer to an object handed to the frame. It may be used only while that frame
        // is alive.
        extension_ = extension.get();
        return extension;
      });
    }
    if (with_region_selector) {
      environment.parts.make_region_selector = [this] {
        auto selector = std::make_unique<FixedRegion>(&region_answer);
        selector_ = selector.get();
        return selector;
      };
    }
    frame = CCameraFrame::Open(type, long_exposure, *calls, std::move(environment));
    Pump();
    return frame;
  }

  // Every test starts on a computer that has not seen a camera: no first-run
  // marks, an empty profile.
  void SetUp() override {
    // The first-run marks live in this file, outside the profile, so both have to be cleared. The
    // result of the removal is ignored because the file need not exist.
    std::remove((platform::ConfigFolder() + "/QUORVEL.ini").c_str());
    profile = std::make_unique<ui::Profile>();
    for (const char* section :
         {"FileSave", "VideoSave", "Cross", "KrxXavN", "KryXomIIBW", "KryXos"})
      profile->RemoveProfileEntry(QString::fromLatin1(section));
  }
  void TearDown() override {
    // A test that closed its frame itself arrives here with a null QPointer and skips this.
    // Otherwise the events are pumped after the close so that the frame finishes deleting itself
    // while its camera and log still exist.
    if (frame != nullptr) {
      frame->close();
      Pump();
    }
  }

  // A command whose enabled state no handler has set counts as disabled here.
  bool Enabled(UINT id) { return frame->QueryCommand(id).enabled().value_or(false); }

  test::TestClock clock{true};
  // Declared after the clock it installs, so it is built later and destroyed earlier. Swapping the
  // two members would leave a destroyed clock installed for a moment.
  platform::ScopedClock scoped_clock{clock};
  ui::ScopedScriptedDialogs dialogs;
  std::unique_ptr<ui::Profile> profile;
  // Open copies this handle into the environment, so a test that needs a main window must set it
  // before calling Open.
  HWND main_window = nullptr;
  std::function<void(FakeCameraCalls&)> configure;
  bool with_region_selector = false;
  std::optional<QRect> region_answer;
  FixedRegion* selector_ = nullptr;
  RecordingExtension* extension_ = nullptr;
  std::vector<std::string> area_log;
  // Each frame's camera; they outlive the frames, which delete themselves.
  std::vector<std::unique_ptr<FakeCameraCalls>> fakes;
  FakeCameraCalls* calls = nullptr;
  // A QPointer because the frame deletes itself: it turns null at that moment, which lets tests
  // and TearDown ask whether the frame is still there.
  QPointer<CCameraFrame> frame;
};

TEST_F(CameraFrameTest, CreationBuildsTheBarsTheMeterAndStartsTheCamera) {
  ASSERT_NE(Open(30), nullptr);
  CameraParam& p = frame->Param();
  EXPECT_EQ(p.nState, kCameraRunning);
  EXPECT_EQ(p.nWidth, 64);
  EXPECT_EQ(p.nHeight, 48);
  EXPECT_EQ(p.Gain.nMax, 7) << "the catalogue row of type 30";
  EXPECT_EQ(p.byPreviewRes, 1) << "the model's default preview resolution";
  EXPECT_EQ(calls->Log({"Init"}), (std::vector<std::string>{"Init(1)"}));
  ASSERT_NE(frame->CameraBar(), nullptr);
  EXPECT_EQ(frame->CameraBar()->windowTitle(), QStringLiteral("Camera"));
  EXPECT_FALSE(frame->menuBar()->isVisible());
  EXPECT_EQ(frame->PaneCount(), 3);
  EXPECT_EQ(frame->PaneWidget(1), &frame->Meter());
  EXPECT_EQ(frame->Meter().Upper(), 255);
  // Buttons hidden once the frame is built.
  for (UINT id : {32979u, 32927u, 32984u, 32985u, 32986u, 6003u, 32938u, 32940u, 284u})
    EXPECT_FALSE(frame->Bars().IsControlVisible(id)) << id;
  EXPECT_TRUE(frame->Bars().IsControlVisible(32983));
  EXPECT_TRUE(frame->Bars().IsControlVisible(1230));
  EXPECT_EQ(frame->Preview().Pipeline().GetRunState(), PreviewPipeline::kRunning);
  EXPECT_TRUE(frame->isVisible());
}

// The split buttons' drop-downs name their items as the camera window means
// them, though the image windows give some of the same numbers other names
// (32994 "List", 32997 "Diameter Circle" ...); an item chosen reaches the frame.
TEST_F(CameraFrameTest, TheDropDownsShowTheirOwnItems) {
  // 32997 is given to the area so that the item has a handler; with none it would stay disabled
  // and could not be triggered below.
  ASSERT_NE(Open(30, false, {32997}), nullptr);
  const struct {
    UINT button;
    QStringList items;
  } cases[] = {
      {1230, {QStringLiteral("Config...")}},
      {1231, {QStringLiteral("Config...")}},
      {1234, {QStringLiteral("Config...")}},
      {1261,
       {QStringLiteral("Wizard WhiteBalance "), QStringLiteral("Area WhiteBalance"),
        QStringLiteral("Quick BlackBalance"), QStringLiteral("Quick WhiteBalance")}},
      {284, {QStringLiteral("Show"), QStringLiteral("Hide")}},
  };
  for (const auto& c : cases) {
    auto* button =
        qobject_cast<QToolButton*>(frame->Bars().ToolBarWidget(ui::res::IDR_CAMERA_BAR, c.button));
    ASSERT_NE(button, nullptr) << c.button;
    ASSERT_NE(button->menu(), nullptr) << c.button;
    QStringList shown;
    for (QAction* item : button->menu()->actions())
      shown << item->text();
    EXPECT_EQ(shown, c.items) << c.button;
  }
  QMenu* balance =
      qobject_cast<QToolButton*>(frame->Bars().ToolBarWidget(ui::res::IDR_CAMERA_BAR, 1261))
          ->menu();
  // The menu is never popped up here, so its items are brought up to date by hand before their
  // enabled state is read.
  frame->Bars().UpdateMenu(*balance);
  QAction* area = balance->actions().at(1);
  EXPECT_EQ(area->data().toUInt(), 32997u);
  ASSERT_TRUE(area->isEnabled());
  area->trigger();
  Pump();
  EXPECT_NE(std::ranges::find(area_log, "command 32997"), area_log.end());
}

TEST_F(CameraFrameTest, TheFirstStartPushesTheDefaultsLaterStartsReadTheCameraBack) {
  // These values all differ from what the first start pushes (200, 8, 100 and 100), so a value
  // read back cannot be mistaken for a default. The second Open runs this again, giving the new
  // fake the same 333, 44, 150 and 139.
  configure = [](FakeCameraCalls& c) {
    c.Update([](FakeCameraCalls::State& s) {
      s.exposure = 333;
      s.analog_gain = 44;
      s.gamma = 150;
      s.ae_target = 139;
    });
  };
  Open(30, false, {1261});
  // First use: the catalogue's settings go to the camera, then one
  // automatic white balance; the exposure goes through WM_SET_EXPOSURE.
  EXPECT_EQ(calls->Log({"SetAeState", "SetAeTarget", "SetAnalogGain", "SetGamma"}),
            (std::vector<std::string>{"SetAeState(1)", "SetAeTarget(100)", "SetAnalogGain(8)",
                                      "SetGamma(100)"}));
  EXPECT_NE(std::ranges::find(area_log, "set exposure 200"), area_log.end());
  EXPECT_NE(std::ranges::find(area_log, "command 1261"), area_log.end());
  EXPECT_EQ(frame->Param().Exposure.nValue, 200);
  frame->close();
  Pump();

  // The first start logged "command 1261" too. Unless it is cleared, the check below would find
  // that old entry. The area still handles 1261, so its absence shows that the frame did not send
  // the command.
  area_log.clear();
  Open(30, false, {1261});
  EXPECT_EQ(std::ranges::find(area_log, "command 1261"), area_log.end()) << "once per computer";
  const CameraParam& p = frame->Param();
  EXPECT_EQ(p.Exposure.nValue, 333);
  EXPECT_EQ(p.nLastExposure, 333);
  EXPECT_NE(std::ranges::find(area_log, "apply exposure 0 333"), area_log.end());
  EXPECT_EQ(p.Gain.nValue, 3) << "register 44 is index 3 of type 30";
  EXPECT_EQ(p.Gamma.nValue, 20);
  EXPECT_EQ(p.AeTarget.nValue, 2);
  // Each value read goes back normalised.
  EXPECT_EQ(calls->Log({"SetAnalogGain", "SetGamma", "SetAeTarget"}),
            (std::vector<std::string>{"SetAeTarget(140)", "SetAnalogGain(44)", "SetGamma(150)"}));
  EXPECT_EQ(calls->Current().analog_gain, 44);
}

TEST_F(CameraFrameTest, WithoutAnExposureAreaTheParametersOnlyReadTheExposure) {
  configure = [](FakeCameraCalls& c) {
    c.Update([](FakeCameraCalls::State& s) { s.exposure = 4445; });
  };
  // No commands are passed, so there is no area to apply an exposure. The start still has to turn
  // the camera's 4445 ms into a step of the long-exposure table without writing it back.
  Open(36, true);
  const CameraParam& p = frame->Param();
  EXPECT_EQ(p.Exposure.nValue, 55) << "4445 ms is step 55 of long-exposure mode";
  EXPECT_EQ(p.nLastExposure, 4445);
  EXPECT_TRUE(calls->Log({"SetExposureTime"}).empty());
  EXPECT_TRUE(calls->Log({"SetSaturation", "GetGain", "SetMonochrome"}).empty())
      << "a monochrome model has no colour controls";
  // Shows that the start did reach the parameters. Without it, the empty logs above would also
  // pass if nothing had been sent at all.
  EXPECT_FALSE(calls->Log({"SetGamma"}).empty());
}

TEST_F(CameraFrameTest, AFailedOpenKeepsTheCameraClosedAndSaysSoUntil6003Retries) {
  configure = [](FakeCameraCalls& c) { c.SetResult("Init", -1); };
  Open(30);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->Param().nState, kCameraClosed);
  EXPECT_EQ(frame->GetPaneText(0), QStringLiteral("The camera could not be opened."));
  // A failed Init ends the start at once: the size is not asked for and the preview is not set
  // running.
  EXPECT_EQ(calls->Count("GetImageSize"), 0);
  EXPECT_EQ(frame->Preview().Pipeline().GetRunState(), PreviewPipeline::kStopped);
  EXPECT_FALSE(Enabled(1231)) << "commands that need the camera wait";

  calls->SetResult("Init", 1);
  EXPECT_TRUE(frame->ExecuteCommand(CCameraFrame::ID_CAMERA_PREVIEW));
  EXPECT_EQ(frame->Param().nState, kCameraRunning);
  // The count covers the fake's whole life: one for the failed start and one for the retry.
  EXPECT_EQ(calls->Count("Init"), 2);
  // Once running, 6003 leaves the camera alone.
  frame->ExecuteCommand(CCameraFrame::ID_CAMERA_PREVIEW);
  EXPECT_EQ(calls->Count("Init"), 2);
}

TEST_F(CameraFrameTest, ClosingSavesTheNextTeamAndWritesEveryKeyButThePaths) {
  Open(30, false, {1230});
  CameraParam& p = frame->Param();
  p.byNextTeam = 3;
  p.Snap.sFilename = "shot";
  p.Snap.uiFiletype = kCaptureJpeg;
  p.Video.TimeLimit = 12;
  p.byCaptureRes = 2;
  // Drops what the start logged, so the lists below hold the closing calls alone and "closing" can
  // be checked as the very first entry.
  calls->ClearLog();
  area_log.clear();
  frame->close();
  Pump();
  EXPECT_TRUE(frame.isNull()) << "the frame deletes itself";
  // The order matters: the parameter team is read and saved while the camera is still open, and
  // UnInit comes last. The 3 is the byNextTeam set above.
  EXPECT_EQ(calls->Log({"ReadParameter", "SaveParameter", "UnInit"}),
            (std::vector<std::string>{"ReadParameter(3)", "SaveParameter(3)", "UnInit()"}));
  EXPECT_EQ(area_log.front(), "closing");
  EXPECT_NE(std::ranges::find(area_log, "stopping"), area_log.end());

  QSettings settings(profile->FileName(), QSettings::IniFormat);
  // The key names are checked, not just values, because reading a missing key through the profile
  // would give a default and hide that it was never written. This also covers settings the test
  // left alone.
  const QStringList keys = settings.allKeys();
  for (const char* key : {"FileSave/bConfig",    "FileSave/sFilename",   "FileSave/bNum",
                          "FileSave/uiFiletype", "FileSave/bTimeStamp",  "FileSave/bLapse",
                          "FileSave/nSpace",     "FileSave/nCount",      "VideoSave/bConfig",
                          "VideoSave/sFilename", "VideoSave/bNum",       "VideoSave/bTimeStamp",
                          "VideoSave/Compress",  "VideoSave/CompressID", "VideoSave/bTimeLimit",
                          "VideoSave/TimeLimit", "KrxXavN/Preview",      "KrxXavN/Capture",
                          "KrxXavN/ResLock",     "Cross/Show",           "Cross/Color"}) {
    EXPECT_TRUE(keys.contains(QString::fromLatin1(key))) << key;
  }
  EXPECT_FALSE(keys.contains(QStringLiteral("FileSave/sPath")));
  EXPECT_FALSE(keys.contains(QStringLiteral("VideoSave/sPath")));
  EXPECT_EQ(profile->GetProfileString("FileSave", "sFilename"), QStringLiteral("shot"));
  EXPECT_EQ(profile->GetProfileInt("KrxXavN", "Capture", 0), 2);

  // The next frame reads them back.
  Open(30);
  EXPECT_EQ(frame->Param().Snap.sFilename, "shot");
  EXPECT_EQ(frame->Param().Snap.uiFiletype, kCaptureJpeg);
  EXPECT_EQ(frame->Param().Video.TimeLimit, 12u);
  EXPECT_EQ(frame->Param().byCaptureRes, 2);
}

TEST_F(CameraFrameTest, FullScreenTwiceComesBackToTheSavedWindow) {
  Open(30);
  const QRect before = frame->geometry();
  frame->OnFullScreen();
  EXPECT_TRUE(frame->IsFullScreen());
  EXPECT_FALSE(frame->CameraBar()->isVisible());
  EXPECT_FALSE(frame->statusBar()->isVisible());
  EXPECT_TRUE(frame->windowFlags() & Qt::FramelessWindowHint);
  // Full screen is not a busy state. If it left one set, the second call would be ignored, as the
  // last step of this test shows.
  EXPECT_EQ(frame->BusyState(), kIdle);
  frame->OnFullScreen();
  Pump();
  EXPECT_FALSE(frame->IsFullScreen());
  EXPECT_EQ(frame->geometry(), before);
  EXPECT_TRUE(frame->CameraBar()->isVisible());
  EXPECT_TRUE(frame->statusBar()->isVisible());
  EXPECT_FALSE(frame->windowFlags() & Qt::FramelessWindowHint);
  // Leaving when not in full screen changes nothing.
  frame->OnLeaveFullScreen();
  EXPECT_EQ(frame->geometry(), before);
  // Busy: nothing at all.
  frame->SetBusyState(kBusySnapshot);
  frame->OnFullScreen();
  EXPECT_FALSE(frame->IsFullScreen());
}

TEST_F(CameraFrameTest, CommandsFollowTheCameraTheBusyStateAndTheAreasThatHandleThem) {
  with_region_selector = true;
  // 32928, 32930 and 1261 are left out on purpose: they must stay disabled even with a running
  // camera, since no area answers for them. 1231, 32983 and 32984 are not listed either, yet are
  // enabled, because the frame handles those itself.
  Open(30, false, {1230, 1234, 32940});
  struct Case {
    UINT id;
    bool running_idle, running_busy, closed;
  };
  const Case cases[] = {
      {1230, true, true, false},  // an area's command: while the camera runs
      {1234, true, true, false},
      {32928, false, false, false},  // no area handles it yet
      {32930, false, false, false},
      {1261, false, false, false},
      {32940, true, true, false},  // black balance: type 30 has black gains
      {1231, true, true, false},
      {32983, true, true, false},
      {32984, true, true, false},
      {33008, true, true, true},  // the cross-hair's choice shows always
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    frame->SetBusyState(kIdle);
    EXPECT_EQ(Enabled(c.id), c.running_idle);
    frame->SetBusyState(kBusyPropertyDialog);
    EXPECT_EQ(Enabled(c.id), c.running_busy);
  }
  // Busy: the frame's own camera commands do nothing.
  frame->SetBusyState(kBusyPropertyDialog);
  // A valid answer is waiting, so the cut would succeed if the command got through. That the crop
  // stays off is therefore due to the busy state and not to a cancelled selection.
  region_answer = QRect(0, 0, 10, 10);
  frame->ExecuteCommand(CCameraFrame::ID_VIDEO_CUT);
  EXPECT_FALSE(frame->Preview().Pipeline().CropActive());
  frame->SetBusyState(kIdle);

  // SendMessage returns after the message is handled, so the camera is already closed when the
  // loop below asks for the states.
  SendMessage(frame->GetSafeHwnd(), WM_CAMERA_UNINIT, 0, 0);
  for (const Case& c : cases)
    EXPECT_EQ(Enabled(c.id), c.closed) << c.id;

  // A model without black gains keeps black balance off.
  frame->close();
  Pump();
  // The area handles 32940 here too, which leaves the model as the reason for the disabled button.
  Open(36, false, {32940});
  EXPECT_FALSE(Enabled(32940));
}

TEST_F(CameraFrameTest, UpdateHandlersCheckTheBusyStatesButtons) {
  Open(30, false, {1230, 1261, 32928, 32930});
  frame->SetBusyState(kBusySnapshot);
  EXPECT_EQ(frame->QueryCommand(1230).checked(), 1);
  // Each busy state checks its own button: a snapshot checks 1230 and leaves 1261 alone, and
  // automatic white balance then checks 1261.
  EXPECT_EQ(frame->QueryCommand(1261).checked(), 0);
  frame->SetBusyState(kBusyAutoWhiteBalance);
  EXPECT_EQ(frame->QueryCommand(1261).checked(), 1);
  frame->SetBusyState(kBusyExposurePopup);
  EXPECT_EQ(frame->QueryCommand(32928).checked(), 1);
  frame->UpdateToolbarPrompts();
  EXPECT_EQ(frame->Bars().Action(32928)->toolTip(), QStringLiteral("Set Time"));
  frame->SetBusyState(kIdle);
  frame->SetRecording(true);
  frame->UpdateToolbarPrompts();
  EXPECT_EQ(frame->Bars().Action(1234)->toolTip(), QStringLiteral("Stop Record"));
  EXPECT_EQ(frame->QueryCommand(32930).checked(), 0);
  QWidget dialog;
  frame->SetPropertyDialog(&dialog);
  // The busy state is still idle, so this button follows the dialog pointer and not
  // kBusyPropertyDialog. The same query gave 0 just before the dialog was set.
  EXPECT_EQ(frame->QueryCommand(32930).checked(), 1);
}

TEST_F(CameraFrameTest, WithoutAnImageSizeTheFrameFitsAVgaImage) {
  configure = [](FakeCameraCalls& c) { c.SetResult("GetImageSize", 0); };
  Open(30);
  ASSERT_NE(frame, nullptr);
  // A 640 x 480 image is assumed, which leaves 46 pixels of width around it. The bar's height
  // depends on the style and fonts, so the next check asks the bar for it and adds a fixed 6.
  EXPECT_EQ(frame->width(), 686);
  EXPECT_EQ(frame->height(), 480 + frame->CameraBar()->sizeHint().height() + 6);
}

TEST_F(CameraFrameTest, BrightnessMovesTheMeterAndTheTitleShowsTheSnapshotFolder) {
  Open(30);
  CameraParam& p = frame->Param();
  p.Snap.bTimeStamp = 0;
  p.Snap.sFilename = "run/shot";
  // Only the low byte is the brightness: 0x1A7 is 423, beyond the meter's upper end of 255, and
  // must show as 0xA7, or 167.
  SendMessage(frame->GetSafeHwnd(), WM_FRAME_BRIGHTNESS, 0x1A7, 0);
  EXPECT_EQ(frame->Meter().GetPos(), 0xA7);
  // The title is the default save path joined with the folder part of the file name: "/pictures"
  // and "run/" from "run/shot".
  EXPECT_EQ(frame->windowTitle(), QStringLiteral("/pictures/run/"));
  SendMessage(frame->GetSafeHwnd(), WM_FRAME_BRIGHTNESS, 3, 0);
  // The position falls to 3 while the peak mark holds the highest value so far.
  EXPECT_EQ(frame->Meter().Peak(), 0xA7);

  // A recording's count shows while it records.
  frame->SetRecording(true);
  const std::string text = "Frame Count:  12";
  // The message carries a bare pointer to the text. That works because SendMessage finishes before
  // `text` goes out of scope; a posted message could arrive too late.
  SendMessage(frame->GetSafeHwnd(), WM_STATUS_TEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  EXPECT_EQ(frame->GetPaneText(0), QStringLiteral("Frame Count:  12"));
}

TEST_F(CameraFrameTest, TheSoftwareAutoExposureRunsOnBrightnessUntilItSettles) {
  Open(21, false, {1230});
  CameraParam& p = frame->Param();
  ASSERT_EQ(p.bSoftwareAe, 1);
  p.Ae.nValue = 1;
  p.Exposure.nValue = 20;
  p.nBrightnessMean = 50;
  // With Ae on, each brightness message is passed to the area. It answers 1, so the exposure goes
  // on and the next message, 41, is passed too. Once the area answers 0 the frame switches Ae off,
  // clears the mean and reports the changed parameters, and 42 no longer reaches the area.
  SendMessage(frame->GetSafeHwnd(), WM_FRAME_BRIGHTNESS, 40, 0);
  EXPECT_EQ(frame->windowTitle(), QStringLiteral("20 ms"));
  EXPECT_EQ(area_log.back(), "software ae 40");
  extension_->settle = true;
  SendMessage(frame->GetSafeHwnd(), WM_FRAME_BRIGHTNESS, 41, 0);
  EXPECT_EQ(area_log.back(), "params changed");
  EXPECT_EQ(p.Ae.nValue, 0) << "one shot";
  EXPECT_EQ(p.nBrightnessMean, 0);
  area_log.clear();
  SendMessage(frame->GetSafeHwnd(), WM_FRAME_BRIGHTNESS, 42, 0);
  EXPECT_TRUE(area_log.empty());
}

TEST_F(CameraFrameTest, TheCrossHairShowsInItsColourAndIsKept) {
  Open(30);
  PreviewSurface& surface = frame->Preview().Surface();
  EXPECT_FALSE(surface.CrossHairShown());
  EXPECT_TRUE(frame->ExecuteCommand(CCameraFrame::ID_CROSS_SHOW));
  EXPECT_TRUE(surface.CrossHairShown());
  EXPECT_EQ(frame->QueryCommand(CCameraFrame::ID_CROSS_SHOW).checked(), 1);
  EXPECT_EQ(surface.CrossHairColour(), RGB(255, 0, 0));
  // On a 40 x 30 surface the lines cross at (20, 15). The points sampled are (20, 5), on the
  // vertical line alone, (3, 15), on the horizontal line alone, and (3, 5), on neither.
  surface.resize(40, 30);
  QImage shot = surface.grab().toImage();
  EXPECT_EQ(shot.pixelColor(20, 5), QColor(255, 0, 0)) << "the vertical line";
  EXPECT_EQ(shot.pixelColor(3, 15), QColor(255, 0, 0)) << "the horizontal line";
  EXPECT_NE(shot.pixelColor(3, 5), QColor(255, 0, 0));

  // The answer is queued before the command because the scripted dialog replies as soon as it is
  // shown. The text it records is the colour it was opened with, here still red.
  dialogs->AnswerColor(QColor(0, 0, 255));
  EXPECT_TRUE(frame->ExecuteCommand(CCameraFrame::ID_CROSS_COLOR));
  EXPECT_EQ(dialogs->shown().back().text, QStringLiteral("#ff0000"));
  EXPECT_EQ(surface.CrossHairColour(), RGB(0, 0, 255));
  shot = surface.grab().toImage();
  EXPECT_EQ(shot.pixelColor(20, 5), QColor(0, 0, 255));
  dialogs->AnswerColor(std::nullopt);
  frame->ExecuteCommand(CCameraFrame::ID_CROSS_COLOR);
  EXPECT_EQ(surface.CrossHairColour(), RGB(0, 0, 255)) << "Cancel keeps it";

  // Kept at the camera's stop, read at its start.
  SendMessage(frame->GetSafeHwnd(), WM_CAMERA_UNINIT, 0, 0);
  EXPECT_EQ(profile->GetProfileInt("Cross", "Show", 0), 1);
  // RGB puts red in the lowest byte, so blue is stored as 0xFF0000, or 16711680, and not as 255.
  EXPECT_EQ(profile->GetProfileInt("Cross", "Color", 0), static_cast<int>(RGB(0, 0, 255)));
  frame->ExecuteCommand(CCameraFrame::ID_CROSS_HIDE);
  EXPECT_TRUE(surface.CrossHairShown()) << "the camera is closed: nothing changes";
  // The start reads Show back from the profile. It is still 1, because the hide command sent while
  // the camera was closed was ignored and wrote nothing that would change it.
  SendMessage(frame->GetSafeHwnd(), WM_CAMERA_INIT, 0, 0);
  EXPECT_TRUE(surface.CrossHairShown());
  EXPECT_TRUE(frame->ExecuteCommand(CCameraFrame::ID_CROSS_HIDE));
  EXPECT_FALSE(surface.CrossHairShown());
}

TEST_F(CameraFrameTest, VideoCutCropsToTheChosenRectangleAndRestoreGoesBack) {
  with_region_selector = true;
  Open(30);
  CCameraPreviewWnd& preview = frame->Preview();
  // 640 x 480 has the same 4:3 shape as the 64 x 48 image, so the fitted surface fills the window
  // without borders and ten surface pixels make one image pixel.
  preview.resize(640, 480);
  preview.FitDisplayRect();
  const QSize surface = preview.Surface().size();
  ASSERT_EQ(surface, QSize(640, 480));
  // Cancel: nothing changes.
  region_answer.reset();
  EXPECT_TRUE(frame->ExecuteCommand(CCameraFrame::ID_VIDEO_CUT));
  EXPECT_FALSE(preview.Pipeline().CropActive());
  EXPECT_TRUE(frame->Bars().IsControlVisible(CCameraFrame::ID_VIDEO_CUT));
  // The selection in surface pixels, scaled by 64 / 640.
  region_answer = QRect(100, 100, 300, 200);
  EXPECT_TRUE(frame->ExecuteCommand(CCameraFrame::ID_VIDEO_CUT));
  EXPECT_EQ(selector_->last_limit.size(), surface);
  EXPECT_TRUE(preview.Pipeline().CropActive());
  // Scaling gives left 10, top 10, right 40 and bottom 30. The left edge then moves out to 8 while
  // the others stay, so the crop is 32 wide and 20 high, slightly wider than the selection.
  EXPECT_EQ(preview.Pipeline().Crop(), (CropRect{8, 10, 40, 30}));
  EXPECT_FALSE(frame->Bars().IsControlVisible(CCameraFrame::ID_VIDEO_CUT));
  EXPECT_TRUE(frame->Bars().IsControlVisible(CCameraFrame::ID_VIDEO_RESTORE));
  // The surface takes the crop's aspect.
  EXPECT_EQ(preview.Surface().width() * 20, preview.Surface().height() * 32);

  EXPECT_TRUE(frame->ExecuteCommand(CCameraFrame::ID_VIDEO_RESTORE));
  EXPECT_FALSE(preview.Pipeline().CropActive());
  EXPECT_EQ(preview.Pipeline().Crop(), WholeImage(64, 48));
  EXPECT_TRUE(frame->Bars().IsControlVisible(CCameraFrame::ID_VIDEO_CUT));
}

TEST_F(CameraFrameTest, TheImageBrowserCommandGoesToTheMainWindow) {
  std::vector<WPARAM> commands;
  auto sink = std::make_shared<platform::MessageQueueSink>([&](const platform::Message& m) {
    if (m.msg == ui::WM_COMMAND)
      commands.push_back(m.wParam);
    return LRESULT{0};
  });
  // Registered before Open, which copies the handle into the frame's environment.
  main_window = platform::RegisterWindow(sink);
  Open(30);
  EXPECT_TRUE(frame->ExecuteCommand(CCameraFrame::ID_IMAGE_BROWSER));
  EXPECT_EQ(commands, (std::vector<WPARAM>{CCameraFrame::ID_IMAGE_BROWSER}));
  // Closed here and not left to TearDown: the sink refers to the local `commands`, so the frame
  // has to be gone before the window and that vector are.
  frame->close();
  Pump();
  platform::UnregisterWindow(main_window);
}

TEST_F(CameraFrameTest, NoCameraTypeOpensNothing) {
  Open(-1);
  // Type -1 still gives a frame; what is skipped is the camera start, so Init is never called and
  // the state stays closed.
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(calls->Count("Init"), 0);
  EXPECT_EQ(frame->Param().nState, kCameraClosed);
}

}  // namespace
}  // namespace camera_ui
