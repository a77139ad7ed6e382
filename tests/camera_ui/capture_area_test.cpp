// Snapshots, time lapse and recording in the USB camera frame on Qt's
// offscreen platform: a fake camera library that writes real files through
// the camera library's writers, frames fed by the test, the preview's timers
// run by hand, and scripted dialogs. Each shot ends (the next may come and
// the busy state returns to idle) whether it was written, cancelled or
// failed; only files that exist reach the main window, raw ones never; a
// recording holds the frames it counted, stops at its time limit, and is
// finished and reported when the frame closes.
#include "camera_ui/widgets/capture_area.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "camera_api/qvvcamera.h"
#include "camera_ui/core/camera_messages.h"
#include "camera_ui/widgets/camera_frame.h"
#include "camera_ui/widgets/camera_preview_wnd.h"
#include "camera_ui/widgets/progress_dlg.h"
#include "platform/ini_file.h"
#include "platform/message_queue.h"
#include "platform/paths.h"
#include "tests/camera_ui/fake_camera_calls.h"
#include "tests/camera_ui/frame_feeder.h"
#include "tests/camera_ui/test_clock.h"
#include "tests/media/avi_probe.h"
#include "tests/ui/gui_test_util.h"
#include "ui/controls/dialog_controls.h"
#include "ui/controls/rich_progress_ctrl.h"
#include "ui/framework/profile.h"
#include "ui/framework/scripted_dialog_service.h"
#include "ui/framework/window_messages.h"

namespace camera_ui {
namespace {

namespace fs = std::filesystem;
using test::FakeCameraCalls;
using test::FrameFeeder;
using test::TestClock;
using ui::test::Pump;
using ui::test::PumpUntil;

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr unsigned kBmp = 2, kRaw = 4;

// The fake library, writing files as the real one does: Save with the
// camera library's own writers, captures as small pictures named the way
// the drivers name them.
class WritingCameraCalls : public FakeCameraCalls {
 public:
  using FakeCameraCalls::FakeCameraCalls;

  int Save(unsigned type, const char* path, std::span<const std::uint8_t> pixels, int width,
           int height) override {
    if (FakeCameraCalls::Save(type, path, pixels, width, height) != 1)
      return 0;
    return QvVCameraSave(type, path, pixels.data(), width, height);
  }
  int CaptureFile(const char* base, int flags, int resolution) override {
    if (FakeCameraCalls::CaptureFile(base, flags, resolution) != 1)
      return 0;
    const std::vector<std::uint8_t> picture(16 * 8 * 3, 90);
    const std::pair<int, const char*> files[] = {
        {1, ".jpg"}, {2, ".bmp"}, {4, ".raw"}, {8, ".tif"}};
    for (const auto& [flag, extension] : files) {
      if ((flags & flag) &&
          QvVCameraSave(flag, (std::string(base) + extension).c_str(), picture.data(), 16, 8) != 1)
        return 0;
    }
    return 1;
  }
};

// The preview's timers, run by the test.
class ManualTimers : public CaptureTimers {
 public:
  explicit ManualTimers(std::map<UINT, int>& active) : active_(active) {}
  void SetTimer(UINT id, int interval_ms) override { active_[id] = interval_ms; }
  void KillTimer(UINT id) override { active_.erase(id); }

 private:
  std::map<UINT, int>& active_;
};

// The main window: what it is told about saved files.
struct SavedFile {
  WPARAM kind;
  std::string path;
  bool operator==(const SavedFile&) const = default;
};

class CaptureAreaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::remove((platform::ConfigFolder() + "/QUORVEL.ini").c_str());
    profile = std::make_unique<ui::Profile>();
    for (const char* section : {"FileSave", "VideoSave", "Cross"})
      profile->RemoveProfileEntry(QString::fromLatin1(section));
    folder = fs::current_path() / "pictures";
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override {
    if (frame != nullptr) {
      frame->close();
      Pump();
    }
    platform::UnregisterWindow(main_window);
  }

