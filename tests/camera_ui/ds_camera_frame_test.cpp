// The video-device camera frame on Qt's offscreen platform with a fake
// library: the camera start with its wait, a device that will not open, an
// empty choice, closing (during the wait, while recording), the settings
// written at the stop and read at the next start, which commands the busy
// states allow, the video cut, "Bin" and "Filter", snapshots of each type
// and recording.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QVariant>
#include <cerrno>
#include <filesystem>
#include <map>

#include "camera_ui/core/camera_messages.h"
#include "camera_ui/widgets/capture_settings_area.h"
#include "camera_ui/widgets/ds_camera_frame.h"
#include "camera_ui/widgets/ds_camera_preview_wnd.h"
#include "camera_ui/widgets/preview_surface.h"
#include "camera_ui/widgets/progress_dlg.h"
#include "camera_ui/widgets/region_selector.h"
#include "camera_ui/widgets/save_config_dlg.h"
#include "camera_ui/widgets/solid_progress_bar.h"
#include "platform/message_queue.h"
#include "tests/camera_ui/fake_ds_camera_calls.h"
#include "tests/camera_ui/test_clock.h"
#include "tests/media/avi_probe.h"
#include "tests/ui/gui_test_util.h"
#include "ui/controls/rich_progress_ctrl.h"
#include "ui/framework/command_bars.h"
#include "ui/framework/profile.h"
#include "ui/framework/scripted_dialog_service.h"
#include "ui/framework/window_messages.h"

namespace camera_ui {
namespace {

namespace fs = std::filesystem;
using test::FakeDSCameraCalls;
using ui::test::Pump;
using ui::test::PumpUntil;

// Notes which timers the frame has set instead of running them. A test looks them up in the map
// and makes one expire by sending WM_TIMER itself, so no test waits in real time.
class ManualTimers final : public CaptureTimers {
 public:
  // Only a reference is kept, because the frame owns this object while the test reads the map. The
  // map must outlive the frame.
  explicit ManualTimers(std::map<UINT, int>& timers) : timers_(timers) {}
  // Setting an id again replaces its interval, so there is at most one entry per timer.
  void SetTimer(UINT id, int interval_ms) override { timers_[id] = interval_ms; }
  void KillTimer(UINT id) override { timers_.erase(id); }

 private:
  std::map<UINT, int>& timers_;
};

// Answers at once as a user who gives up the selection, so the video cut needs no mouse input.
class CancelledRegion final : public RegionSelector {
 public:
  std::optional<QRect> SelectRegion(QWidget*, const QRect&) override { return std::nullopt; }
};

struct SavedFile {
  // 0 for a snapshot and 1 for a recording, as the frame sends it to the main window.
  WPARAM kind;
  std::string path;
  // Lets a test compare the whole list of reports at once, including their number and order.
  bool operator==(const SavedFile&) const = default;
};

class DSCameraFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    profile = std::make_unique<ui::Profile>();
    // A frame writes these sections when it stops, so without the removal one test's settings
    // would be the next one's start, and checks for absent keys would fail.
    for (const char* section : {"FileSave", "VideoSave"})
      profile->RemoveProfileEntry(QString::fromLatin1(section));
    // The folder is emptied before a test and not after it, so the files of the last test stay for
    // inspection. Two of these tests running in the same directory at once would delete each
    // other's files.
    fs::remove_all(folder);
    fs::create_directories(folder);
    calls.width = 64;
    calls.height = 48;
    calls.Deliver(0);  // frames only when a test delivers them
  }
  void TearDown() override {
    // The pointer is null when the test has closed the frame itself.
    if (frame != nullptr) {
      frame->close();
      // Lets the frame's deletion happen while the fake library and the timer map still exist.
      Pump();
    }
    // Comes after the close, because closing can still post a report to the main window.
    platform::UnregisterWindow(main_window);
  }

