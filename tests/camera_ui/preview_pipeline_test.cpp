// The preview's grab and display threads against a camera the test feeds
// frame by frame: brightness and frame rate, skipping a frame, the hand-over
// to a slow display, what the display publishes (decode, crop, correction),
// recording, handing the display to another sink and back, the cut of a long
// exposure when the threads stop, starting and stopping twice.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "camera_ui/core/camera_messages.h"
#include "camera_ui/core/preview_pipeline.h"
#include "platform/message_queue.h"
#include "tests/camera_ui/fake_camera_calls.h"
#include "tests/camera_ui/frame_feeder.h"
#include "tests/camera_ui/test_clock.h"
#include "tests/thread_asleep.h"

namespace camera_ui {
namespace {

using test::FakeCameraCalls;
using test::FrameFeeder;
using test::TestClock;
using test::WaitFor;
using testing_support::ReturnedBeforeAsleep;

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// Keeps what the display thread publishes; can hold the display thread in
// its publish until released (a slow display).
class RecordingSink : public DisplaySink {
 public:
  struct Shown {
    std::uint64_t number;
    CropRect crop;
    std::vector<std::uint8_t> pixels;
  };

  void Publish(const DisplayedFrame& frame) override {
    std::unique_lock lock(mutex_);
    shown_.push_back({frame.number, frame.crop, {frame.rgb24.begin(), frame.rgb24.end()}});
    ++publishing_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return !held_; });
  }
  void Hold(bool held) {
    std::lock_guard lock(mutex_);
    held_ = held;
    changed_.notify_all();
  }
  std::vector<Shown> Frames() const {
    std::lock_guard lock(mutex_);
    return shown_;
  }
  std::size_t Count() const {
    std::lock_guard lock(mutex_);
    return shown_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Shown> shown_;
  int publishing_ = 0;
  bool held_ = false;
};

class CountingRecorder : public FrameRecorder {
 public:
  bool Recording() const override { return recording; }
  int WriteFrame(std::span<const std::uint8_t> rgb24, int width, int height) override {
    std::lock_guard lock(mutex);
    sizes.push_back({width, height});
    bytes = rgb24.size();
    return static_cast<int>(sizes.size());
  }
  std::atomic<bool> recording{true};
  std::mutex mutex;
  std::vector<std::pair<int, int>> sizes;
  std::size_t bytes = 0;
};

class PreviewPipelineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    calls.Update([](FakeCameraCalls::State& s) {
      s.width = kWidth;
      s.height = kHeight;
    });
    calls.SetGrab([this](std::span<std::uint8_t> raw) { return feeder.Grab(raw); });
    messages = std::make_shared<platform::MessageQueueSink>([this](const platform::Message& m) {
      if (m.msg == WM_FRAME_BRIGHTNESS)
        brightness.push_back(static_cast<int>(m.wParam));
      if (m.msg == WM_STATUS_TEXT)
        status.emplace_back(reinterpret_cast<const char*>(m.lParam));
      return LRESULT{0};
    });
    frame_window = platform::RegisterWindow(messages);
    pipeline.SetNotifyWindow(frame_window);
    param.nType = 30;
    param.nWidth = kWidth;
    param.nHeight = kHeight;
  }
  void TearDown() override {
    sink.Hold(false);
    pipeline.StopThreads();
    platform::UnregisterWindow(frame_window);
  }

  // Feeds frames and waits until each has been published.
  void Feed(std::initializer_list<std::uint8_t> values) {
    for (std::uint8_t v : values) {
      const std::size_t before = sink.Count();
      feeder.Queue(v);
      // Published, and done with: recorded and counted.
      ASSERT_TRUE(WaitFor([&] {
        const std::size_t shown = sink.Count();
        return shown > before && pipeline.GetCounts().displayed >= shown;
      }));
    }
  }
  // Handles the posted messages that have arrived.
  void Dispatch() { messages->DispatchPending(); }

  TestClock clock{false};
  platform::ScopedClock scoped_clock{clock};
  FakeCameraCalls calls{30};
  FrameFeeder feeder{clock, kWidth, kHeight};
  RecordingSink sink;
  std::shared_ptr<platform::MessageQueueSink> messages;
  HWND frame_window = nullptr;
  std::vector<int> brightness;
  std::vector<std::string> status;
  CameraParam param;
  PreviewPipeline pipeline{calls, sink};
};