  // A frame of the type with the capture area, its camera delivering the
  // frames the test feeds.
  void Open(int type, bool long_exposure = false) {
    calls = std::make_unique<WritingCameraCalls>(type);
    calls->Update([](FakeCameraCalls::State& s) {
      s.width = kWidth;
      s.height = kHeight;
    });
    calls->SetGrab([this](std::span<std::uint8_t> raw) { return feeder.Grab(raw); });
    calls->Unlog("GetExposureTime");
    CameraFrameEnvironment environment;
    environment.main_window = main_window;
    environment.default_save_path = [this] { return QString::fromStdString(save_path); };
    environment.profile = profile.get();
    environment.parts.extensions.push_back([this](CCameraFrame& f) {
      auto made = std::make_unique<CaptureArea>(f, std::make_unique<ManualTimers>(timers));
      area = made.get();
      return made;
    });
    frame = CCameraFrame::Open(type, long_exposure, *calls, std::move(environment));
    ASSERT_NE(frame, nullptr);
    Pump();
    CameraParam& p = frame->Param();
    p.Snap.bConfig = 1;
    p.Snap.bTimeStamp = 0;
    p.Snap.uiFiletype = kBmp;
    p.Video.bConfig = 1;
    p.Video.bTimeStamp = 0;
  }

