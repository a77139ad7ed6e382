// The video-device preview's grab thread with a fake library: the brightness
// sum, frames shown in order with the meter and the rate, a camera pulled out
// mid-stream (the thread backs off, the stop still returns), a size that
// cannot be read, recording with and without a crop, and snapshot copies.
#include <gtest/gtest.h>

#include <thread>

#include "camera_ui/core/camera_messages.h"
#include "camera_ui/core/ds_preview_grabber.h"
#include "platform/message_queue.h"
#include "tests/camera_ui/fake_ds_camera_calls.h"
#include "tests/camera_ui/shown_frames.h"
#include "tests/camera_ui/test_clock.h"

namespace camera_ui {
namespace {

using test::FakeDSCameraCalls;
using test::ShownFrames;
using test::TestClock;
using test::WaitFor;

std::vector<std::uint8_t> Grey(std::size_t pixels, std::uint8_t level) {
  return std::vector<std::uint8_t>(pixels * 3, level);
}

TEST(DSBrightness, OneMoreThanThePixelsDividesTheSum) {
  // A grey level g over at least 10 g pixels reads g - 1.
  for (int g : {1, 2, 37, 128, 254, 255}) {
    for (std::size_t pixels : {std::size_t(10 * g), std::size_t(10 * g + 7), std::size_t(5000)}) {
      EXPECT_EQ(DSPreviewGrabber::Brightness(Grey(pixels, static_cast<std::uint8_t>(g)), pixels),
                g - 1)
          << "grey " << g << " on " << pixels << " pixels";
    }
  }
  // Full HD of white: the sum needs more than 32 bits.
  const std::size_t full_hd = 1920 * 1080;
  EXPECT_EQ(DSPreviewGrabber::Brightness(Grey(full_hd, 255), full_hd), 254);
  // Red counts once, green six times, blue three times (bytes blue, green, red).
  const struct {
    std::uint8_t b, g, r;
    int brightness;
  } weights[] = {{0, 0, 255, 25}, {0, 255, 0, 152}, {255, 0, 0, 76}, {0, 0, 0, 0}};
  for (const auto& w : weights) {
    std::vector<std::uint8_t> frame;
    for (int i = 0; i < 1000; ++i)
      frame.insert(frame.end(), {w.b, w.g, w.r});
    EXPECT_EQ(DSPreviewGrabber::Brightness(frame, 1000), w.brightness);
  }
  EXPECT_EQ(DSPreviewGrabber::Brightness({}, 0), 0);
}

// Counts what the recording is given.
class CountingRecorder final : public FrameRecorder {
 public:
  bool Recording() const override { return recording.load(); }
  int WriteFrame(std::span<const std::uint8_t> rgb24, int width, int height) override {
    std::lock_guard lock(mutex_);
    sizes.emplace_back(width, height);
    bytes.push_back(rgb24.size());
    return static_cast<int>(sizes.size());
  }
  std::size_t Written() const {
    std::lock_guard lock(mutex_);
    return sizes.size();
  }
  std::atomic<bool> recording{false};
  std::vector<std::pair<int, int>> sizes;
  std::vector<std::size_t> bytes;

 private:
  mutable std::mutex mutex_;
};

class DSGrabberTest : public ::testing::Test {
 protected:
  DSGrabberTest() : scoped_clock_(clock) {
    calls.width = 40;
    calls.height = 30;
    messages_ = std::make_shared<platform::MessageQueueSink>([this](const platform::Message& m) {
      if (m.msg == WM_FRAME_BRIGHTNESS)
        brightness.push_back(static_cast<int>(m.wParam));
      if (m.msg == WM_STATUS_TEXT)
        status.emplace_back(reinterpret_cast<const char*>(m.lParam));
      return LRESULT{0};
    });
    frame_window_ = platform::RegisterWindow(messages_);
    grabber.SetNotifyWindow(frame_window_);
  }
  ~DSGrabberTest() override {
    grabber.StopThread();
    platform::UnregisterWindow(frame_window_);
  }
  void Pump() {
    while (messages_->DispatchPending() > 0) {
    }
  }

  TestClock clock{true};
  platform::ScopedClock scoped_clock_;
  FakeDSCameraCalls calls;
  ShownFrames shown{true};
  DSPreviewGrabber grabber{calls, shown};
  std::vector<int> brightness;
  std::vector<std::string> status;

