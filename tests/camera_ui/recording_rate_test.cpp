// A recording plays as long as it was recorded, through both camera windows'
// live paths (the USB window's preview threads and the video-device window's
// grab thread), whatever the rhythm the camera delivers its frames in: ten
// seconds of frames on the driven clock, steady, alternating, in bursts or
// with a stall, become a file that FFmpeg reads back as ten seconds (within
// 2 %), its stated rate and duration agreeing with its frame count.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "camera_ui/capture/video_recorder.h"
#include "camera_ui/core/camera_messages.h"
#include "camera_ui/core/ds_preview_grabber.h"
#include "camera_ui/core/preview_pipeline.h"
#include "platform/message_queue.h"
#include "tests/camera_ui/fake_camera_calls.h"
#include "tests/camera_ui/fake_ds_camera_calls.h"
#include "tests/camera_ui/frame_feeder.h"
#include "tests/camera_ui/shown_frames.h"
#include "tests/camera_ui/test_clock.h"
#include "tests/media/avi_probe.h"

namespace camera_ui {
namespace {

using test::FakeCameraCalls;
using test::FakeDSCameraCalls;
using test::FrameFeeder;
using test::ShownFrames;
using test::TestClock;
using test::WaitFor;

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr std::uint64_t kRecordedUs = 10'000'000;
// Frames the preview shows before the recording starts: its rate is measured.
constexpr int kWarmUpFrames = 40;

// A live path that takes one frame from the camera when told, the clock
// having moved on by the frame's interval when it is shown and recorded.
class LivePath {
 public:
  virtual ~LivePath() = default;
  virtual void Start(FrameRecorder& recorder) = 0;
  // Returns once the frame is shown and, while recording, written.
  virtual bool Frame(std::uint64_t interval_us) = 0;
  virtual float AverageFrameRate() const = 0;
  virtual void Stop() = 0;
};

// The USB window's path: the grab thread takes the frame (and the clock moves
// with it), the display thread shows and records it.
class PreviewPath final : public LivePath {
 public:
  explicit PreviewPath(TestClock& clock) : feeder_(clock, kWidth, kHeight) {
    calls_.Update([](FakeCameraCalls::State& s) {
      s.width = kWidth;
      s.height = kHeight;
    });
    calls_.SetGrab([this](std::span<std::uint8_t> raw) { return feeder_.Grab(raw); });
  }
  void Start(FrameRecorder& recorder) override {
    CameraParam param;
    param.nType = 30;
    param.nWidth = kWidth;
    param.nHeight = kHeight;
    ASSERT_TRUE(pipeline_.StartPreview(param));
    pipeline_.SetRecorder(&recorder);
  }
  bool Frame(std::uint64_t interval_us) override {
    const std::uint64_t target = pipeline_.GetCounts().displayed + 1;
    feeder_.Queue(static_cast<std::uint8_t>(target), interval_us);
    return WaitFor([&] { return pipeline_.GetCounts().displayed >= target; });
  }
  float AverageFrameRate() const override { return pipeline_.AverageFrameRate(); }
  void Stop() override {
    pipeline_.SetRecorder(nullptr);
    pipeline_.StopPreview();
  }

 private:
  FakeCameraCalls calls_{30};
  FrameFeeder feeder_;
  ShownFrames shown_;
  PreviewPipeline pipeline_{calls_, shown_};
};

// The video-device window's path: the library hands over a frame once it is
// delivered; the clock moves before the delivery.
class GrabberPath final : public LivePath {
 public:
  explicit GrabberPath(TestClock& clock) : clock_(clock) {
    calls_.width = kWidth;
    calls_.height = kHeight;
    calls_.Deliver(0);  // frames only when delivered
  }
  void Start(FrameRecorder& recorder) override {
    grabber_.SetRecorder(&recorder);
    ASSERT_TRUE(grabber_.StartPreview());
  }
  bool Frame(std::uint64_t interval_us) override {
    const std::uint64_t target = grabber_.FramesGrabbed() + 1;
    clock_.AdvanceUs(interval_us);
    calls_.Deliver(1);
    return WaitFor([&] { return grabber_.FramesGrabbed() >= target; });
  }
  float AverageFrameRate() const override { return grabber_.AverageFrameRate(); }
  void Stop() override {
    grabber_.StopPreview();
    grabber_.SetRecorder(nullptr);
  }

