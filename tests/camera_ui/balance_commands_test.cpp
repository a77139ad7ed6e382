// The balance commands of the USB camera frame with a fake camera library:
// the camera's automatic white balance (with and without the busy state, and
// once at a model's first start), the area white balance from the toolbar
// and the menu, the models' black balance, and the background-correction
// tool, which the frame starts with the camera closed and whose end (or
// failure to start) brings the camera back.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <optional>

#include "camera_ui/core/bayer.h"
#include "camera_ui/core/camera_messages.h"
#include "camera_ui/core/white_balance.h"
#include "camera_ui/widgets/balance_commands.h"
#include "camera_ui/widgets/camera_frame.h"
#include "camera_ui/widgets/camera_preview_wnd.h"
#include "camera_ui/widgets/preview_surface.h"
#include "camera_ui/widgets/region_selector.h"
#include "platform/paths.h"
#include "tests/camera_ui/fake_camera_calls.h"
#include "tests/camera_ui/test_clock.h"
#include "tests/ui/gui_test_util.h"
#include "ui/framework/profile.h"
#include "ui/framework/scripted_dialog_service.h"
#include "ui/resources/resource_ids.h"
#include "ui/resources/string_table.h"

namespace camera_ui {
namespace {

using test::FakeCameraCalls;
using ui::test::Pump;
using ui::test::PumpUntil;

// Answers with a rectangle of the surface, and notes the frame's busy state
// while it is asked.
class SurfaceRegion : public RegionSelector {
 public:
  explicit SurfaceRegion(std::function<int()> busy) : busy_(std::move(busy)) {}
  std::optional<QRect> SelectRegion(QWidget*, const QRect& limit) override {
    // The state is noted before the answer is looked at, so a cancelled selection records it too.
    // A busy_seen still at -1 therefore means the selector was not asked.
    busy_seen = busy_();
    if (!answer)
      return std::nullopt;
    // Tests give the rectangle relative to the limit's top-left corner. With a limit starting at
    // (200, 150), an answer of (100, 100, 400, 300) comes back starting at (300, 250), its size
    // unchanged.
    return answer->translated(limit.topLeft());
  }
  std::optional<QRect> answer;
  int busy_seen = -1;

 private:
  std::function<int()> busy_;
};

class BalanceCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Settings left by an earlier test would carry over into this one, and the first test relies
    // on a model this computer has not seen. The file goes before the Profile is constructed; a
    // missing file is no error here, as the result is ignored.
    std::remove((platform::ConfigFolder() + "/QUORVEL.ini").c_str());
    profile = std::make_unique<ui::Profile>();
    for (const char* section : {"KrxXavN", "KryXomIIBW", "KryXos"})
      profile->RemoveProfileEntry(QString::fromLatin1(section));
  }
  void TearDown() override {
    // frame is a QPointer, so it is null when no frame was opened or the last one is already
    // deleted. Closing happens here, while the profile, the fakes and the clock that the frame
    // works with still exist as fixture members.
    if (frame != nullptr) {
      frame->close();
      Pump();
    }
  }

  // Opens a frame on a fake camera of its own. Older fakes stay alive in the vector until the
  // fixture goes, while calls and frame refer to the newest pair, so a test that opens again
  // closes the earlier frame itself.
  CCameraFrame* Open(int type) {
    fakes.push_back(std::make_unique<FakeCameraCalls>(type));
    calls = fakes.back().get();
    calls->Update([](FakeCameraCalls::State& s) {
      s.width = 64;
      s.height = 48;
      s.decode_type = 0;
    });
    // This grab writes nothing into the buffer and returns -3, so no picture arrives until a test
    // installs another grab through FeedColour.
    calls->SetGrab([](std::span<std::uint8_t>) { return -3; });
    calls->Unlog("GetExposureTime");
    CameraFrameEnvironment environment;
    environment.default_save_path = [] { return QStringLiteral("/pictures"); };
    environment.profile = profile.get();
    // The factory reads the fixture's options when the frame asks for its extensions, which is why
    // the tests set options.tool_program before they call Open.
    environment.parts.extensions.push_back(
        [this](CCameraFrame& f) { return MakeBalanceCommands(f, options); });
    environment.parts.make_region_selector = [this] {
      // The selector asks for the busy state through the fixture's frame pointer, which is
      // assigned after CCameraFrame::Open returns; the null check covers a question that comes
      // earlier.
      auto selector = std::make_unique<SurfaceRegion>(
          [this] { return frame != nullptr ? frame->BusyState() : -1; });
      // A borrowed pointer: ownership passes to the frame with the return, so region may be used
      // only as long as that frame keeps its selector.
      region = selector.get();
      return selector;
    };
    frame = CCameraFrame::Open(type, false, *calls, std::move(environment));
    Pump();
    return frame;
  }