  // One frame from the camera, shown before this returns.
  void Feed(int frames = 1) {
    for (int n = 0; n < frames; ++n) {
      const auto shown = frame->Preview().Pipeline().GetCounts().displayed;
      feeder.Queue(static_cast<std::uint8_t>(50 + shown), 80'000);
      ASSERT_TRUE(
          PumpUntil([&] { return frame->Preview().Pipeline().GetCounts().displayed > shown; }));
    }
  }

  void Fire(UINT timer) {
    ASSERT_TRUE(timers.contains(timer)) << timer;
    SendMessage(frame->Preview().GetSafeHwnd(), ui::WM_TIMER, timer, 0);
  }
  // Waits for the snapshot thread to ask for a shot (the progress timer runs).
  bool ShotAsked() {
    return PumpUntil([&] { return timers.contains(CaptureArea::TIMER_SNAP_PROGRESS); });
  }
  bool Idle() {
    return PumpUntil([&] { return frame->BusyState() == kIdle && !area->Pacer().Started(); });
  }
  std::string InFolder(const char* name) const { return (folder / name).string(); }

  TestClock clock{false};
  platform::ScopedClock scoped_clock{clock};
  FrameFeeder feeder{clock, kWidth, kHeight};
  ui::ScopedScriptedDialogs dialogs;
  std::unique_ptr<ui::Profile> profile;
  fs::path folder;
  std::string save_path = (fs::current_path() / "pictures").string();
  std::vector<SavedFile> saved;
  std::shared_ptr<platform::MessageQueueSink> main_sink =
      std::make_shared<platform::MessageQueueSink>([this](const platform::Message& m) {
        if (m.msg == WM_FILE_SAVED) {
          const auto* text = reinterpret_cast<const char*>(m.lParam);
          saved.push_back({m.wParam, text != nullptr ? text : ""});
        }
        return LRESULT{0};
      });
  HWND main_window = platform::RegisterWindow(main_sink);
  std::map<UINT, int> timers;
  std::unique_ptr<WritingCameraCalls> calls;
  QPointer<CCameraFrame> frame;
  CaptureArea* area = nullptr;
};

TEST_F(CaptureAreaTest, SnapWritesTheFrameAndReportsIt) {
  Open(36);
  Feed();
  EXPECT_TRUE(frame->ExecuteCommand(CaptureArea::ID_CAMERA_SNAP));
  EXPECT_EQ(frame->BusyState(), kBusySnapshot);
  EXPECT_EQ(frame->QueryCommand(CaptureArea::ID_CAMERA_SNAP).checked(), 1);
  ASSERT_TRUE(ShotAsked());
  EXPECT_EQ(timers[CaptureArea::TIMER_SNAP_PROGRESS], 100);
  ASSERT_NE(area->ProgressDialog(), nullptr);
  EXPECT_TRUE(area->ProgressDialog()->isVisible());
  // No per-cent is known: the bar is busy, not stuck at "Complete : 0%".
  EXPECT_TRUE(area->ProgressDialog()->IsBusy());
  EXPECT_EQ(area->ProgressDialog()->Progress()->FormatText(), QStringLiteral("Wait a moment!"));
  // Without a long exposure the first tick writes it.
  Fire(CaptureArea::TIMER_SNAP_PROGRESS);
  EXPECT_FALSE(timers.contains(CaptureArea::TIMER_SNAP_PROGRESS));
  EXPECT_EQ(area->ProgressDialog(), nullptr);
  ASSERT_TRUE(Idle());
  EXPECT_EQ(saved, (std::vector<SavedFile>{{0, InFolder("Vq.bmp")}}));
  EXPECT_EQ(fs::file_size(InFolder("Vq.bmp")), 54u + kWidth * kHeight * 3);
  EXPECT_TRUE(dialogs->MessageTexts().isEmpty());
}

// Three shots two seconds apart: "Vq", "Vq-1", "Vq-2", each asked for only
// after the one before was written.
TEST_F(CaptureAreaTest, TimeLapseWritesItsSeries) {
  Open(36);
  Feed();
  CameraParam& p = frame->Param();
  p.Snap.bLapse = 1;
  p.Snap.nCount = 3;
  p.Snap.nSpace = 2;
  ASSERT_TRUE(frame->ExecuteCommand(CaptureArea::ID_CAMERA_SNAP));
  // Time moves on while the test waits, so the thread's sleeps end.
  const auto passing = [&](const std::function<bool()>& done) {
    return PumpUntil([&] {
      clock.AdvanceMs(100);
      return done();
    });
  };
  for (int shot = 0; shot < 3; ++shot) {
    ASSERT_TRUE(passing([&] { return timers.contains(CaptureArea::TIMER_SNAP_PROGRESS); })) << shot;
    Fire(CaptureArea::TIMER_SNAP_PROGRESS);
  }
  ASSERT_TRUE(passing([&] { return frame->BusyState() == kIdle; }));
  EXPECT_EQ(saved,
            (std::vector<SavedFile>{
                {0, InFolder("Vq.bmp")}, {0, InFolder("Vq-1.bmp")}, {0, InFolder("Vq-2.bmp")}}));
  for (const char* name : {"Vq.bmp", "Vq-1.bmp", "Vq-2.bmp"})
    EXPECT_TRUE(fs::exists(InFolder(name))) << name;
}

// Raw files are the driver's capture, never listed on the start page, and
// the second does not overwrite the first.
TEST_F(CaptureAreaTest, RawShotsAreCapturedAndNotForwarded) {
  Open(36);
  Feed();
  frame->Param().Snap.uiFiletype = kRaw;
  for (int shot = 0; shot < 2; ++shot) {
    ASSERT_TRUE(frame->ExecuteCommand(CaptureArea::ID_CAMERA_SNAP));
    ASSERT_TRUE(ShotAsked());
    Fire(CaptureArea::TIMER_SNAP_PROGRESS);
    ASSERT_TRUE(Idle());
  }
  EXPECT_TRUE(saved.empty());
  EXPECT_TRUE(fs::exists(InFolder("Vq.raw")));
  EXPECT_TRUE(fs::exists(InFolder("Vq_1.raw")));
  EXPECT_EQ(calls->Log({"CaptureFile"}),
            (std::vector<std::string>{"CaptureFile(\"" + InFolder("Vq") + "\",4,0)",
                                      "CaptureFile(\"" + InFolder("Vq_1") + "\",4,0)"}));
}

// A 5000 ms exposure is waited out: 70 ticks of the progress before the
// file is written. A cancel in the wait writes nothing and reports no path.
TEST_F(CaptureAreaTest, LongExposureWaitsSeventyTicksAndCancelReportsNoPath) {
  Open(16, true);
  calls->Update([](FakeCameraCalls::State& s) { s.exposure = 5000; });
  Feed();
  ASSERT_TRUE(frame->ExecuteCommand(CaptureArea::ID_CAMERA_SNAP));
  ASSERT_TRUE(ShotAsked());
  EXPECT_EQ(area->Wait().Total(), 70);
  EXPECT_FALSE(area->ProgressDialog()->IsBusy()) << "the wait's per-cent is known";
  for (int tick = 1; tick <= 70; ++tick) {
    Fire(CaptureArea::TIMER_SNAP_PROGRESS);
    ASSERT_EQ(area->ProgressDialog()->Progress()->GetPos(), tick * 100 / 70);
  }
  EXPECT_TRUE(saved.empty());
  EXPECT_FALSE(fs::exists(InFolder("Vq.bmp")));
  Fire(CaptureArea::TIMER_SNAP_PROGRESS);
  ASSERT_TRUE(Idle());
  EXPECT_EQ(saved, (std::vector<SavedFile>{{0, InFolder("Vq.bmp")}}));

  saved.clear();
  ASSERT_TRUE(frame->ExecuteCommand(CaptureArea::ID_CAMERA_SNAP));
  ASSERT_TRUE(ShotAsked());
  Fire(CaptureArea::TIMER_SNAP_PROGRESS);
  area->ProgressDialog()->CancelButton()->click();
  Fire(CaptureArea::TIMER_SNAP_PROGRESS);
  EXPECT_FALSE(timers.contains(CaptureArea::TIMER_SNAP_PROGRESS));
  ASSERT_TRUE(Idle());
  EXPECT_EQ(saved, (std::vector<SavedFile>{{0, ""}}));
  EXPECT_FALSE(fs::exists(InFolder("Vq-1.bmp")));
  EXPECT_FALSE(fs::exists(InFolder("Vq_1.bmp")));
}

// A folder that is not there, a preview stopped before the shot, Cancel in
// the file dialog: no file and nothing listed; the shot still ends.
TEST_F(CaptureAreaTest, ShotsThatWriteNothingStillEnd) {
  Open(36);
  Feed();
  save_path = (folder / "gone").string();
  ASSERT_TRUE(frame->ExecuteCommand(CaptureArea::ID_CAMERA_SNAP));
  ASSERT_TRUE(ShotAsked());
  Fire(CaptureArea::TIMER_SNAP_PROGRESS);
  ASSERT_TRUE(Idle());
  // The path and the system's reason are named.
  EXPECT_EQ(dialogs->MessageTexts(),
            QStringList{QString::fromStdString("This path can't save image! \"" +
                                               (folder / "gone" / "Vq.bmp").string() +
                                               "\": No such file or directory.")});
  EXPECT_EQ(saved, (std::vector<SavedFile>{{0, ""}}));

  save_path = folder.string();
  saved.clear();
  ASSERT_TRUE(frame->ExecuteCommand(CaptureArea::ID_CAMERA_SNAP));
  ASSERT_TRUE(ShotAsked());
  frame->Preview().Pipeline().StopThreads();
  Fire(CaptureArea::TIMER_SNAP_PROGRESS);
  frame->Preview().Pipeline().StartThreads();
  ASSERT_TRUE(Idle());
  EXPECT_EQ(dialogs->MessageTexts().back(),
            QString::fromStdString("The snapshot \"" + InFolder("Vq.bmp") +
                                   "\" was not taken: the camera is not running."));
  EXPECT_EQ(saved, (std::vector<SavedFile>{{0, ""}}));

  // Names asked for: the dialog, then Cancel.
  saved.clear();
  frame->Param().Snap.bConfig = 0;
  frame->Param().Snap.uiFiletype = 8;
  dialogs->CancelFile();
  ASSERT_TRUE(frame->ExecuteCommand(CaptureArea::ID_CAMERA_SNAP));
  ASSERT_TRUE(Idle());
  ASSERT_EQ(dialogs->file_requests().size(), 1u);
  const ui::FileDialogRequest& request = dialogs->file_requests()[0];
  EXPECT_FALSE(request.open);
  EXPECT_EQ(request.title, QStringLiteral("camera snap files"));
  EXPECT_EQ(request.file_name, QString::fromStdString(InFolder("Orvex")));
  ASSERT_EQ(request.filters.size(), 4u);
  EXPECT_EQ(request.filters[3].first, QStringLiteral("RAW Files (*.raw)"));
  EXPECT_EQ(request.filter_index, 2) << "TIFF";
  EXPECT_TRUE(saved.empty());
  EXPECT_TRUE(fs::is_empty(folder));
}

// Names asked for: the filter chosen sets the file type.
TEST_F(CaptureAreaTest, DialogChoiceSetsTheFileType) {
  Open(36);
  Feed();
  frame->Param().Snap.bConfig = 0;
  dialogs->AnswerFile(QString::fromStdString(InFolder("mine.jpg")), 1);
  ASSERT_TRUE(frame->ExecuteCommand(CaptureArea::ID_CAMERA_SNAP));
  ASSERT_TRUE(ShotAsked());
  EXPECT_EQ(frame->Param().Snap.uiFiletype, 1);
  Fire(CaptureArea::TIMER_SNAP_PROGRESS);
  ASSERT_TRUE(Idle());
  EXPECT_EQ(saved, (std::vector<SavedFile>{{0, InFolder("mine.jpg")}}));
}

// A file the writer cannot make (a folder of that name is in the way): the
// message names the file and the system's reason, and nothing is listed.
TEST_F(CaptureAreaTest, AWriteThatFailsNamesTheFileAndTheReason) {
  Open(36);
  Feed();
  fs::create_directory(InFolder("taken.bmp"));
  frame->Param().Snap.bConfig = 0;
  dialogs->AnswerFile(QString::fromStdString(InFolder("taken.bmp")), 0);
  ASSERT_TRUE(frame->ExecuteCommand(CaptureArea::ID_CAMERA_SNAP));
  ASSERT_TRUE(ShotAsked());
  Fire(CaptureArea::TIMER_SNAP_PROGRESS);
  ASSERT_TRUE(Idle());
  EXPECT_EQ(dialogs->MessageTexts(),
            QStringList{QString::fromStdString("The snapshot \"" + InFolder("taken.bmp") +
                                               "\" could not be written: Is a directory.")});
  EXPECT_EQ(saved, (std::vector<SavedFile>{{0, ""}}));
}

TEST_F(CaptureAreaTest, RecordWritesTheFramesItCounts) {
  Open(30);
  Feed(2);
  ASSERT_TRUE(frame->ExecuteCommand(CaptureArea::ID_CAMERA_RECORD));
  EXPECT_TRUE(frame->IsRecording());
  EXPECT_EQ(frame->BusyState(), kBusyRecording);
  EXPECT_FALSE(frame->QueryCommand(CaptureArea::ID_CAMERA_SNAP).checked().value_or(0));
  // "Record" shows pressed while the recording runs.
  EXPECT_EQ(frame->QueryCommand(CaptureArea::ID_CAMERA_RECORD).checked().value_or(0), 1);
  Feed(3);
  ASSERT_TRUE(PumpUntil([&] { return frame->GetPaneText(0) == "Frame Count:  3"; }));
  ASSERT_TRUE(frame->ExecuteCommand(CaptureArea::ID_CAMERA_RECORD));
  EXPECT_FALSE(frame->IsRecording());
  EXPECT_EQ(frame->QueryCommand(CaptureArea::ID_CAMERA_RECORD).checked().value_or(0), 0);
  EXPECT_EQ(frame->BusyState(), kIdle);
  ASSERT_TRUE(PumpUntil([&] {
    main_sink->DispatchPending();
    return !saved.empty();
  }));
  EXPECT_EQ(saved, (std::vector<SavedFile>{{1, InFolder("Vq.avi")}}));
  const media::test::AviProbe probe = media::test::ProbeAvi(InFolder("Vq.avi"));
  EXPECT_EQ(probe.frames_decoded, 3);
  EXPECT_EQ(probe.rate.num * 2, probe.rate.den * 25);
}

// The frame count shows while the recording runs and leaves the status bar
// when it stops, by hand or at its time limit; a count the display thread
// posted before the stop and that arrives after it does not bring it back.
TEST_F(CaptureAreaTest, TheFrameCountLeavesTheStatusBarWhenTheRecordingStops) {
  for (const bool at_time_limit : {false, true}) {
    SCOPED_TRACE(at_time_limit ? "time limit" : "by hand");
    Open(30);
    Feed(2);
    frame->Param().Video.bTimeLimit = at_time_limit ? 1 : 0;
    frame->Param().Video.TimeLimit = 10;
    ASSERT_TRUE(frame->ExecuteCommand(CaptureArea::ID_CAMERA_RECORD));
    Feed(3);
    ASSERT_TRUE(PumpUntil([&] { return frame->GetPaneText(0) == "Frame Count:  3"; }));
    if (at_time_limit)
      Fire(CaptureArea::TIMER_RECORD_LIMIT);
    else
      ASSERT_TRUE(frame->ExecuteCommand(CaptureArea::ID_CAMERA_RECORD));
    ASSERT_TRUE(PumpUntil([&] { return !frame->IsRecording(); }));
    EXPECT_EQ(frame->GetPaneText(0), QStringLiteral("Ready"));
    platform::PostMessageText(frame->GetSafeHwnd(), WM_STATUS_TEXT, 0, "Frame Count:  4");
    Pump();
    EXPECT_EQ(frame->GetPaneText(0), QStringLiteral("Ready"));
    // Other texts still show.
    platform::PostMessageText(frame->GetSafeHwnd(), WM_STATUS_TEXT, 0, "Something else");
    Pump();
    EXPECT_EQ(frame->GetPaneText(0), QStringLiteral("Something else"));
    frame->close();
    Pump();
  }
}

// A 10 s limit: timer 2 at 10600 ms, which stops the recording when it
// fires; a stop by hand kills it.
TEST_F(CaptureAreaTest, TimeLimitStopsTheRecordingAndEveryStopKillsItsTimer) {
  Open(30);
  Feed(2);
  CameraParam& p = frame->Param();
  p.Video.bTimeLimit = 1;
  p.Video.TimeLimit = 10;
  ASSERT_TRUE(frame->ExecuteCommand(CaptureArea::ID_CAMERA_RECORD));
  EXPECT_EQ(timers[CaptureArea::TIMER_RECORD_LIMIT], 10600);
  Feed();
  Fire(CaptureArea::TIMER_RECORD_LIMIT);
  EXPECT_FALSE(timers.contains(CaptureArea::TIMER_RECORD_LIMIT));
  ASSERT_TRUE(PumpUntil([&] { return !frame->IsRecording(); }));

  ASSERT_TRUE(frame->ExecuteCommand(CaptureArea::ID_CAMERA_RECORD));
  EXPECT_TRUE(timers.contains(CaptureArea::TIMER_RECORD_LIMIT));
  ASSERT_TRUE(frame->ExecuteCommand(CaptureArea::ID_CAMERA_RECORD));
  EXPECT_FALSE(timers.contains(CaptureArea::TIMER_RECORD_LIMIT));
  EXPECT_FALSE(frame->IsRecording());
}

TEST_F(CaptureAreaTest, RecordingThatCannotStartSaysSoAndReportsNothing) {
  Open(30);
  Feed(2);
  save_path = (folder / "gone").string();
  ASSERT_TRUE(frame->ExecuteCommand(CaptureArea::ID_CAMERA_RECORD));
  EXPECT_FALSE(frame->IsRecording());
  EXPECT_EQ(frame->BusyState(), kIdle);
  ASSERT_EQ(dialogs->MessageTexts().size(), 1);
  EXPECT_TRUE(dialogs->MessageTexts()[0].startsWith(
      QString::fromStdString("Cannot record into \"" + (folder / "gone" / "Vq.avi").string())));
  Pump();
  main_sink->DispatchPending();
  EXPECT_TRUE(saved.empty());

  // A stored compressor without an encoder records uncompressed and says so.
  save_path = folder.string();
  frame->Param().Video.Compress = static_cast<std::int32_t>(media::MakeFourCC('A', 'C', 'D', 'V'));
  ASSERT_TRUE(frame->ExecuteCommand(CaptureArea::ID_CAMERA_RECORD));
  EXPECT_EQ(frame->GetPaneText(0),
            QStringLiteral("No encoder for \"ACDV\": recording uncompressed"));
  ASSERT_TRUE(frame->ExecuteCommand(CaptureArea::ID_CAMERA_RECORD));
}

// Closing in the middle of a recording and a time lapse: the video is
// finished and reported, the snapshot thread is stopped and joined, and the
// frame goes.
TEST_F(CaptureAreaTest, CloseFinishesTheRecordingAndStopsTheTimeLapse) {
  Open(30);
  Feed(2);
  ASSERT_TRUE(frame->ExecuteCommand(CaptureArea::ID_CAMERA_RECORD));
  Feed(3);
  ASSERT_TRUE(PumpUntil([&] { return frame->GetPaneText(0) == "Frame Count:  3"; }));
  // The recording holds the busy state; the time lapse runs alongside in
  // the area's thread as the snapshot command would start it.
  CameraParam& p = frame->Param();
  p.Snap.bLapse = 1;
  p.Snap.nCount = 5;
  p.Snap.nSpace = 60;
  frame->SetBusyState(kIdle);
  ASSERT_TRUE(frame->ExecuteCommand(CaptureArea::ID_CAMERA_SNAP));
  ASSERT_TRUE(ShotAsked());
  Fire(CaptureArea::TIMER_SNAP_PROGRESS);
  ASSERT_TRUE(PumpUntil([&] { return area->Pacer().IsReady(); }));

  frame->close();
  Pump();
  EXPECT_EQ(frame, nullptr);
  main_sink->DispatchPending();
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0], (SavedFile{0, InFolder("Vq.bmp")}));
  EXPECT_EQ(saved[1].kind, 1u);
  EXPECT_EQ(media::test::ProbeAvi(saved[1].path).frames_decoded, 3);
}