  // Opens the frame on a device; with `start`, the start wait is over too.
  CDSCameraFrame* Open(int device = 1, bool start = true) {
    DSCameraFrameEnvironment environment;
    environment.main_window = main_window;
    environment.profile = profile.get();
    environment.default_folder = folder.string();
    environment.make_region_selector = [] { return std::make_unique<CancelledRegion>(); };
    environment.timers = std::make_unique<ManualTimers>(timers);
    // The environment is moved since it owns the timers through a unique_ptr and cannot be copied.
    frame = CDSCameraFrame::Open(device, calls, std::move(environment));
    Pump();
    // A device that did not open sets no start timer, so there is nothing to expire and the frame
    // is returned as it is.
    if (start && frame != nullptr && timers.contains(CDSCameraFrame::TIMER_CAMERA_START)) {
      SendMessage(frame->GetSafeHwnd(), ui::WM_TIMER, CDSCameraFrame::TIMER_CAMERA_START, 0);
      Pump();
    }
    return frame;
  }
  // Delivers frames and waits until each has been fetched.
  void Feed(int frames = 1) {
    // The target is taken before the delivery. Read afterwards, it could already include some of
    // the new frames, and the wait would be for frames that never come.
    const std::uint64_t target = frame->Preview().Grabber().FramesGrabbed() + frames;
    calls.Deliver(frames);
    // A failed assertion leaves only this helper; the test that called it goes on.
    ASSERT_TRUE(PumpUntil([&] { return frame->Preview().Grabber().FramesGrabbed() >= target; }));
  }
  // A command that gives no answer about its state counts as disabled.
  bool Enabled(UINT id) { return frame->QueryCommand(id).enabled().value_or(false); }
  bool Visible(UINT id) { return frame->Bars().IsControlVisible(id); }
  void PumpMain() {
    // Repeats until a round dispatches nothing, so messages posted during a round are handled too.
    while (main_sink->DispatchPending() > 0) {
    }
  }

  // Declared before scoped_clock so that it outlives it, as members are destroyed in reverse
  // order.
  test::TestClock clock{true};
  platform::ScopedClock scoped_clock{clock};
  ui::ScopedScriptedDialogs dialogs;
  std::unique_ptr<ui::Profile> profile;
  fs::path folder = fs::current_path() / "webcam";
  FakeDSCameraCalls calls;
  std::map<UINT, int> timers;
  std::vector<SavedFile> saved;
  std::shared_ptr<platform::MessageQueueSink> main_sink =
      std::make_shared<platform::MessageQueueSink>([this](const platform::Message& m) {
        if (m.msg == WM_FILE_SAVED) {
          // The text is copied into a string here, so the saved list does not depend on how long
          // the message's pointer stays valid.
          const auto* text = reinterpret_cast<const char*>(m.lParam);
          saved.push_back({m.wParam, text != nullptr ? text : ""});
        }
        return LRESULT{0};
      });
  // Must stay below main_sink: members are initialized in the order they are declared, and the
  // registration needs the finished sink.
  HWND main_window = platform::RegisterWindow(main_sink);
  // Becomes null when the frame is deleted after closing, which the tests use to see that it is
  // gone.
  QPointer<CDSCameraFrame> frame;
};

TEST_F(DSCameraFrameTest, OpensTheDeviceWaitsThenStartsThePreview) {
  ASSERT_NE(Open(1, false), nullptr);
  // The library is already playing before the wait begins; the timer only holds back the preview.
  EXPECT_EQ(calls.Calls(), (std::vector<std::string>{"Init 1", "Play"}));
  // The wait is a timer: the window is there, the preview not yet.
  EXPECT_EQ(timers.at(CDSCameraFrame::TIMER_CAMERA_START), CDSCameraFrame::kStartWaitMs);
  EXPECT_TRUE(frame->IsStarting());
  // The state stays closed during the wait even though the device plays, and that keeps the
  // snapshot command disabled.
  EXPECT_EQ(frame->Param().nState, kCameraClosed);
  EXPECT_FALSE(Enabled(CDSCameraFrame::ID_CAMERA_SNAP));
  EXPECT_TRUE(frame->isVisible());
  EXPECT_EQ(frame->CameraBar()->windowTitle(), "Camera");
  EXPECT_FALSE(Visible(CDSCameraFrame::ID_CAMERA_TOOLBAR));
  EXPECT_TRUE(Visible(CDSCameraFrame::ID_VIDEO_CUT));
  EXPECT_FALSE(Visible(CDSCameraFrame::ID_VIDEO_RESTORE));

  SendMessage(frame->GetSafeHwnd(), ui::WM_TIMER, CDSCameraFrame::TIMER_CAMERA_START, 0);
  Pump();
  EXPECT_FALSE(timers.contains(CDSCameraFrame::TIMER_CAMERA_START));
  EXPECT_EQ(frame->Param().nState, kCameraRunning);
  EXPECT_EQ(frame->Preview().Grabber().GetRunState(), DSPreviewGrabber::kRunning);
  // Three bytes per pixel and nothing more: 64 x 48 x 3 = 9216. Extra room is added only after a
  // size change, as the Bin test shows.
  EXPECT_EQ(frame->Preview().Grabber().BufferBytes(), 64u * 48u * 3u);
  for (UINT id : {1230u, 1234u, 32983u, 33003u, 33004u})
    EXPECT_TRUE(Enabled(id)) << id;
  EXPECT_TRUE(Enabled(CaptureSettingsArea::ID_SNAP_CONFIG));
  EXPECT_TRUE(Enabled(CaptureSettingsArea::ID_VIDEO_CONFIG));

  // The picture and the meter follow the frames.
  calls.grey = 200;
  Feed(2);
  // Waited for instead of read at once, since a fetched frame reaches the meter and the surface
  // some time later.
  ASSERT_TRUE(PumpUntil([&] { return frame->Meter().GetPos() == 199; }));
  ASSERT_TRUE(PumpUntil([&] { return frame->Preview().Surface().Slot().Published() >= 2; }));

  calls.ClearCalls();
  frame->close();
  Pump();
  EXPECT_EQ(frame, nullptr);
  // The device is stopped before it is released.
  EXPECT_EQ(calls.Calls(), (std::vector<std::string>{"Stop", "UnInit"}));
}