TEST_F(PreviewPipelineTest, EveryFrameReportsItsBrightness) {
  ASSERT_TRUE(pipeline.StartPreview(param));
  Feed({0, 1, 77, 128, 255});
  Dispatch();
  EXPECT_EQ(brightness, (std::vector<int>{1, 1, 77, 128, 255})) << "all zero reads as 1";
}

TEST_F(PreviewPipelineTest, TheRateFollowsTheFramesAndTwoFramesAtOnceKeepIt) {
  ASSERT_TRUE(pipeline.StartPreview(param));
  EXPECT_EQ(pipeline.FrameRate(), 0.0f) << "nothing measured yet";
  Feed({10, 10, 10});
  EXPECT_FLOAT_EQ(pipeline.FrameRate(), 25.0f) << "40 ms apart";
  feeder.Queue(10, 8'000);
  ASSERT_TRUE(WaitFor([&] { return pipeline.FrameRate() > 100.0f; }));
  EXPECT_FLOAT_EQ(pipeline.FrameRate(), 125.0f);
  // A frame in the same microsecond as the one before says nothing.
  const std::size_t before = sink.Count();
  feeder.Queue(10, 0);
  ASSERT_TRUE(WaitFor([&] { return sink.Count() > before; }));
  EXPECT_FLOAT_EQ(pipeline.FrameRate(), 125.0f);
}

TEST_F(PreviewPipelineTest, SkipNextDropsExactlyTheNextFrame) {
  ASSERT_TRUE(pipeline.StartPreview(param));
  Feed({5});
  pipeline.SetSkipNext();
  feeder.Queue(66);
  ASSERT_TRUE(WaitFor([&] { return !pipeline.SkipNextPending(); }));
  Feed({99});
  Dispatch();
  EXPECT_EQ(brightness, (std::vector<int>{5, 99})) << "no brightness for the dropped frame";
  const auto frames = sink.Frames();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1].pixels[0], 99) << "the dropped frame was never handed over";
  EXPECT_EQ(pipeline.GetCounts().skipped, 1u);
  EXPECT_EQ(frames[1].number, 2u) << "dropped frames take no number";
}

TEST_F(PreviewPipelineTest, ASlowDisplayDropsFramesButShowsNoneTwice) {
  ASSERT_TRUE(pipeline.StartPreview(param));
  sink.Hold(true);
  feeder.Queue(1);
  ASSERT_TRUE(WaitFor([&] { return sink.Count() == 1; }));
  // The display thread is busy with frame 1 while four more arrive.
  for (std::uint8_t v : {2, 3, 4, 5})
    feeder.Queue(v);
  // Frame 5 is counted before it is handed over: the next grab shows it is.
  ASSERT_TRUE(WaitFor([&] { return feeder.AskedAfter(5); }));
  EXPECT_EQ(pipeline.GetCounts().grabbed, 5u);
  sink.Hold(false);
  ASSERT_TRUE(WaitFor([&] { return sink.Count() == 2; }));
  Feed({6});
  const auto frames = sink.Frames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[1].number, 5u) << "the newest frame wins";
  EXPECT_EQ(frames[1].pixels[0], 5);
  for (std::size_t i = 1; i < frames.size(); ++i)
    EXPECT_GT(frames[i].number, frames[i - 1].number) << "numbers rise: none shown twice";
  EXPECT_EQ(pipeline.GetCounts().displayed, 3u);
}