// A shot is reported as the type it was written as, whatever the setting
// says by the time it is written: a picture is listed, a raw file is not.
TEST_F(CaptureAreaTest, AShotIsReportedAsTheTypeItWasTakenAs) {
  Open(36);
  Feed();
  const struct {
    unsigned taken, setting_then;
    const char* file;
    bool listed;
  } cases[] = {{kBmp, kRaw, "Vq.bmp", true}, {kRaw, kBmp, "Vq.raw", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    fs::remove_all(folder);
    fs::create_directories(folder);
    saved.clear();
    frame->Param().Snap.uiFiletype = static_cast<std::uint8_t>(c.taken);
    ASSERT_TRUE(frame->ExecuteCommand(CaptureArea::ID_CAMERA_SNAP));
    ASSERT_TRUE(ShotAsked());
    frame->Param().Snap.uiFiletype = static_cast<std::uint8_t>(c.setting_then);
    Fire(CaptureArea::TIMER_SNAP_PROGRESS);
    ASSERT_TRUE(Idle());
    EXPECT_TRUE(fs::exists(InFolder(c.file)));
    const std::vector<SavedFile> listed{{0, InFolder(c.file)}};
    EXPECT_EQ(saved, c.listed ? listed : std::vector<SavedFile>{});
  }
}

// Without a running camera neither a snapshot series nor a recording starts,
// however the command comes.
TEST_F(CaptureAreaTest, NothingStartsWhileTheCameraIsClosed) {
  Open(30);
  Feed(2);
  SendMessage(frame->GetSafeHwnd(), WM_CAMERA_UNINIT, 0, 0);
  area->OnCameraSnap();
  EXPECT_FALSE(area->Pacer().Started());
  area->OnCameraRecord();
  EXPECT_FALSE(frame->IsRecording());
  EXPECT_FALSE(area->Recorder().IsRecording());
  EXPECT_EQ(frame->BusyState(), kIdle);
  EXPECT_TRUE(dialogs->MessageTexts().isEmpty());
  EXPECT_TRUE(fs::is_empty(folder));
}

// The time limit's message was on its way when the recording was stopped by
// hand: it stops nothing more and starts no new recording.
TEST_F(CaptureAreaTest, ALateTimeLimitStartsNoRecording) {
  Open(30);
  Feed(2);
  frame->Param().Video.bTimeLimit = 1;
  frame->Param().Video.TimeLimit = 10;
  ASSERT_TRUE(frame->ExecuteCommand(CaptureArea::ID_CAMERA_RECORD));
  Fire(CaptureArea::TIMER_RECORD_LIMIT);
  ASSERT_TRUE(frame->ExecuteCommand(CaptureArea::ID_CAMERA_RECORD));
  EXPECT_FALSE(frame->IsRecording());
  Pump();
  EXPECT_FALSE(frame->IsRecording());
  EXPECT_EQ(frame->BusyState(), kIdle);
  EXPECT_FALSE(timers.contains(CaptureArea::TIMER_RECORD_LIMIT));
}

// The end of a snapshot series ends the snapshots' busy state, and only that.
TEST_F(CaptureAreaTest, TheEndOfASeriesLeavesAnotherBusyStateAlone) {
  Open(36);
  Feed();
  ASSERT_TRUE(frame->ExecuteCommand(CaptureArea::ID_CAMERA_SNAP));
  ASSERT_TRUE(ShotAsked());
  frame->SetBusyState(kBusyVideoCut);
  Fire(CaptureArea::TIMER_SNAP_PROGRESS);
  ASSERT_TRUE(PumpUntil([&] { return !area->Pacer().Started(); }));
  EXPECT_EQ(frame->BusyState(), kBusyVideoCut);
  frame->SetBusyState(kIdle);
}

// Type 14's fine mode: the shot is taken in speed mode 3 with gain 171 at
// the exposure read, and the camera's own settings come back afterwards.
TEST_F(CaptureAreaTest, FineModeShotsTakeTheirOwnModeAndGiveItBack) {
  Open(14, true);
  calls->Update([](FakeCameraCalls::State& s) {
    s.exposure = 200;
    s.analog_gain = 345;
    s.speed_mode = 2;
  });
  Feed();
  frame->Param().bFineMode = 1;
  ASSERT_TRUE(frame->ExecuteCommand(CaptureArea::ID_CAMERA_SNAP));
  ASSERT_TRUE(ShotAsked());
  EXPECT_EQ(area->Wait().Total(), 22);
  calls->ClearLog();
  for (int tick = 0; tick <= 22; ++tick)
    Fire(CaptureArea::TIMER_SNAP_PROGRESS);
  ASSERT_TRUE(Idle());
  EXPECT_EQ(
      calls->Log({"SetSpeedMode", "SetAnalogGain", "SetExposureTime", "Save"}),
      (std::vector<std::string>{"SetSpeedMode(3)", "SetAnalogGain(171)", "SetExposureTime(200)",
                                "Save(\"" + InFolder("Vq.bmp") + "\",2,64,48)", "SetSpeedMode(2)",
                                "SetAnalogGain(345)", "SetExposureTime(200)"}));
  EXPECT_EQ(saved, (std::vector<SavedFile>{{0, InFolder("Vq.bmp")}}));
}

// The progress dialog: its text shows the percentage, "Cancel" (and Escape,
// and the close box) only cancels when the owner allows it, and the dialog
// stays until its owner destroys it.
TEST(ProgressDlgTest, TextRangeAndCancel) {
  QWidget owner;
  owner.resize(400, 300);
  CProgressDlg dialog(&owner);
  EXPECT_EQ(dialog.Text(), QStringLiteral("Complete : %d%%"));
  dialog.SetRange(0, 0);
  EXPECT_EQ(dialog.Upper(), 1);
  dialog.SetRange(0, 100);
  dialog.Create();
  ASSERT_NE(dialog.Progress(), nullptr);
  EXPECT_EQ(ui::GetDlgCtrlID(*dialog.Progress()), CProgressDlg::kProgressId);
  EXPECT_EQ(ui::GetDlgCtrlID(*dialog.CancelButton()), CProgressDlg::kCancelId);
  dialog.SetPos(42);
  EXPECT_EQ(dialog.Progress()->FormatText(), QStringLiteral("Complete : 42%"));
  dialog.SetText(QStringLiteral("Complete"));
  EXPECT_EQ(dialog.Progress()->FormatText(), QStringLiteral("Complete: 42%"));
  dialog.SetText(QStringLiteral("Wait a moment!"));
  EXPECT_EQ(dialog.Progress()->FormatText(), QStringLiteral("Wait a moment!"));
  // Busy, the bar runs as a snake until a per-cent is known again.
  dialog.SetText(QStringLiteral("Complete"));
  dialog.SetBusy();
  EXPECT_TRUE(dialog.IsBusy());
  EXPECT_TRUE(dialog.Progress()->GetStyle() & ui::PBS_RICH_SNAKE);
  const int head = dialog.Progress()->GetPos();
  ASSERT_TRUE(PumpUntil([&] { return dialog.Progress()->GetPos() != head; }));
  dialog.SetPos(10);
  EXPECT_FALSE(dialog.IsBusy());
  EXPECT_FALSE(dialog.Progress()->GetStyle() & ui::PBS_RICH_SNAKE);
  EXPECT_EQ(dialog.Progress()->FormatText(), QStringLiteral("Complete: 10%"));

  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&dialog, &escape);
  dialog.CancelButton()->click();
  EXPECT_FALSE(dialog.IsCancelled()) << "cancelling is not allowed yet";
  dialog.SetCancelAllowed(true);
  QApplication::sendEvent(&dialog, &escape);
  EXPECT_TRUE(dialog.IsCancelled());
  EXPECT_TRUE(dialog.isVisible());
}

}  // namespace
}  // namespace camera_ui