// Both failures end in the same window, but they leave the library differently. A failed Init is
// followed by UnInit without Play; a failed Play is followed by UnInit without Stop.
TEST_F(DSCameraFrameTest, ADeviceThatDoesNotOpenLeavesTheWindowWithoutACamera) {
  const struct {
    int init;
    int play;
    std::vector<std::string> calls;
  } cases[] = {
      {0, 1, {"Init 1", "UnInit"}},
      {1, 0, {"Init 1", "Play", "UnInit"}},
  };
  for (const auto& c : cases) {
    calls.init_result = c.init;
    calls.play_result = c.play;
    calls.ClearCalls();
    // Removes what an earlier round may have left, so the check for no timers speaks for this
    // frame alone.
    timers.clear();
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(calls.Calls(), c.calls);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->Param().nState, kCameraClosed);
    EXPECT_FALSE(frame->IsStarting());
    EXPECT_TRUE(timers.empty());
    EXPECT_EQ(frame->Preview().Grabber().GetRunState(), DSPreviewGrabber::kStopped);
    EXPECT_EQ(calls.Grabs(), 0);
    EXPECT_FALSE(Enabled(CDSCameraFrame::ID_CAMERA_RECORD));
    EXPECT_EQ(frame->GetPaneText(0), "The camera could not be opened.");
    calls.ClearCalls();
    frame->close();
    Pump();
    // Nothing more to let go of, and no settings written.
    EXPECT_TRUE(calls.Calls().empty());
    // -1 is the answer for a missing key. A frame whose camera never ran must not write its
    // defaults over stored settings.
    EXPECT_EQ(profile->GetProfileInt("FileSave", "bConfig", -1), -1);
  }
}

// The choice -1 reaches the library as 255, the value -1 takes in an unsigned byte.
TEST_F(DSCameraFrameTest, AnEmptyChoiceOpensNoDevice) {
  calls.init_result = 0;  // what the library answers to 255
  Open(-1);
  EXPECT_EQ(calls.Calls().front(), "Init 255");
}

// During the wait the library is already playing, so closing needs the full Stop and UnInit. The
// preview has not begun, so no settings are written.
TEST_F(DSCameraFrameTest, ClosingDuringTheStartWaitLetsTheDeviceGo) {
  Open(0, false);
  calls.ClearCalls();
  frame->close();
  Pump();
  EXPECT_EQ(calls.Calls(), (std::vector<std::string>{"Stop", "UnInit"}));
  // A start timer left behind would fire for a window that no longer exists.
  EXPECT_TRUE(timers.empty());
  EXPECT_EQ(profile->GetProfileInt("FileSave", "bConfig", -1), -1);
}