  BalanceCommands& Commands() {
    // The cast relies on Open adding the balance commands as the first extension; another one put
    // in front of them would make it wrong.
    return static_cast<BalanceCommands&>(*frame->Extensions().front());
  }
  bool Enabled(UINT id) { return frame->QueryCommand(id).enabled().value_or(false); }
  WhiteBalanceGains ParamGains() {
    const CameraParam& p = frame->Param();
    return {p.RedGain.nValue, p.GreenGain.nValue, p.BlueGain.nValue};
  }

  // Frames whose samples after the header are an RGGB mosaic of one colour.
  void FeedColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    // The pattern 0 passed to BayerChannelAt matches the decode_type of 0 set in Open, and the row
    // length of 64 matches its width. Sample (x 2, y 1) lies at header + 66. Changing the picture
    // size in Open means changing the loops here as well.
    calls->SetGrab([red, green, blue](std::span<std::uint8_t> raw) {
      for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
          const int c = BayerChannelAt(y, x, 0);
          raw[kRawFrameHeaderBytes + static_cast<std::size_t>(y) * 64 + x] = c == kRed     ? red
                                                                             : c == kGreen ? green
                                                                                           : blue;
        }
      }
      return 1;
    });
    // The count is read after the new grab is in place, and two further pictures are awaited
    // because the first may still stem from the old grab. A failed ASSERT leaves this helper
    // alone; the calling test goes on.
    const std::uint64_t shown = frame->Preview().Pipeline().GetCounts().displayed;
    ASSERT_TRUE(test::WaitFor(
        [&] { return frame->Preview().Pipeline().GetCounts().displayed >= shown + 2; }));
  }

  // The order of declaration matters: scoped_clock refers to clock, and members are destroyed in
  // reverse, so the clock outlives its use.
  test::TestClock clock{true};
  platform::ScopedClock scoped_clock{clock};
  ui::ScopedScriptedDialogs dialogs;
  std::unique_ptr<ui::Profile> profile;
  BalanceOptions options;
  std::vector<std::unique_ptr<FakeCameraCalls>> fakes;
  FakeCameraCalls* calls = nullptr;
  SurfaceRegion* region = nullptr;
  QPointer<CCameraFrame> frame;
};

TEST_F(BalanceCommandsTest, AutoWhiteBalanceReadsTheGainsBackAndSavesTeamZero) {
  Open(30);
  // A model new on this computer balances once by itself.
  EXPECT_EQ(calls->Log({"SetAWBState"}), (std::vector<std::string>{"SetAWBState(1)"}));
  ASSERT_EQ(frame->Param().nState, kCameraRunning);

  for (UINT command :
       {BalanceCommands::ID_AUTO_WHITE_BALANCE, BalanceCommands::ID_QUICK_WHITE_BALANCE}) {
    SCOPED_TRACE(command);
    calls->ClearLog();
    // Gains that differ from each other and from the parameters show that the values really come
    // from the camera and land in the right channel.
    calls->Update([](FakeCameraCalls::State& s) {
      s.red = 50;
      s.green = 64;
      s.blue = 90;
    });
    // Time is the test clock's, so the wait between switching the balance on and reading the gains
    // can be measured without really passing.
    const std::uint64_t start = clock.NowMs();
    EXPECT_TRUE(frame->ExecuteCommand(command));
    EXPECT_EQ(calls->Log({"SetAWBState", "GetGain", "SaveParameter"}),
              (std::vector<std::string>{"SetAWBState(1)", "GetGain()", "SaveParameter(0)"}));
    EXPECT_GE(clock.NowMs() - start, BalanceCommands::kAutoWhiteBalanceMs);
    EXPECT_EQ(ParamGains(), (WhiteBalanceGains{50, 64, 90}));
    EXPECT_EQ(frame->BusyState(), kIdle);
    // Spoils the result of the first command; otherwise the second could pass the gain check with
    // the 50 left over from the first without reading anything back.
    frame->Param().RedGain.nValue = 64;
  }

  // Busy: 1261 waits its turn, the quick one runs and leaves the state alone.
  frame->SetBusyState(kBusySnapshot);
  calls->ClearLog();
  frame->ExecuteCommand(BalanceCommands::ID_AUTO_WHITE_BALANCE);
  EXPECT_EQ(calls->Count("SetAWBState"), 0);
  frame->ExecuteCommand(BalanceCommands::ID_QUICK_WHITE_BALANCE);
  EXPECT_EQ(calls->Count("SetAWBState"), 1);
  EXPECT_EQ(frame->BusyState(), kBusySnapshot);
}