 private:
  TestClock& clock_;
  FakeDSCameraCalls calls_;
  ShownFrames shown_;
  DSPreviewGrabber grabber_{calls_, shown_};
};

struct Rhythm {
  const char* name;
  std::vector<std::uint64_t> intervals_ms;  // repeated
};

const Rhythm kRhythms[] = {
    {"steady", {40}},
    {"alternating", {20, 60}},
    {"bursts", {10, 10, 10, 130}},
    {"a stall", {33, 33, 33, 33, 33, 33, 33, 33, 33, 400}},
};

struct Case {
  bool video_device;
  media::FourCC code;
};

class RecordingRateTest : public ::testing::TestWithParam<Case> {
 protected:
  void TearDown() override { platform::UnregisterWindow(window_); }

  std::unique_ptr<LivePath> MakePath() {
    if (GetParam().video_device)
      return std::make_unique<GrabberPath>(clock_);
    return std::make_unique<PreviewPath>(clock_);
  }

  TestClock clock_{false};
  platform::ScopedClock scoped_{clock_};
  std::vector<std::string> saved_;
  std::shared_ptr<platform::MessageQueueSink> sink_ =
      std::make_shared<platform::MessageQueueSink>([this](const platform::Message& m) {
        if (m.msg == WM_FILE_SAVED)
          saved_.emplace_back(reinterpret_cast<const char*>(m.lParam));
        return LRESULT{0};
      });
  HWND window_ = platform::RegisterWindow(sink_);
};

TEST_P(RecordingRateTest, TenSecondsRecordedPlayForTenSeconds) {
  for (const Rhythm& rhythm : kRhythms) {
    SCOPED_TRACE(rhythm.name);
    std::unique_ptr<LivePath> path = MakePath();
    VideoRecorder recorder(window_, window_);
    path->Start(recorder);
    std::size_t next = 0;
    const auto interval_us = [&] {
      const std::uint64_t ms = rhythm.intervals_ms[next++ % rhythm.intervals_ms.size()];
      return ms * 1000;
    };
    for (int i = 0; i < kWarmUpFrames; ++i)
      ASSERT_TRUE(path->Frame(interval_us()));

    VideoSettings video;
    video.Compress = static_cast<std::int32_t>(GetParam().code);
    const std::string file = test::InHome(std::string("rate_") + rhythm.name + ".avi");
    const VideoRecorder::Started started =
        recorder.StartRecord(file, video, path->AverageFrameRate(), kWidth, kHeight);
    ASSERT_TRUE(started.ok) << started.error;
    const std::uint64_t start_us = clock_.NowUs();
    int frames = 0;
    for (; clock_.NowUs() - start_us < kRecordedUs; ++frames)
      ASSERT_TRUE(path->Frame(interval_us()));
    const double recorded_seconds = static_cast<double>(clock_.NowUs() - start_us) / 1e6;
    ASSERT_TRUE(recorder.StopNow());
    path->Stop();
    sink_->DispatchPending();
    EXPECT_EQ(saved_.back(), file);

    const media::test::AviProbe probe = media::test::ProbeAvi(file);
    ASSERT_TRUE(probe.opened);
    EXPECT_EQ(probe.frames_decoded, frames);
    EXPECT_NEAR(probe.duration_seconds, recorded_seconds, recorded_seconds * 0.02)
        << probe.frames_decoded << " frames at " << av_q2d(probe.rate) << " a second";
    // Rate, frames and duration tell one story.
    EXPECT_NEAR(probe.frames_decoded / av_q2d(probe.rate), probe.duration_seconds, 0.001);
    EXPECT_NEAR(av_q2d(probe.base_rate), av_q2d(probe.rate), av_q2d(probe.rate) * 0.02);
  }
}

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (bool video_device : {false, true}) {
    cases.push_back({video_device, media::kUncompressedFourCC});
    for (const media::VideoCompressor* entry : media::PresentCompressors())
      cases.push_back({video_device, entry->code});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(BothWindows, RecordingRateTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) {
                           std::string code = media::FourCCText(info.param.code);
                           if (code == "DIB ")
                             code = "DIB";
                           return std::string(info.param.video_device ? "VideoDevice_" : "Usb_") +
                                  code;
                         });

}  // namespace
}  // namespace camera_ui