// The first frame only writes its defaults, which are compared key by key. The second start then
// reads values changed in between, including two that it must ignore.
TEST_F(DSCameraFrameTest, WritesItsSettingsAtTheStopAndReadsThemAtTheNextStart) {
  Open();
  frame->close();
  Pump();
  const std::string pictures = folder.string();
  const struct {
    const char* section;
    const char* key;
    QVariant value;
  } keys[] = {
      {"FileSave", "bConfig", 0},       {"FileSave", "sFilename", "Vq"},
      {"FileSave", "bNum", 1},          {"FileSave", "uiFiletype", 2},
      {"FileSave", "bTimeStamp", 1},    {"FileSave", "sPath", QString::fromStdString(pictures)},
      {"FileSave", "bLapse", 0},        {"FileSave", "nSpace", 0},
      {"FileSave", "nCount", 1},        {"VideoSave", "bConfig", 0},
      {"VideoSave", "sFilename", "Vq"}, {"VideoSave", "bNum", 1},
      {"VideoSave", "bTimeStamp", 1},   {"VideoSave", "sPath", QString::fromStdString(pictures)},
      {"VideoSave", "Compress", 0},     {"VideoSave", "CompressID", 0},
      {"VideoSave", "bbTimeLimit", 0},  {"VideoSave", "TimeLimit", 1},
  };
  for (const auto& k : keys) {
    // Numbers are compared as text too: QVariant turns 0 into "0", and "absent" marks a key that
    // was never written.
    EXPECT_EQ(profile->GetProfileString(k.section, k.key, "absent"), k.value.toString())
        << k.section << "/" << k.key;
  }
  // The time limit is written under its own name only.
  EXPECT_EQ(profile->GetProfileString("VideoSave", "bTimeLimit", "absent"), "absent");

  // Changed while no frame is open, because a running one would write its own values over these
  // when it closes.
  profile->WriteProfileString("FileSave", "sFilename", "cells");
  profile->WriteProfileInt("FileSave", "uiFiletype", 8);
  profile->WriteProfileString("FileSave", "sPath", "/data/shots");
  profile->WriteProfileInt("VideoSave", "bConfig", 1);
  profile->WriteProfileString("VideoSave", "sPath", "/data/films");
  profile->WriteProfileInt("VideoSave", "bTimeLimit", 1);  // not this window's key
  profile->WriteProfileInt("VideoSave", "TimeLimit", 9);   // not read either
  Open();
  const CameraParam& p = frame->Param();
  EXPECT_EQ(p.Snap.sFilename, "cells");
  EXPECT_EQ(p.Snap.uiFiletype, 8);
  EXPECT_EQ(p.Snap.sPath, "/data/shots");
  EXPECT_EQ(p.Video.bConfig, 1);
  EXPECT_EQ(p.Video.sPath, "/data/films");
  EXPECT_EQ(p.Video.bTimeLimit, 0);
  EXPECT_EQ(p.Video.TimeLimit, 1u);
}

// A busy state does not grey out the commands. They stay enabled while the camera runs, and the
// refusal comes when one is executed, so the test checks both sides for each state.
TEST_F(DSCameraFrameTest, CommandsNeedTheCameraAloneExceptStoppingARecording) {
  Open();
  const int states[] = {kIdle,         kBusySnapshot,     kBusyCaptureSettings,
                        kBusyVideoCut, kBusyVideoRestore, kBusyRecording};
  for (int state : states) {
    SCOPED_TRACE(state);
    calls.ClearCalls();
    frame->SetBusyState(state);
    // Enabled while the camera runs, whatever the state; Snap checked while shooting.
    for (UINT id : {1230u, 1234u, 32983u, 33003u, 33004u})
      EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_EQ(frame->QueryCommand(CDSCameraFrame::ID_CAMERA_SNAP).checked().value_or(0),
              state == kBusySnapshot ? 1 : 0);
    // Bin and Filter leave their trace in the library calls. The cut makes none, so its effect is
    // read from the Restore button below.
    frame->ExecuteCommand(CDSCameraFrame::ID_DS_BIN);
    frame->ExecuteCommand(CDSCameraFrame::ID_DS_FILTER);
    frame->ExecuteCommand(CDSCameraFrame::ID_VIDEO_CUT);
    const bool idle = state == kIdle;
    const std::vector<std::string> when_idle{"Resolution", "GetImageSize", "GetImageSize",
                                             "Property"};
    EXPECT_EQ(calls.Calls(), idle ? when_idle : std::vector<std::string>{});
    EXPECT_EQ(Visible(CDSCameraFrame::ID_VIDEO_RESTORE), idle);
    // Swaps the buttons back after the one cut that went through; otherwise Restore would still be
    // visible in the busy states that follow and their checks would fail.
    if (idle)
      frame->ExecuteCommand(CDSCameraFrame::ID_VIDEO_RESTORE);
    // A command that ran has returned to idle by now, and a refused one must not touch the state
    // of whoever holds it.
    EXPECT_EQ(frame->BusyState(), state);
  }
  // The loop ends in the recording state although nothing is recorded, so it is reset before the
  // frame is closed.
  frame->SetBusyState(kIdle);
}

