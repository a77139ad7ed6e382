// The video-device camera frame through libQvDirectX.so on the simulated
// webcams (ORVEX_SIMULATE_CAMERA=v4l2, set for this test): the device dialog
// lists them, the frame starts and paints their frames in order, a busy
// device leaves the window without a camera, and a camera pulled out
// mid-stream lets the window close.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <cerrno>
#include <map>
#include <mutex>

#include "camera_ui/core/ds_camera_calls.h"
#include "camera_ui/widgets/ds_camera_frame.h"
#include "camera_ui/widgets/ds_camera_preview_wnd.h"
#include "camera_ui/widgets/preview_surface.h"
#include "camera_ui/widgets/select_ds_camera_dlg.h"
#include "platform/report.h"
#include "sim/simulated_v4l2.h"
#include "tests/ui/gui_test_util.h"
#include "ui/controls/handle_combo_box.h"
#include "ui/framework/scripted_dialog_service.h"
#include "ui/framework/window_messages.h"

namespace camera_ui {
namespace {

using ui::test::Pump;
using ui::test::PumpUntil;

// The library's calls, with the window thread's calls logged.
class LoggedCalls final : public DSCameraCalls {
 public:
  // The real call runs while the arguments are evaluated, so it has returned before Log takes the
  // mutex, and entries stand in the order the calls finished.
  int Registerpixel(HWND combo) override {
    return Log("Registerpixel", real_->Registerpixel(combo));
  }
  int Init(std::uint8_t index, HWND window) override {
    return Log("Init " + std::to_string(index), real_->Init(index, window));
  }
  int Play() override { return Log("Play", real_->Play()); }
  int Stop() override { return Log("Stop", real_->Stop()); }
  int UnInit() override { return Log("UnInit", real_->UnInit()); }
  // The size query and the grab stay out of the log. Tests compare the whole log or its last
  // entry, which must not depend on how many frames were grabbed.
  int GetImageSize(int& width, int& height) override { return real_->GetImageSize(width, height); }
  int GrabFrame(std::span<std::uint8_t> rgb24) override { return real_->GrabFrame(rgb24); }
  int ImageSave(std::span<const std::uint8_t> pixels, int type, int width, int height,
                const char* path) override {
    return real_->ImageSave(pixels, type, width, height, path);
  }
  int Property() override { return real_->Property(); }
  int Resolution() override { return real_->Resolution(); }

  // Returns a copy made under the lock, so a test can go through it while further calls are
  // logged.
  std::vector<std::string> Calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  // Passes the result through unchanged and records it with the call, as in "Init 0 -> 1".
  int Log(std::string call, int result) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call) + " -> " + std::to_string(result));
    return result;
  }

  std::unique_ptr<DSCameraCalls> real_ = MakeQvDirectXCalls();
  std::mutex mutex_;
  std::vector<std::string> calls_;
};

// Keeps each timer as an entry from id to interval and fires nothing itself; Open sends the
// WM_TIMER message by hand. Setting an id again replaces its interval.
class ManualTimers final : public CaptureTimers {
 public:
  explicit ManualTimers(std::map<UINT, int>& timers) : timers_(timers) {}
  void SetTimer(UINT id, int interval_ms) override { timers_[id] = interval_ms; }
  void KillTimer(UINT id) override { timers_.erase(id); }

 private:
  // The map belongs to the fixture, so the window holding these timers must be gone before the
  // fixture is; TearDown closes it.
  std::map<UINT, int>& timers_;
};

// The frame number the simulated webcam codes into the blocks along the top
// of its picture, read from the picture as painted (scaled) on the surface.
std::uint32_t PaintedNumber(const QImage& painted, int image_width, int image_height) {
  constexpr int kBits = 16;
  const int block_width = image_width / kBits;
  // A quarter of the height, kept within 1 to 16 rows: 480 gives 16, 40 gives 10.
  const int block_height = std::clamp(image_height / 4, 1, 16);
  const int y = (block_height / 2) * painted.height() / image_height;
  std::uint32_t number = 0;
  for (int bit = 0; bit < kBits; ++bit) {
    // Takes the middle of the block, away from edges that scaling blurs, and multiplies before
    // dividing to keep precision. For a 640 wide image painted 320 wide, bit 3 is read at (3 * 40
    // + 20) * 320 / 640 = 70.
    const int x = (bit * block_width + block_width / 2) * painted.width() / image_width;
    // Bit 0 is the leftmost block. Half of the green range is the threshold, so a shade slightly
    // changed by scaling still reads correctly.
    if (qGreen(painted.pixel(x, y)) >= 128)
      number |= 1u << bit;
  }
  return number;
}

class SimulatedVideoDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    v4l2.Attach(sim::DefaultV4l2Cameras(), sim::SimulatedV4l2::Pacing::kByTest);
    previous_report_ =
        platform::SetReportHook([this](std::string_view text, platform::ReportKind kind) {
          if (kind == platform::ReportKind::kMessageBox)
            reports.emplace_back(text);
        });
  }
  void TearDown() override {
    // Null when the test already closed the window or none was opened. Closing comes before the
    // checks below, which expect the window's descriptors and mappings to be released.
    if (frame != nullptr) {
      frame->close();
      Pump();
    }
    // The installed hook captures this fixture, so it must not stay in place after the test.
    platform::SetReportHook(previous_report_);
    EXPECT_EQ(v4l2.OpenDescriptors(), 0);
    EXPECT_EQ(v4l2.Mappings(), 0);
  }

  CDSCameraFrame* Open(int device) {
    DSCameraFrameEnvironment environment;
    environment.timers = std::make_unique<ManualTimers>(timers);
    frame = CDSCameraFrame::Open(device, calls, std::move(environment));
    Pump();
    // The map shows whether the window armed its start timer; if it did not, no message is sent
    // and the camera is not started from here.
    if (frame != nullptr && timers.contains(CDSCameraFrame::TIMER_CAMERA_START)) {
      SendMessage(frame->GetSafeHwnd(), ui::WM_TIMER, CDSCameraFrame::TIMER_CAMERA_START, 0);
      Pump();
    }
    return frame;
  }
  // One frame from the camera, fetched and published before this returns.
  bool NextFrame() {
    // Read before the delivery, or a frame fetched quickly would already be in the count and the
    // wait would miss it.
    const std::uint64_t before = frame->Preview().Grabber().FramesGrabbed();
    v4l2.DeliverFrames(1);
    return PumpUntil([&] { return frame->Preview().Grabber().FramesGrabbed() > before; });
  }

  sim::SimulatedV4l2& v4l2 = sim::SimulatedV4l2::Instance();
  ui::ScopedScriptedDialogs dialogs;
  LoggedCalls calls;
  std::map<UINT, int> timers;
  QPointer<CDSCameraFrame> frame;
  std::vector<std::string> reports;

 private:
  platform::ReportHook previous_report_;
};

TEST_F(SimulatedVideoDeviceTest, TheDeviceDialogListsTheWebcamsInOrder) {
  QStringList shown;
  // Neither a row nor the -1 of an empty selection, so a dialog that was never answered cannot
  // pass for one.
  int selected = -2;
  dialogs->AnswerModal([&](QDialog& dialog) {
    auto& choice = static_cast<CSelectDSCameraDlg&>(dialog);
    for (int i = 0; i < choice.Combo().count(); ++i)
      shown << choice.Combo().itemText(i);
    selected = choice.Combo().currentIndex();
    // Picks the row that is not preselected, so the 1 returned must come from this choice.
    choice.Combo().setCurrentIndex(1);
    return ui::IDOK;
  });
  EXPECT_EQ(SelectVideoDevice(calls, nullptr), 1);
  EXPECT_EQ(shown, (QStringList{"Orvex Lab Webcam", "Orvex HD Camera"}));
  EXPECT_EQ(selected, 0) << "the first comes chosen";
}

TEST_F(SimulatedVideoDeviceTest, PaintsTheWebcamsFramesInOrder) {
  ASSERT_NE(Open(0), nullptr);
  ASSERT_EQ(frame->Param().nState, kCameraRunning);
  EXPECT_EQ(calls.Calls(), (std::vector<std::string>{"Init 0 -> 1", "Play -> 1"}));
  DSPreviewGrabber& grabber = frame->Preview().Grabber();
  const int width = grabber.Width();
  const int height = grabber.Height();
  // PaintedNumber divides by the width, so a zero must end the test here.
  ASSERT_GT(width, 0);
  PreviewSurface& surface = frame->Preview().Surface();
  ASSERT_TRUE(surface.isVisible());
  std::vector<std::uint32_t> numbers;
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(NextFrame());
    // The picture of the frame just fetched reaches the painter (one publish
    // per frame fetched).
    ASSERT_TRUE(PumpUntil([&] { return surface.Slot().Published() >= grabber.FramesGrabbed(); }));
    numbers.push_back(PaintedNumber(surface.grab().toImage(), width, height));
  }
  // Each number must be greater, not exactly one more: 3, 4, 6 passes, while a repeated or older
  // picture fails.
  for (std::size_t i = 1; i < numbers.size(); ++i)
    EXPECT_GT(numbers[i], numbers[i - 1]) << i;
  EXPECT_TRUE(reports.empty());
}

TEST_F(SimulatedVideoDeviceTest, ABusyDeviceLeavesTheWindowWithoutACamera) {
  v4l2.FailOpen(EBUSY, 4);
  ASSERT_NE(Open(0), nullptr);
  EXPECT_TRUE(frame->isVisible());
  EXPECT_EQ(frame->Param().nState, kCameraClosed);
  EXPECT_EQ(frame->Preview().Grabber().GetRunState(), DSPreviewGrabber::kStopped);
  EXPECT_FALSE(frame->Preview().Grabber().HasBuffers());
  const std::vector<std::string> made = calls.Calls();
  // Calling front or back on an empty vector is undefined, so the test stops here if nothing was
  // logged.
  ASSERT_FALSE(made.empty());
  EXPECT_EQ(made.front(), "Init 0 -> 0");
  EXPECT_EQ(made.back(), "UnInit -> 1");
  // The library said why.
  EXPECT_FALSE(reports.empty());
}

TEST_F(SimulatedVideoDeviceTest, ACameraPulledOutMidStreamStillLetsTheWindowClose) {
  ASSERT_NE(Open(0), nullptr);
  ASSERT_TRUE(NextFrame());
  v4l2.Unplug(0);
  // The grabs now fail at once; the window still closes and lets go.
  frame->close();
  Pump();
  // QPointer turns null when its object is destroyed, so this shows the window was deleted and not
  // just hidden.
  EXPECT_EQ(frame, nullptr);
  const std::vector<std::string> made = calls.Calls();
  ASSERT_GE(made.size(), 2u);
  EXPECT_EQ(made.back(), "UnInit -> 1");
}

}  // namespace
}  // namespace camera_ui