TEST_F(BalanceCommandsTest, BlackBalanceSetsTheModelsGainsWithEnhancementOff) {
  struct Case {
    int type;
    WhiteBalanceGains gains;
  };
  // Gains are red, green, blue. Each command gets a freshly opened frame, so the values set by one
  // cannot satisfy the check of the other.
  for (const Case& c : {Case{30, {132, 64, 82}}, Case{21, {103, 64, 109}}}) {
    for (UINT command :
         {BalanceCommands::ID_QUICK_BLACK_BALANCE, BalanceCommands::ID_BLACK_BALANCE}) {
      SCOPED_TRACE(testing::Message() << c.type << " " << command);
      Open(c.type);
      ASSERT_TRUE(Enabled(command));
      // Switched on beforehand, so the 0 expected afterwards has to come from the command.
      frame->Param().ColorEnhance.nValue = 1;
      calls->ClearLog();
      EXPECT_TRUE(frame->ExecuteCommand(command));
      EXPECT_EQ(frame->Param().ColorEnhance.nValue, 0);
      EXPECT_EQ(ParamGains(), c.gains);
      // The order is part of the check: enhancement off, then the gains, then the save of team 0.
      // Type 30 gives "SetGain(132,64,82)"; green is 64 in both cases and therefore written out in
      // the text.
      EXPECT_EQ(calls->Log({"SetColorEnhancement", "SetGain", "SaveParameter"}),
                (std::vector<std::string>{"SetColorEnhancement(0)",
                                          "SetGain(" + std::to_string(c.gains.red) + ",64," +
                                              std::to_string(c.gains.blue) + ")",
                                          "SaveParameter(0)"}));
      EXPECT_EQ(frame->BusyState(), kIdle);
      // Busy: nothing.
      frame->SetBusyState(kBusyPropertyDialog);
      calls->ClearLog();
      frame->ExecuteCommand(command);
      EXPECT_EQ(calls->Count("SetGain"), 0);
      frame->SetBusyState(kIdle);
      // The property dialog's way in.
      EXPECT_EQ(SendMessage(frame->GetSafeHwnd(), WM_BLACK_BALANCE_RESET, 0, 0), 0);
      EXPECT_EQ(calls->Count("SetGain"), 1);
      frame->close();
      Pump();
    }
  }

  // The monochrome model has no black balance.
  Open(36);
  EXPECT_FALSE(Enabled(BalanceCommands::ID_BLACK_BALANCE));
  EXPECT_FALSE(Enabled(BalanceCommands::ID_QUICK_BLACK_BALANCE));
  calls->ClearLog();
  EXPECT_EQ(SendMessage(frame->GetSafeHwnd(), WM_BLACK_BALANCE_RESET, 0, 0), 1);
  EXPECT_EQ(calls->Count("SetGain"), 0);
  EXPECT_EQ(calls->Count("SetColorEnhancement"), 0);
}