TEST_F(DSCameraFrameTest, TheCaptureSettingsOpenWithoutResolutionsAndEveryWayOutEndsTheBusyState) {
  Open();
  // Both commands open the same two-page dialog and differ in the page shown first.
  const std::pair<UINT, int> commands[] = {{CaptureSettingsArea::ID_SNAP_CONFIG, 0},
                                           {CaptureSettingsArea::ID_VIDEO_CONFIG, 1}};
  for (auto [command, page] : commands) {
    SCOPED_TRACE(command);
    EXPECT_TRUE(frame->ExecuteCommand(command));
    // Guards against a dangling pointer, as the dialog is deleted when it closes, and its turning
    // null is also what the checks below look for.
    QPointer<CSaveConfigDlg> dlg = frame->CaptureSettingsDialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->Tabs().count(), 2);
    EXPECT_EQ(dlg->Tabs().currentIndex(), page);
    EXPECT_EQ(frame->BusyState(), kBusyCaptureSettings);
    // Another "Config..." raises the same dialog; Bin waits.
    EXPECT_TRUE(frame->ExecuteCommand(CaptureSettingsArea::ID_VIDEO_CONFIG));
    EXPECT_EQ(frame->CaptureSettingsDialog(), dlg.data());
    calls.ClearCalls();
    frame->ExecuteCommand(CDSCameraFrame::ID_DS_BIN);
    EXPECT_TRUE(calls.Calls().empty());
    // Enter does nothing; Escape cancels and ends the busy state.
    QTest::keyClick(dlg.data(), Qt::Key_Return);
    Pump();
    // The next key press needs the dialog, so the test stops here if Enter has closed it.
    ASSERT_FALSE(dlg.isNull());
    QTest::keyClick(dlg.data(), Qt::Key_Escape);
    Pump();
    EXPECT_TRUE(dlg.isNull());
    EXPECT_EQ(frame->BusyState(), kIdle);
  }
  // OK keeps what the pages say, and the frame writes it at its stop.
  EXPECT_TRUE(frame->ExecuteCommand(CaptureSettingsArea::ID_SNAP_CONFIG));
  QPointer<CSaveConfigDlg> dlg = frame->CaptureSettingsDialog();
  ASSERT_NE(dlg, nullptr);
  dlg->OkButton().click();
  Pump();
  EXPECT_TRUE(dlg.isNull());
  EXPECT_EQ(frame->BusyState(), kIdle);
  // The frame closing takes an open dialog with it.
  EXPECT_TRUE(frame->ExecuteCommand(CaptureSettingsArea::ID_VIDEO_CONFIG));
  dlg = frame->CaptureSettingsDialog();
  frame->close();
  Pump();
  EXPECT_TRUE(dlg.isNull());
}

// The buttons follow the command, not its outcome: the selector gives no region and no crop is
// active, yet Restore replaces Cut. Restoring then works without a crop and brings Cut back.
TEST_F(DSCameraFrameTest, ACancelledCutStillSwapsTheButtons) {
  Open();
  EXPECT_TRUE(frame->ExecuteCommand(CDSCameraFrame::ID_VIDEO_CUT));
  EXPECT_FALSE(frame->Preview().Grabber().CropActive());
  EXPECT_FALSE(Visible(CDSCameraFrame::ID_VIDEO_CUT));
  EXPECT_TRUE(Visible(CDSCameraFrame::ID_VIDEO_RESTORE));
  EXPECT_EQ(frame->BusyState(), kIdle);
  EXPECT_TRUE(frame->ExecuteCommand(CDSCameraFrame::ID_VIDEO_RESTORE));
  EXPECT_TRUE(Visible(CDSCameraFrame::ID_VIDEO_CUT));
  EXPECT_FALSE(Visible(CDSCameraFrame::ID_VIDEO_RESTORE));
}

TEST_F(DSCameraFrameTest, BinSwitchesTheSizeAndRefitsTheWindow) {
  calls.width = 640;
  calls.height = 480;
  Open();
  Feed();
  // Measured after a frame at 640 x 480, so the window has its full size before the switch.
  const QSize before = frame->size();
  calls.next_width = 160;
  calls.next_height = 120;
  calls.ClearCalls();
  EXPECT_TRUE(frame->ExecuteCommand(CDSCameraFrame::ID_DS_BIN));
  // The thread stops before the library is asked; the new size is read for
  // the buffers and for the window.
  EXPECT_EQ(calls.Calls(),
            (std::vector<std::string>{"Resolution", "GetImageSize", "GetImageSize"}));
  DSPreviewGrabber& grabber = frame->Preview().Grabber();
  // The preview is running again when the command returns; the user does not have to restart it.
  EXPECT_EQ(grabber.GetRunState(), DSPreviewGrabber::kRunning);
  EXPECT_EQ(grabber.Width(), 160);
  EXPECT_EQ(grabber.Height(), 120);
  // After a switch the buffer holds the picture plus a fixed reserve: 160 x 120 x 3 = 57600 bytes
  // and kResizeSlack.
  EXPECT_EQ(grabber.BufferBytes(), 160u * 120u * 3u + DSPreviewGrabber::kResizeSlack);
  EXPECT_LT(frame->width(), before.width());
  // Frames of the new size are shown; nothing from before the switch.
  Feed();
  std::optional<DSPreviewGrabber::Shot> shot = grabber.CopyShot();
  ASSERT_TRUE(shot);
  // A shot holds exactly the picture's 57600 bytes, without the buffer's reserve.
  EXPECT_EQ(shot->pixels.size(), 160u * 120u * 3u);
}