TEST_F(PreviewPipelineTest, PublishesTheDecodeTheCropAndTheCorrectionOnListedPixels) {
  // A decode that is plainly the decode of its own raw frame.
  calls.SetDecode([](std::span<std::uint8_t> raw, std::span<std::uint8_t> rgb, int w, int h) {
    for (int i = 0; i < w * h; ++i) {
      rgb[i * 3] = raw[i];
      rgb[i * 3 + 1] = static_cast<std::uint8_t>(raw[i] / 2);
      rgb[i * 3 + 2] = static_cast<std::uint8_t>(255 - raw[i]);
    }
    return 1;
  });
  ASSERT_TRUE(pipeline.StartPreview(param));
  Feed({40});
  auto frames = sink.Frames();
  EXPECT_EQ(frames[0].crop, WholeImage(kWidth, kHeight));
  EXPECT_EQ(frames[0].pixels[3 * 100 + 1], 20);
  EXPECT_EQ(frames[0].pixels[3 * 100 + 2], 215);

  const CropRect crop{8, 4, 40, 20};
  pipeline.SetCrop(crop);
  Feed({41});
  EXPECT_EQ(sink.Frames().back().crop, crop);
  EXPECT_TRUE(pipeline.CropActive());
  pipeline.RestoreCrop();
  EXPECT_FALSE(pipeline.CropActive());

  // The correction touches the listed pixels of the shown frame only; the
  // snapshot copy keeps the frame as decoded.
  calls.SetDecode([](std::span<std::uint8_t> raw, std::span<std::uint8_t> rgb, int w, int h) {
    for (int i = 0; i < w * h * 3; ++i)
      rgb[i] = raw[i / 3];
    return 1;
  });
  BackCorrPoint at80;
  at80.x = 3;
  at80.y = 2;
  at80.percent[0] = at80.percent[1] = at80.percent[2] = 80;
  BackCorrPoint at50 = at80;
  at50.x = 10;
  at50.percent[0] = at50.percent[1] = at50.percent[2] = 50;
  pipeline.SetBackCorrection(
      std::make_shared<const std::vector<BackCorrPoint>>(std::vector{at80, at50}), true);
  Feed({200});
  const std::vector<std::uint8_t> shown = sink.Frames().back().pixels;
  for (int i = 0; i < kWidth * kHeight; ++i) {
    const int want = i == 2 * kWidth + 3 ? 250 : i == 2 * kWidth + 10 ? 255 : 200;
    ASSERT_EQ(shown[i * 3 + 1], want) << "pixel " << i;
  }
  const std::vector<std::uint8_t> snapshot = pipeline.CopySnapshot();
  ASSERT_EQ(snapshot.size(), static_cast<std::size_t>(kWidth * kHeight * 3));
  EXPECT_TRUE(std::all_of(snapshot.begin(), snapshot.end(), [](auto b) { return b == 200; }));

  // Switched off, the shown frame is the decode again.
  pipeline.SetBackCorrection(nullptr, false);
  Feed({200});
  EXPECT_EQ(sink.Frames().back().pixels[(2 * kWidth + 3) * 3], 200);
}

TEST_F(PreviewPipelineTest, ARecordingGetsEveryShownFrameOrItsCropAndReportsTheCount) {
  CountingRecorder recorder;
  ASSERT_TRUE(pipeline.StartPreview(param));
  pipeline.SetRecorder(&recorder);
  Feed({1, 2});
  pipeline.SetCrop({4, 4, 36, 20});
  Feed({3});
  recorder.recording = false;
  Feed({4});
  pipeline.SetRecorder(nullptr);
  Dispatch();
  {
    std::lock_guard lock(recorder.mutex);
    EXPECT_EQ(recorder.sizes,
              (std::vector<std::pair<int, int>>{{kWidth, kHeight}, {kWidth, kHeight}, {32, 16}}));
    EXPECT_EQ(recorder.bytes, 32u * 16 * 3);
  }
  EXPECT_EQ(status,
            (std::vector<std::string>{"Frame Count:  1", "Frame Count:  2", "Frame Count:  3"}));
}

// A dialog that shows the live picture borrows the display and is destroyed
// right after it gives it back, so a redirect waits for a publication under
// way: once it returns, the sink it replaced gets nothing more.
TEST_F(PreviewPipelineTest, RedirectingWaitsForAPublicationUnderWayAndMovesEveryFrameAfter) {
  ASSERT_TRUE(pipeline.StartPreview(param));
  sink.Hold(true);
  feeder.Queue(1);
  ASSERT_TRUE(WaitFor([&] { return sink.Count() == 1; }));  // held in the window's publish
  RecordingSink dialog;
  std::atomic<long> user_tid{0};
  std::atomic<bool> redirected{false};
  std::thread user([&] {
    user_tid = testing_support::CurrentThreadId();
    pipeline.RedirectDisplay(&dialog);
    redirected = true;
  });
  EXPECT_FALSE(ReturnedBeforeAsleep(redirected, user_tid))
      << "redirected while the window's sink was still publishing";
  sink.Hold(false);
  user.join();

  feeder.Queue(2);
  ASSERT_TRUE(WaitFor([&] { return dialog.Count() == 1; }));
  pipeline.RedirectDisplay(nullptr);
  Feed({3});
  const auto own = sink.Frames();
  ASSERT_EQ(own.size(), 2u);
  EXPECT_EQ(own[0].number, 1u);
  EXPECT_EQ(own[1].number, 3u);
  ASSERT_EQ(dialog.Count(), 1u);
  EXPECT_EQ(dialog.Frames()[0].number, 2u);
}