TEST_F(BalanceCommandsTest, AreaWhiteBalanceFromTheToolbarAndTheMenu) {
  Open(30);
  frame->Preview().resize(640, 480);
  // The surface is ten times the 64 by 48 picture in both directions, so the 400 by 300 selection
  // used below covers about 40 by 30 picture pixels of one even colour.
  frame->Preview().FitDisplayRect();
  ASSERT_EQ(frame->Preview().Surface().size(), QSize(640, 480));
  // Green is the reference for the expected gains. Starting from 64, red becomes 64 * 100 / 160 =
  // 40 and blue 64 * 100 / 50 = 128, while green stays at 64.
  FeedColour(160, 100, 50);

  for (UINT command :
       {BalanceCommands::ID_AREA_WHITE_BALANCE, BalanceCommands::ID_AREA_WHITE_BALANCE_MENU}) {
    SCOPED_TRACE(command);
    ASSERT_TRUE(Enabled(command));
    calls->ClearLog();
    // Puts the camera back to neutral, as the second round would otherwise start from the first
    // one's 40 and 128. The call goes through the fake and so appears as the first SetGain in the
    // expected log.
    ASSERT_EQ(calls->SetGain(64, 64, 64), 1);
    frame->Param().RedGain.nValue = frame->Param().BlueGain.nValue = 64;
    region->answer = QRect(100, 100, 400, 300);
    const std::uint64_t start = clock.NowMs();
    EXPECT_TRUE(frame->ExecuteCommand(command));
    EXPECT_EQ(region->busy_seen, kBusyAreaWhiteBalance);
    EXPECT_EQ(frame->BusyState(), kIdle);
    EXPECT_GE(clock.NowMs() - start, BalanceCommands::kAreaWhiteBalanceMs);
    EXPECT_EQ(ParamGains(), (WhiteBalanceGains{40, 64, 128}));
    EXPECT_EQ(
        calls->Log({"SetGain", "SaveParameter"}),
        (std::vector<std::string>{"SetGain(64,64,64)", "SetGain(40,64,128)", "SaveParameter(0)"}));
    EXPECT_EQ(frame->Preview().Pipeline().GetRunState(), PreviewPipeline::kRunning);
  }

  // Cancel, and a camera without a Bayer pattern: the gains stay; the team is
  // still saved.
  calls->ClearLog();
  region->answer.reset();
  frame->ExecuteCommand(BalanceCommands::ID_AREA_WHITE_BALANCE);
  calls->Update([](FakeCameraCalls::State& s) { s.decode_type = 4; });
  region->answer = QRect(100, 100, 400, 300);
  frame->ExecuteCommand(BalanceCommands::ID_AREA_WHITE_BALANCE);
  EXPECT_EQ(calls->Count("SetGain"), 0);
  // One save from the cancelled selection and one from the camera without a pattern.
  EXPECT_EQ(calls->Count("SaveParameter"), 2);
  EXPECT_EQ(ParamGains(), (WhiteBalanceGains{40, 64, 128}));

  // Busy: not even asked.
  region->busy_seen = -1;
  frame->SetBusyState(kBusySnapshot);
  frame->ExecuteCommand(BalanceCommands::ID_AREA_WHITE_BALANCE);
  frame->ExecuteCommand(BalanceCommands::ID_AREA_WHITE_BALANCE_MENU);
  EXPECT_EQ(region->busy_seen, -1);
}

// ---- the background-correction tool

class BackCorrectionToolTest : public BalanceCommandsTest {
 protected:
  // A program of the test's own as the tool.
  QString WriteTool(const char* name, const char* body) {
    const QString path = QDir::current().filePath(QString::fromLatin1(name));
    QFile file(path);
    // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("#!/bin/sh\n");
    file.write(body);
    // The script has to be complete on disk and closed before it is run, and it needs the owner's
    // execute permission to start at all.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
  }
  bool Running() { return frame->Param().nState == kCameraRunning; }
};

TEST_F(BackCorrectionToolTest, TheToolGetsTheHandleWithTheCameraClosed) {
  // The script writes its arguments into its working directory, and the test reads the file from
  // its own, so the tool has to be started in the same directory.
  options.tool_program = WriteTool("tool.sh", "echo \"$@\" > arguments.txt\n");
  Open(30);
  calls->ClearLog();
  EXPECT_TRUE(frame->ExecuteCommand(BalanceCommands::ID_BACK_CORRECTION));
  EXPECT_EQ(calls->Log({"UnInit", "Init"}), (std::vector<std::string>{"UnInit()"}));
  // Even a tool that has already ended does not change this yet: the restart follows in PumpUntil
  // below, when the events are handled.
  EXPECT_FALSE(Running());
  // The tool ended without starting the camera: the frame does.
  ASSERT_TRUE(PumpUntil([&] { return Running(); }));
  EXPECT_EQ(Commands().ToolProcess(), nullptr);
  QFile arguments(QStringLiteral("arguments.txt"));
  ASSERT_TRUE(arguments.open(QIODevice::ReadOnly));
  // The one argument is the frame's window handle as a decimal number; trimmed() takes off the
  // newline that echo adds.
  EXPECT_EQ(QString::fromLatin1(arguments.readAll()).trimmed(),
            QString::number(reinterpret_cast<std::uintptr_t>(frame->GetSafeHwnd())));
  EXPECT_TRUE(dialogs->MessageTexts().isEmpty());
}