TEST_F(DSCameraFrameTest, BinWithoutANewSizeLeavesThePreviewStoppedAndSnapshotsEnd) {
  Open();
  Feed();
  // The library accepts the switch but then cannot tell the new size, so the grabber has nothing
  // to size its buffers by.
  calls.size_readable_after_resolution = false;
  EXPECT_TRUE(frame->ExecuteCommand(CDSCameraFrame::ID_DS_BIN));
  EXPECT_EQ(frame->Preview().Grabber().GetRunState(), DSPreviewGrabber::kStopped);
  EXPECT_FALSE(frame->Preview().Grabber().HasBuffers());
  EXPECT_EQ(frame->GetPaneText(0), "The camera gave no picture size: the preview is stopped.");
  // A snapshot now says it was not taken, and its thread ends.
  frame->Param().Snap.bConfig = 1;
  calls.ClearCalls();
  EXPECT_TRUE(frame->ExecuteCommand(CDSCameraFrame::ID_CAMERA_SNAP));
  // Waits for both, since the busy state alone would not show that the pacer has ended too.
  ASSERT_TRUE(PumpUntil([&] { return frame->BusyState() == kIdle && !frame->Pacer().Started(); }));
  EXPECT_TRUE(calls.Calls().empty());  // nothing written
  ASSERT_EQ(dialogs->MessageTexts().size(), 1);
  EXPECT_TRUE(dialogs->MessageTexts()[0].endsWith("was not taken: the camera is not running."));
  EXPECT_TRUE(saved.empty());
}