TEST_F(PreviewPipelineTest, AFailingGrabBacksOffBeforeTheNext) {
  std::atomic<std::thread::id> grab_thread;
  calls.SetGrab([&](std::span<std::uint8_t>) {
    grab_thread = std::this_thread::get_id();
    return -3;  // a short read
  });
  ASSERT_TRUE(pipeline.StartPreview(param));
  ASSERT_TRUE(WaitFor([&] { return calls.Count("GrabFrame") >= 6; }));
  pipeline.StopThreads();
  const std::uint64_t grabs = static_cast<std::uint64_t>(calls.Count("GrabFrame"));
  const std::uint64_t slept = clock.SleptMs(grab_thread);
  EXPECT_GE(slept, PreviewPipeline::kGrabRetryMs * (grabs - 1));
  EXPECT_LE(slept, PreviewPipeline::kGrabRetryMs * grabs);
  EXPECT_EQ(pipeline.GetCounts().grabbed, 0u);
  EXPECT_FALSE(pipeline.FrameArrived());
}

// The threads stop: a long exposure, or one no frame has arrived with yet,
// is cut so a waiting grab returns, and set back afterwards.
TEST_F(PreviewPipelineTest, StoppingCutsALongOrUnconfirmedExposureAndRestoresIt) {
  ASSERT_TRUE(pipeline.StartPreview(param));
  Feed({1});
  calls.Update([](FakeCameraCalls::State& s) { s.exposure = 40; });
  calls.ClearLog();
  calls.Unlog("GetExposureTime");
  pipeline.StopThreads();
  EXPECT_TRUE(calls.Log().empty()) << "a short exposure with frames: nothing cut";
  EXPECT_TRUE(pipeline.FrameArrived());

  pipeline.StartThreads();
  pipeline.ClearFrameArrived();  // an exposure change
  pipeline.StopThreads();
  EXPECT_EQ(calls.Log(), (std::vector<std::string>{"SetExposureTime(1)", "ReStartLongExpTime(0)",
                                                   "SetExposureTime(40)"}));
  EXPECT_FALSE(pipeline.FrameArrived());

  calls.ClearLog();
  pipeline.StartThreads();
  Feed({1});
  calls.Update([](FakeCameraCalls::State& s) { s.exposure = 5000; });
  pipeline.StopThreads();
  EXPECT_EQ(calls.Log(), (std::vector<std::string>{"SetExposureTime(1)", "ReStartLongExpTime(0)",
                                                   "SetExposureTime(5000)"}));
  EXPECT_EQ(calls.Current().exposure, 5000u);
}

TEST_F(PreviewPipelineTest, StartingAndStoppingTwiceDoesItOnce) {
  ASSERT_TRUE(pipeline.StartPreview(param));
  EXPECT_FALSE(pipeline.StartPreview(param)) << "already running";
  EXPECT_EQ(calls.Count("GetImageSize"), 1) << "the buffers were made once";
  pipeline.StartThreads();
  Feed({7});
  EXPECT_EQ(pipeline.GetCounts().displayed, 1u);
  pipeline.StopPreview();
  EXPECT_FALSE(pipeline.HasBuffers());
  EXPECT_EQ(pipeline.GetRunState(), PreviewPipeline::kStopped);
  calls.ClearLog();
  pipeline.StopPreview();
  pipeline.StopThreads();
  EXPECT_TRUE(calls.Log().empty()) << "stopped twice: the second does nothing";
  EXPECT_TRUE(pipeline.CopySnapshot().empty());
  // A pause leaves the threads idle and StopPreview alone.
  ASSERT_TRUE(pipeline.StartPreview(param));
  pipeline.SetPaused(true);
  EXPECT_EQ(pipeline.GetRunState(), PreviewPipeline::kPaused);
  pipeline.StopPreview();
  EXPECT_TRUE(pipeline.HasBuffers()) << "StopPreview only stops a running preview";
  pipeline.SetPaused(false);
  Feed({8});
  pipeline.StopPreview();
  EXPECT_FALSE(pipeline.HasBuffers());
}

}  // namespace
}  // namespace camera_ui