TEST_F(BackCorrectionToolTest, ACameraTheToolStartedIsNotStartedTwice) {
  // With exec the shell is replaced by sleep, so kill() hits the waiting process itself and leaves
  // no orphan behind for ten minutes.
  options.tool_program = WriteTool("tool.sh", "exec sleep 600\n");
  Open(30);
  ASSERT_TRUE(frame->ExecuteCommand(BalanceCommands::ID_BACK_CORRECTION));
  ASSERT_NE(Commands().ToolProcess(), nullptr);
  ASSERT_TRUE(Commands().ToolProcess()->waitForStarted(30000));
  // A second press while it runs does nothing.
  EXPECT_FALSE(Enabled(BalanceCommands::ID_BACK_CORRECTION));
  // What the tool's message does when it has measured.
  SendMessage(frame->GetSafeHwnd(), WM_CAMERA_INIT, 1, 0);
  ASSERT_TRUE(Running());
  // Cleared after the message has started the camera, so an Init counted below could only come
  // from the end of the tool.
  calls->ClearLog();
  Commands().ToolProcess()->kill();
  ASSERT_TRUE(PumpUntil([&] { return Commands().ToolProcess() == nullptr; }));
  // One more round of events, so that a late second start would still show up in the count.
  Pump();
  EXPECT_EQ(calls->Count("Init"), 0);
  EXPECT_TRUE(Running());
}

TEST_F(BackCorrectionToolTest, AKilledToolOrOneThatCannotStartGivesTheCameraBack) {
  options.tool_program = WriteTool("tool.sh", "exec sleep 600\n");
  Open(30);
  ASSERT_TRUE(frame->ExecuteCommand(BalanceCommands::ID_BACK_CORRECTION));
  ASSERT_TRUE(Commands().ToolProcess()->waitForStarted(30000));
  Commands().ToolProcess()->kill();
  ASSERT_TRUE(PumpUntil([&] { return Running(); }));
  EXPECT_TRUE(dialogs->MessageTexts().isEmpty());
  frame->close();
  Pump();

  options.tool_program = QDir::current().filePath(QStringLiteral("no-such-tool"));
  Open(30);
  calls->ClearLog();
  // The command reports success even for a program that does not exist; the failure shows
  // afterwards, as a message and a restarted camera.
  ASSERT_TRUE(frame->ExecuteCommand(BalanceCommands::ID_BACK_CORRECTION));
  ASSERT_TRUE(PumpUntil([&] { return Running(); }));
  EXPECT_EQ(calls->Count("UnInit"), 1);
  EXPECT_EQ(calls->Count("Init"), 1);
  EXPECT_EQ(dialogs->MessageTexts(),
            QStringList{ui::res::LoadString(ui::res::kStrFlatfixNotStarted)});
  EXPECT_EQ(Commands().ToolProcess(), nullptr);
}

TEST_F(BackCorrectionToolTest, OnlyAnIdleRunningCameraIsHandedToTheTool) {
  options.tool_program = WriteTool("tool.sh", "exit 0\n");
  Open(30);
  // Cleared once for all three attempts: busy, recording, and camera closed. The single UnInit at
  // the end is the one sent by WM_CAMERA_UNINIT, so none of the attempts closed the camera.
  calls->ClearLog();
  frame->SetBusyState(kBusyRecording);
  frame->ExecuteCommand(BalanceCommands::ID_BACK_CORRECTION);
  frame->SetBusyState(kIdle);
  frame->SetRecording(true);
  frame->ExecuteCommand(BalanceCommands::ID_BACK_CORRECTION);
  frame->SetRecording(false);
  SendMessage(frame->GetSafeHwnd(), WM_CAMERA_UNINIT, 0, 0);
  EXPECT_FALSE(Enabled(BalanceCommands::ID_BACK_CORRECTION));
  frame->ExecuteCommand(BalanceCommands::ID_BACK_CORRECTION);
  EXPECT_EQ(Commands().ToolProcess(), nullptr);
  EXPECT_EQ(calls->Count("UnInit"), 1) << "only the test's own";
}

}  // namespace
}  // namespace camera_ui