 private:
  std::shared_ptr<platform::MessageQueueSink> messages_;
  HWND frame_window_ = nullptr;
};

TEST_F(DSGrabberTest, ShowsEachFrameInOrderWithTheMeterAndTheRate) {
  ASSERT_TRUE(grabber.StartPreview());
  EXPECT_EQ(grabber.GetRunState(), DSPreviewGrabber::kRunning);
  EXPECT_EQ(grabber.BufferBytes(), 40u * 30u * 3u);
  ASSERT_TRUE(WaitFor([&] { return shown.Count() >= 5; }));
  grabber.StopPreview();
  EXPECT_EQ(grabber.GetRunState(), DSPreviewGrabber::kStopped);
  EXPECT_FALSE(grabber.HasBuffers());
  // Frame n is grey n: shown in the order fetched, and measured so.
  for (std::size_t n = 0; n < 5; ++n)
    EXPECT_EQ(shown.Frame(n).front(), n + 1);
  Pump();
  ASSERT_GE(brightness.size(), 5u);
  EXPECT_EQ(brightness[0], 0);  // grey 1 on 1200 pixels: 1 - 1
  EXPECT_EQ(brightness[4], 4);
  // One frame per millisecond of the clock (the pause after each).
  EXPECT_FLOAT_EQ(grabber.FrameRate(), 1000.0f);
  EXPECT_TRUE(status.empty());
}

TEST_F(DSGrabberTest, ACameraPulledOutMidStreamIsAskedRarelyAndStopsAtOnce) {
  ASSERT_TRUE(grabber.StartPreview());
  ASSERT_TRUE(WaitFor([&] { return shown.Count() >= 3; }));
  calls.grab_result = 0;
  const std::size_t shown_before = shown.Count();
  const int grabs_before = calls.Grabs();
  const std::uint64_t start_ms = clock.NowMs();
  ASSERT_TRUE(WaitFor([&] { return calls.Grabs() >= grabs_before + 20; }));
  // Read in this order: every failure counted was preceded by the back-off
  // of the one before it (bar the first two, which may straddle the change).
  const int failed = calls.Grabs() - grabs_before;
  const std::uint64_t elapsed_ms = clock.NowMs() - start_ms;
  grabber.StopPreview();
  // At most one more frame (fetched before the change) shows.
  EXPECT_LE(shown.Count(), shown_before + 1);
  // Each failure waits the back-off on the clock: ten a second at most.
  EXPECT_GE(elapsed_ms, static_cast<std::uint64_t>(failed - 2) * DSPreviewGrabber::kGrabRetryMs);
  EXPECT_FALSE(grabber.HasBuffers());
}

TEST_F(DSGrabberTest, NoReadableSizeStartsNothing) {
  calls.size_readable = false;
  EXPECT_FALSE(grabber.StartPreview());
  EXPECT_EQ(grabber.GetRunState(), DSPreviewGrabber::kStopped);
  EXPECT_FALSE(grabber.HasBuffers());
  EXPECT_EQ(calls.Grabs(), 0);
  calls.size_readable = true;
  calls.width = 0;  // a size of nothing is no size either
  EXPECT_FALSE(grabber.StartPreview());
}

TEST_F(DSGrabberTest, RecordsTheWholeFrameOrTheCropAndCountsInTheStatus) {
  CountingRecorder recorder;
  grabber.SetRecorder(&recorder);
  ASSERT_TRUE(grabber.StartPreview());
  recorder.recording = true;
  ASSERT_TRUE(WaitFor([&] { return recorder.Written() >= 2; }));
  grabber.SetCrop({4, 2, 12, 8});
  const std::size_t whole = recorder.Written();
  ASSERT_TRUE(WaitFor([&] { return recorder.Written() >= whole + 3; }));
  recorder.recording = false;
  grabber.StopThread();
  grabber.SetRecorder(nullptr);
  EXPECT_EQ(recorder.sizes.front(), std::make_pair(40, 30));
  EXPECT_EQ(recorder.bytes.front(), 40u * 30u * 3u);
  EXPECT_EQ(recorder.sizes.back(), std::make_pair(8, 6));
  EXPECT_EQ(recorder.bytes.back(), 8u * 6u * 3u);
  Pump();
  ASSERT_EQ(status.size(), recorder.sizes.size());
  EXPECT_EQ(status.front(), "Frame Count:  1");
  EXPECT_EQ(status.back(), "Frame Count:  " + std::to_string(recorder.sizes.size()));
}

TEST_F(DSGrabberTest, SnapshotsCopyOnlyFramesThatCame) {
  calls.grab_result = 0;
  ASSERT_TRUE(grabber.StartPreview());
  ASSERT_TRUE(WaitFor([&] { return calls.Grabs() >= 2; }));
  EXPECT_EQ(grabber.CopyShot(), std::nullopt);
  calls.grey = 77;
  calls.grab_result = 1;
  ASSERT_TRUE(WaitFor([&] { return grabber.FramesGrabbed() >= 1; }));
  std::optional<DSPreviewGrabber::Shot> shot = grabber.CopyShot();
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->width, 40);
  EXPECT_EQ(shot->height, 30);
  EXPECT_EQ(shot->pixels, Grey(40 * 30, 77));
  grabber.SetCrop({0, 0, 8, 4});
  shot = grabber.CopyShot();
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->pixels, Grey(8 * 4, 77));
  grabber.RestoreCrop();
  EXPECT_FALSE(grabber.CropActive());
  EXPECT_EQ(grabber.Crop(), WholeImage(40, 30));
}

}  // namespace
}  // namespace camera_ui