TEST_F(DSCameraFrameTest, SnapshotsOfEachTypeAreWrittenAndAllButRawReported) {
  Open();
  calls.grey = 120;
  Feed();
  // With bConfig set, the name comes from the settings and no file dialog opens. Later tests rely
  // on this as well.
  frame->Param().Snap.bConfig = 1;
  // Without the time stamp the file name is predictable, here "Vq" and the extension of the type.
  frame->Param().Snap.bTimeStamp = 0;
  const struct {
    std::uint8_t type;
    const char* file;
    bool reported;
  } cases[] = {{2, "Vq.bmp", true}, {1, "Vq.jpg", true}, {8, "Vq.tif", true}, {4, "Vq.raw", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // Emptied for each type, so a file found afterwards was written in this round.
    fs::remove_all(folder);
    fs::create_directories(folder);
    saved.clear();
    calls.ClearCalls();
    frame->Param().Snap.uiFiletype = c.type;
    EXPECT_TRUE(frame->ExecuteCommand(CDSCameraFrame::ID_CAMERA_SNAP));
    ASSERT_TRUE(
        PumpUntil([&] { return frame->BusyState() == kIdle && !frame->Pacer().Started(); }));
    const std::string path = (folder / c.file).string();
    EXPECT_EQ(calls.Calls(),
              std::vector<std::string>{"ImageSave " + std::to_string(c.type) + " 64x48 " + path});
    // The library gets the bare picture, 64 x 48 x 3 = 9216 bytes, whatever the file type.
    EXPECT_EQ(calls.SavedBytes(), 64u * 48u * 3u);
    EXPECT_TRUE(fs::exists(path));
    const std::vector<SavedFile> reported{{0, path}};
    // A raw file is written like the others, but the main window hears nothing of it.
    EXPECT_EQ(saved, c.reported ? reported : std::vector<SavedFile>{});
  }
  EXPECT_TRUE(dialogs->MessageTexts().isEmpty());
}

// A snapshot that is not written names its file and the system's reason: a
// save folder that is not there, and a library whose file calls failed.
TEST_F(DSCameraFrameTest, SnapshotFailuresNameTheFileAndTheReason) {
  Open();
  Feed();
  frame->Param().Snap.bConfig = 1;
  frame->Param().Snap.bTimeStamp = 0;
  frame->Param().Snap.uiFiletype = 2;
  const struct {
    const char* name;
    fs::path save_folder;
    int save_errno;  // 0: the library writes
    std::string told;
  } cases[] = {
      {"no folder", folder / "gone", 0,
       "This path can't save image! \"" + (folder / "gone" / "Vq.bmp").string() +
           "\": No such file or directory."},
      {"disk full", folder, ENOSPC,
       "The snapshot \"" + (folder / "Vq.bmp").string() +
           "\" could not be written: No space left on device."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    frame->Param().Snap.sPath = c.save_folder.string();
    // In the first case the library would succeed, so the failure can only come from the folder,
    // which is never created. In the second the folder exists and the library reports the error.
    calls.save_result = c.save_errno != 0 ? 0 : 1;
    calls.save_errno = c.save_errno;
    saved.clear();
    EXPECT_TRUE(frame->ExecuteCommand(CDSCameraFrame::ID_CAMERA_SNAP));
    ASSERT_TRUE(
        PumpUntil([&] { return frame->BusyState() == kIdle && !frame->Pacer().Started(); }));
    // Taking the last message of an empty list would be undefined, so this is an assertion.
    ASSERT_FALSE(dialogs->MessageTexts().isEmpty());
    // Messages add up over both rounds, so the newest one belongs to this case.
    EXPECT_EQ(dialogs->MessageTexts().back(), QString::fromStdString(c.told));
    EXPECT_TRUE(saved.empty());
  }
}

// The snapshot is written at once, under a "Wait a moment!" that runs busy:
// no per-cent is known while the library writes.
TEST_F(DSCameraFrameTest, TheSnapshotWaitRunsBusyWhileTheFileIsWritten) {
  Open();
  Feed();
  frame->Param().Snap.bConfig = 1;
  std::vector<std::pair<bool, QString>> shown;  // busy, text of each visible wait
  // Runs while the library is writing, the one moment at which the wait should be on screen. It
  // collects each visible wait window, so a second one would also fail the comparison.
  calls.on_save = [&] {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (auto* wait = dynamic_cast<CProgressDlg*>(window); wait != nullptr && wait->isVisible())
        shown.emplace_back(wait->IsBusy(), wait->Progress()->FormatText());
    }
  };
  EXPECT_TRUE(frame->ExecuteCommand(CDSCameraFrame::ID_CAMERA_SNAP));
  ASSERT_TRUE(PumpUntil([&] { return frame->BusyState() == kIdle && !frame->Pacer().Started(); }));
  // The hook refers to the local list, while the fake library lives on until after the test body,
  // so it is removed before the list goes away.
  calls.on_save = nullptr;
  EXPECT_EQ(shown, (std::vector<std::pair<bool, QString>>{{true, "Wait a moment!"}}));
  EXPECT_EQ(saved.size(), 1u);
}

TEST_F(DSCameraFrameTest, TheSnapshotDialogOffersThePictureTypesOnly) {
  Open();
  Feed();
  frame->Param().Snap.uiFiletype = 4;  // raw: not offered here, BMP shown first
  const std::string path = (folder / "mine.jpg").string();
  // Filter index 1 is the second entry, counted from 0, and corresponds to the JPEG type.
  dialogs->AnswerFile(QString::fromStdString(path), 1);
  EXPECT_TRUE(frame->ExecuteCommand(CDSCameraFrame::ID_CAMERA_SNAP));
  ASSERT_TRUE(PumpUntil([&] { return frame->BusyState() == kIdle && !frame->Pacer().Started(); }));
  ASSERT_EQ(dialogs->file_requests().size(), 1u);
  const ui::FileDialogRequest& request = dialogs->file_requests()[0];
  EXPECT_EQ(request.title, "camera snap files");
  // The suggested name is the dialog's own and not the "Vq" of the settings.
  EXPECT_EQ(request.file_name, "Orvex");
  ASSERT_EQ(request.filters.size(), 3u);
  EXPECT_EQ(request.filters[2].first, "TIFF Files (*.tiff)");
  EXPECT_EQ(request.filter_index, 0);
  // The chosen filter replaces the raw type 4 that was set before, so the choice stays for the
  // next snapshot.
  EXPECT_EQ(frame->Param().Snap.uiFiletype, 1);
  EXPECT_EQ(saved, (std::vector<SavedFile>{{0, path}}));
  // Cancel ends the shot with nothing written.
  dialogs->CancelFile();
  calls.ClearCalls();
  EXPECT_TRUE(frame->ExecuteCommand(CDSCameraFrame::ID_CAMERA_SNAP));
  ASSERT_TRUE(PumpUntil([&] { return frame->BusyState() == kIdle && !frame->Pacer().Started(); }));
  EXPECT_TRUE(calls.Calls().empty());
}

TEST_F(DSCameraFrameTest, ARecordingHoldsTheFramesItCountedAndIsReported) {
  Open();
  Feed(2);  // a measured rate
  frame->Param().Video.bConfig = 1;
  frame->Param().Video.bTimeStamp = 0;
  EXPECT_TRUE(frame->ExecuteCommand(CDSCameraFrame::ID_CAMERA_RECORD));
  EXPECT_TRUE(frame->IsRecording());
  EXPECT_EQ(frame->BusyState(), kBusyRecording);
  // "Record" shows pressed while the recording runs.
  EXPECT_EQ(frame->QueryCommand(CDSCameraFrame::ID_CAMERA_RECORD).checked().value_or(0), 1);
  // Bin is refused while recording.
  calls.ClearCalls();
  frame->ExecuteCommand(CDSCameraFrame::ID_DS_BIN);
  EXPECT_TRUE(calls.Calls().empty());
  // Only these three frames belong to the recording; the two fed before it started must appear in
  // neither the count nor the file.
  Feed(3);
  ASSERT_TRUE(PumpUntil([&] { return frame->GetPaneText(0) == "Frame Count:  3"; }));
  EXPECT_TRUE(frame->ExecuteCommand(CDSCameraFrame::ID_CAMERA_RECORD));
  EXPECT_FALSE(frame->IsRecording());
  EXPECT_EQ(frame->BusyState(), kIdle);
  EXPECT_EQ(frame->QueryCommand(CDSCameraFrame::ID_CAMERA_RECORD).checked().value_or(0), 0);
  // The report of a finished recording is posted, so it must be dispatched before the list is
  // read.
  PumpMain();
  const std::string path = (folder / "Vq.avi").string();
  EXPECT_EQ(saved, (std::vector<SavedFile>{{1, path}}));
  const media::test::AviProbe probe = media::test::ProbeAvi(path);
  // The file is decoded again, so the count on screen is checked against what can really be played
  // back.
  EXPECT_EQ(probe.frames_decoded, 3);
  EXPECT_EQ(probe.width, 64);
  EXPECT_EQ(probe.height, 48);
}

// The frame count shows while the recording runs and leaves the status bar
// when it stops; a count the grab thread posted before the stop and that
// arrives after it does not bring it back.
TEST_F(DSCameraFrameTest, TheFrameCountLeavesTheStatusBarWhenTheRecordingStops) {
  Open();
  Feed(2);
  frame->Param().Video.bConfig = 1;
  EXPECT_TRUE(frame->ExecuteCommand(CDSCameraFrame::ID_CAMERA_RECORD));
  Feed(3);
  // Makes sure the count has been on display first; otherwise its absence after the stop would
  // prove nothing.
  ASSERT_TRUE(PumpUntil([&] { return frame->GetPaneText(0) == "Frame Count:  3"; }));
  EXPECT_TRUE(frame->ExecuteCommand(CDSCameraFrame::ID_CAMERA_RECORD));
  EXPECT_FALSE(frame->IsRecording());
  EXPECT_EQ(frame->GetPaneText(0), QStringLiteral("Ready"));
  // Plays the part of the grab thread with a late count. The number 4 was not shown before, so it
  // would be recognised if it came through.
  platform::PostMessageText(frame->GetSafeHwnd(), WM_STATUS_TEXT, 0, "Frame Count:  4");
  Pump();
  EXPECT_EQ(frame->GetPaneText(0), QStringLiteral("Ready"));
  // Delivers the report of the finished recording before the fixture is taken down.
  PumpMain();
}

TEST_F(DSCameraFrameTest, ClosingWhileRecordingFinishesAndReportsTheFile) {
  Open();
  Feed(2);
  frame->Param().Video.bConfig = 1;
  frame->Param().Video.bTimeStamp = 0;
  EXPECT_TRUE(frame->ExecuteCommand(CDSCameraFrame::ID_CAMERA_RECORD));
  // Returns only when both frames have been fetched, so the number expected in the file is
  // certain.
  Feed(2);
  // No second Record command is given: closing alone has to finish the file.
  frame->close();
  Pump();
  // The report arrives after the frame is gone, which works because the main window is
  // unregistered only in TearDown.
  PumpMain();
  const std::string path = (folder / "Vq.avi").string();
  EXPECT_EQ(saved, (std::vector<SavedFile>{{1, path}}));
  EXPECT_EQ(media::test::ProbeAvi(path).frames_decoded, 2);
}

}  // namespace
}  // namespace camera_ui
