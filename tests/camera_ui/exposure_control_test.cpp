// How the camera windows change the exposure, on the preview's threads
// without widgets: against a fake camera library (the models without a
// driver here, the calls and their order, the speed mode, refusals), and
// against the simulated monochrome camera through the camera library (no
// frame of the old exposure shown after a change, a five-second exposure cut
// short, and the software auto exposure closing its loop on real frames).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <numeric>
#include <set>
#include <thread>
#include <vector>

#include "camera_api/qvvcamera.h"
#include "camera_ui/core/camera_calls.h"
#include "camera_ui/core/camera_catalogue.h"
#include "camera_ui/core/camera_messages.h"
#include "camera_ui/core/exposure_control.h"
#include "camera_ui/core/gain_tables.h"
#include "camera_ui/core/preview_pipeline.h"
#include "platform/message_queue.h"
#include "sim/simulated_bus.h"
#include "sim/xomii_model.h"
#include "tests/camera_ui/fake_camera_calls.h"
#include "tests/camera_ui/frame_feeder.h"
#include "tests/camera_ui/test_clock.h"

namespace camera_ui {
namespace {

using test::FakeCameraCalls;
using test::FrameFeeder;
using test::TestClock;
using test::WaitFor;

// Keeps one sample of every published frame: the middle of the picture.
class SampleSink : public DisplaySink {
 public:
  void Publish(const DisplayedFrame& frame) override {
    const std::size_t middle =
        (static_cast<std::size_t>(frame.height / 2) * frame.width + frame.width / 2) * 3;
    std::lock_guard lock(mutex_);
    samples_.push_back(middle < frame.rgb24.size() ? frame.rgb24[middle] : 0);
  }
  std::vector<int> Samples() const {
    std::lock_guard lock(mutex_);
    return samples_;
  }
  std::size_t Count() const {
    std::lock_guard lock(mutex_);
    return samples_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<int> samples_;
};

// ---- against the fake camera library

class ExposureControlTest : public ::testing::Test {
 protected:
  void Open(int type, bool long_exposure = false) {
    control.reset();
    pipeline.reset();
    calls = std::make_unique<FakeCameraCalls>(type);
    calls->Update([](FakeCameraCalls::State& s) {
      s.width = 64;
      s.height = 48;
    });
    calls->SetGrab([this](std::span<std::uint8_t> raw) { return feeder.Grab(raw); });
    calls->Unlog("GetExposureTime");
    param.nType = type;
    param.bLongExposure = long_exposure ? 1 : 0;
    InitCameraParam(param, *calls);
    param.nWidth = 64;
    param.nHeight = 48;
    pipeline = std::make_unique<PreviewPipeline>(*calls, sink);
    control = std::make_unique<ExposureControl>(param, *calls, *pipeline);
  }
  void TearDown() override {
    if (pipeline)
      pipeline->StopThreads();
  }
  std::vector<std::string> ExposureCalls() const {
    return calls->Log({"SetExposureTime", "SaveParameter", "GetAeState", "GetAnalogGain",
                       "SetSpeedMode", "ReStartLongExpTime"});
  }

  TestClock clock{false};
  platform::ScopedClock scoped_clock{clock};
  FrameFeeder feeder{clock, 64, 48};
  SampleSink sink;
  std::unique_ptr<FakeCameraCalls> calls;
  CameraParam param;
  std::unique_ptr<PreviewPipeline> pipeline;
  std::unique_ptr<ExposureControl> control;
};

TEST_F(ExposureControlTest, ACmosModelSetsSavesTeamZeroAndReadsBack) {
  Open(30);
  control->SetExposure(150);
  EXPECT_EQ(ExposureCalls(), (std::vector<std::string>{"SetExposureTime(150)", "SaveParameter(0)",
                                                       "GetAeState()", "GetAnalogGain()"}));
  EXPECT_EQ(param.Exposure.nValue, 150);
  EXPECT_EQ(param.nLastExposure, 150);
  // The same value again is not sent; another one is.
  control->SetExposure(150);
  EXPECT_EQ(calls->Count("SetExposureTime"), 1);
  control->SetExposure(151);
  EXPECT_EQ(calls->Count("SetExposureTime"), 2);
}

TEST_F(ExposureControlTest, ASettingTheCameraRefusesShowsThroughTheReadBack) {
  Open(30);
  calls->Update([](FakeCameraCalls::State& s) { s.exposure = 40; });
  calls->SetResult("SetExposureTime", 0);
  control->SetExposure(700);
  EXPECT_EQ(param.Exposure.nValue, 40) << "the camera kept its exposure";
  EXPECT_EQ(param.nLastExposure, 700) << "what was asked for is not asked again";
}

TEST_F(ExposureControlTest, ACcdModelAppliesReadsBackAndSavesAndDropsTheNextFrame) {
  Open(36);
  ASSERT_TRUE(pipeline->StartPreview(param));
  control->SetExposure(80);
  EXPECT_EQ(pipeline->GetRunState(), PreviewPipeline::kRunning) << "running again afterwards";
  EXPECT_EQ(ExposureCalls(), (std::vector<std::string>{"SetExposureTime(80)", "GetAeState()",
                                                       "GetAnalogGain()", "SaveParameter(0)"}));
  EXPECT_EQ(param.Exposure.nValue, 80);
  for (std::uint8_t v : {20, 30})
    feeder.Queue(v);
  ASSERT_TRUE(WaitFor([&] { return sink.Count() == 1; }));
  EXPECT_EQ(sink.Samples(), (std::vector<int>{30})) << "the next frame was dropped";
  // A model without an exposure path here is left alone.
  Open(2);
  control->SetExposure(80);
  EXPECT_TRUE(ExposureCalls().empty());
}

TEST_F(ExposureControlTest, InLongExposureModeTheValueIsAStep) {
  Open(36, true);
  control->SetExposure(61);
  EXPECT_EQ(ExposureCalls().front(), "SetExposureTime(11114)");
  EXPECT_EQ(param.nLastExposure, 11114);
  EXPECT_EQ(param.Exposure.nValue, 61) << "read back as a step";
}

TEST_F(ExposureControlTest, AutoSpeedFollowsTheExposureAndDropsOneFrame) {
  Open(10);
  ASSERT_TRUE(param.bAutoSpeed);
  ASSERT_TRUE(pipeline->StartPreview(param));
  control->SetExposure(99);
  feeder.Queue(10);
  ASSERT_TRUE(WaitFor([&] { return pipeline->GetCounts().skipped == 1; }));
  EXPECT_EQ(param.bySpeedMode, 0);
  const auto before = pipeline->GetCounts();
  calls->ClearLog();

  control->SetExposure(100);
  EXPECT_EQ(ExposureCalls().front(), "SetSpeedMode(1)");
  EXPECT_EQ(param.bySpeedMode, 1);
  feeder.Queue(20);
  feeder.Queue(30);
  ASSERT_TRUE(WaitFor([&] { return sink.Count() == 1; }));
  feeder.Queue(40);
  ASSERT_TRUE(WaitFor([&] { return sink.Count() == 2; }));
  const auto after = pipeline->GetCounts();
  EXPECT_EQ(after.skipped - before.skipped, 1u) << "one frame dropped for both reasons";
  EXPECT_EQ(sink.Samples(), (std::vector<int>{30, 40}));
}

// The two frames of the old exposure that are past the grab when the
// exposure changes: one being decoded, one waiting in the hand-over. Neither
// is shown; the next one is.
TEST_F(ExposureControlTest, FramesOfTheOldExposurePastTheGrabAreNotShown) {
  Open(36);
  std::mutex mutex;
  std::condition_variable changed;
  bool decoding = false;
  bool held = true;
  calls->SetDecode([&](std::span<std::uint8_t> raw, std::span<std::uint8_t> rgb, int w, int h) {
    {
      std::unique_lock lock(mutex);
      decoding = true;
      changed.notify_all();
      changed.wait(lock, [&] { return !held; });
    }
    for (int i = 0; i < w * h * 3; ++i)
      rgb[i] = raw[i / 3];
    return 1;
  });
  ASSERT_TRUE(pipeline->StartPreview(param));
  feeder.Queue(10);
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return decoding; }));
  }
  feeder.Queue(20);
  ASSERT_TRUE(WaitFor([&] { return pipeline->FramePending(); }));

  control->SetExposure(80);
  {
    std::lock_guard lock(mutex);
    held = false;
    changed.notify_all();
  }
  feeder.Queue(30);
  feeder.Queue(40);
  ASSERT_TRUE(WaitFor([&] { return sink.Count() == 1; }));
  EXPECT_EQ(sink.Samples(), (std::vector<int>{40}))
      << "10 was being decoded, 20 waited, 30 was read at the change";
}

// ---- against the simulated monochrome camera

// The frame's window for the grab thread's messages, in lock step: a posted
// message waits until the test's thread has handled it, so every frame's
// brightness is acted on before the next frame is read, as on a camera
// slower than the window.
class LockStepWindow final : public platform::MessageSink {
 public:
  void Post(HWND, platform::Message message) override {
    std::unique_lock lock(mutex_);
    if (closed_)
      return;
    const std::uint64_t ticket = ++posted_;
    pending_.push_back(std::move(message));
    changed_.notify_all();
    changed_.wait_for(lock, std::chrono::seconds(30),
                      [&] { return handled_ >= ticket || closed_; });
  }
  LRESULT Send(HWND, platform::Message) override { return 0; }

  // Handles messages until done says so; false when none came in time.
  bool Run(const std::function<void(const platform::Message&)>& handle,
           const std::function<bool()>& done) {
    while (!done()) {
      std::unique_lock lock(mutex_);
      if (!changed_.wait_for(lock, std::chrono::seconds(30), [&] { return !pending_.empty(); }))
        return false;
      platform::Message message = std::move(pending_.front());
      pending_.pop_front();
      lock.unlock();
      handle(message);
      lock.lock();
      ++handled_;
      changed_.notify_all();
    }
    return true;
  }
  void Close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<platform::Message> pending_;
  std::uint64_t posted_ = 0;
  std::uint64_t handled_ = 0;
  bool closed_ = false;
};

class SimulatedExposureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The camera waits for its frames in 5 ms steps of simulated time; ten
    // times that keeps the long exposures short to run.
    clock.SetSleepScale(10);
    window = std::make_shared<LockStepWindow>();
    frame_window = platform::RegisterWindow(window);
    pipeline.SetNotifyWindow(frame_window);
    bus.Select(sim::CameraModel::kXomII);
  }
  void TearDown() override {
    window->Close();
    pipeline.StopThreads();
    calls->UnInit();
    QvVCamera_SetCamera(-1);
    bus.Select(sim::CameraModel::kNone);
    platform::UnregisterWindow(frame_window);
  }

  // Opens type 36 at `exposure_ms` and the lowest gain, and starts the
  // preview at 680 x 512 (2 x 2 binning): a quarter of the full picture to
  // decode, while the 4 x 4 binning's sixteenfold signal would leave no
  // exposure below white.
  void Start(unsigned exposure_ms) {
    ASSERT_EQ(QvVCamera_ReflashCamera(), 1);
    ASSERT_EQ(QvVCameraGetCameraID().id, 36);
    ASSERT_EQ(calls->Init(kPreviewResolution, nullptr, nullptr), 1);
    param.byPreviewRes = kPreviewResolution;
    param.nType = 36;
    ASSERT_EQ(InitCameraParam(param, *calls), 1);
    ASSERT_EQ(calls->GetImageSize(param.nWidth, param.nHeight), 1);
    ASSERT_EQ(calls->SetAnalogGain(SliderIndexToGain(36, 1)), 1);
    ASSERT_TRUE(pipeline.StartPreview(param));
    control.SetExposure(exposure_ms);
    ASSERT_EQ(param.Exposure.nValue, static_cast<int>(exposure_ms));
    ASSERT_EQ(param.Gain.nValue, 1);
  }
  // Lets the grab thread's messages pass until the condition holds.
  bool Until(const std::function<bool()>& done,
             const std::function<void(const platform::Message&)>& handle = {}) {
    return window->Run(
        [&](const platform::Message& m) {
          if (handle)
            handle(m);
        },
        done);
  }

  static constexpr std::uint8_t kPreviewResolution = 1;
  TestClock clock{true, 5};
  platform::ScopedClock scoped_clock{clock};
  sim::SimulatedBus& bus = sim::SimulatedBus::Instance();
  std::unique_ptr<CameraCalls> calls = MakeQvVCameraCalls();
  std::shared_ptr<LockStepWindow> window;
  HWND frame_window = nullptr;
  SampleSink sink;
  CameraParam param;
  PreviewPipeline pipeline{*calls, sink};
  ExposureControl control{param, *calls, pipeline};
};

// Every change: once WM_SET_EXPOSURE has returned, each frame shown is of
// the new exposure, whatever the threads were doing when it came.
TEST_F(SimulatedExposureTest, NoFrameOfTheOldExposureIsShownAfterAChange) {
  Start(2);
  std::set<int> seen;
  ASSERT_TRUE(Until([&] { return sink.Count() >= 2; }));
  const int at_2 = sink.Samples().back();
  int previous = at_2;
  for (unsigned ms : {4u, 2u, 6u}) {
    SCOPED_TRACE(ms);
    control.SetExposure(ms);
    const std::size_t shown = sink.Count();
    ASSERT_TRUE(Until([&] { return sink.Count() >= shown + 2; }));
    const std::vector<int> samples = sink.Samples();
    for (std::size_t i = shown; i < samples.size(); ++i)
      EXPECT_NE(samples[i], previous) << "frame " << i << " is the old exposure's";
    EXPECT_EQ(samples.back(), samples[shown]) << "the new exposure's frames agree";
    previous = samples.back();
    seen.insert(previous);
  }
  EXPECT_EQ(seen.size(), 3u) << "three exposures, three brightnesses";
  EXPECT_TRUE(seen.contains(at_2));
}

// The change is made while no simulated time passes: had the frame waited
// for the five-second exposure to end, it would never return.
TEST_F(SimulatedExposureTest, AChangeDuringAFiveSecondExposureRestartsTheThreads) {
  Start(5000);
  // One frame of five seconds read, and the next one on its way.
  ASSERT_TRUE(Until([&] { return pipeline.LastExposure() == 5000; }));
  const int reads = bus.BulkReadCount();
  std::thread pass([&] { Until([&] { return bus.BulkReadCount() > reads; }); });
  ASSERT_TRUE(bus.WaitForPendingReads(1, 30000));
  pass.join();
  const std::uint64_t starts = pipeline.GetCounts().thread_starts;
  clock.SetAdvanceOnSleep(false);
  const std::uint64_t before = clock.NowMs();
  std::atomic<bool> returned = false;
  std::thread change([&] {
    control.SetExposure(40);
    returned = true;
  });
  const bool in_time = WaitFor([&] { return returned.load(); });
  const std::uint64_t after = clock.NowMs();
  clock.SetAdvanceOnSleep(true);
  change.join();
  ASSERT_TRUE(in_time) << "the change waited for the long exposure";
  EXPECT_EQ(after, before);
  EXPECT_EQ(pipeline.GetCounts().thread_starts, starts + 1);
  EXPECT_EQ(pipeline.GetRunState(), PreviewPipeline::kRunning);
  unsigned exposure = 0;
  ASSERT_EQ(calls->GetExposureTime(exposure), 1);
  EXPECT_EQ(exposure, 40u);
  const std::size_t shown = sink.Count();
  ASSERT_TRUE(Until([&] { return sink.Count() > shown; })) << "frames flow again";
}

// The software auto exposure on the monochrome camera, which shares the
// gain table and auto-exposure set of type 10 (the test switches it on).
// Frame by frame the exposure and gain it sets are logged; it settles
// within a stated number of frames near the target, never goes back to a
// setting it just left, and then leaves the camera alone.
struct AeFrame {
  int brightness;
  int exposure;
  int gain;
};

class SoftwareAeLoopTest : public SimulatedExposureTest {
 protected:
  // Runs the loop as the frame does: while asked for, a step per frame's
  // brightness; settled, the request ends.
  void RunUntilSettled(int frame_limit) {
    param.bSoftwareAe = 1;
    param.Ae.nValue = 1;
    param.nBrightnessMean = 0;
    ASSERT_TRUE(
        Until([&] { return param.Ae.nValue == 0 || static_cast<int>(log.size()) >= frame_limit; },
              [&](const platform::Message& m) {
                if (m.msg != WM_FRAME_BRIGHTNESS || !param.bSoftwareAe || !param.Ae.nValue)
                  return;
                const int brightness = static_cast<int>(m.wParam);
                if (control.SoftwareAutoExposure(brightness) == 0) {
                  param.nBrightnessMean = 0;
                  param.Ae.nValue = 0;
                }
                log.push_back({brightness, param.Exposure.nValue, param.Gain.nValue});
              }));
  }
  void ExpectSettledNearTarget(int frame_limit) {
    std::string trace;
    for (const AeFrame& f : log)
      trace += std::to_string(f.brightness) + "@" + std::to_string(f.exposure) + "ms/g" +
               std::to_string(f.gain) + " ";
    SCOPED_TRACE(trace);
    ASSERT_EQ(param.Ae.nValue, 0) << "settled within " << frame_limit << " frames";
    // The last frames were near the target of 100.
    for (std::size_t i = log.size() >= 2 ? log.size() - 2 : 0; i < log.size(); ++i)
      EXPECT_NEAR(log[i].brightness, 100, kTolerance);
    // No setting is left for another and then taken again.
    for (std::size_t i = 2; i < log.size(); ++i) {
      const bool back = log[i].exposure == log[i - 2].exposure && log[i].gain == log[i - 2].gain &&
                        (log[i - 1].exposure != log[i].exposure || log[i - 1].gain != log[i].gain);
      EXPECT_FALSE(back) << "frame " << i << " went back";
    }
    // Settled, the camera keeps its setting frame after frame.
    const AeFrame settled = log.back();
    const std::size_t frames = log.size();
    const std::size_t shown = sink.Count();
    ASSERT_TRUE(Until([&] { return sink.Count() >= shown + 3; }));
    EXPECT_EQ(log.size(), frames) << "no further steps";
    unsigned exposure = 0;
    std::uint16_t gain = 0;
    ASSERT_EQ(calls->GetExposureTime(exposure), 1);
    ASSERT_EQ(calls->GetAnalogGain(gain), 1);
    EXPECT_EQ(static_cast<int>(exposure), settled.exposure);
    EXPECT_EQ(GainToSliderIndex(36, gain), settled.gain);
  }

  static constexpr int kTolerance = 10;
  std::vector<AeFrame> log;
};

// A first frame that reads as very dark sends the exposure far up; from
// there it comes down and creeps up again a millisecond a frame (17 frames).
TEST_F(SoftwareAeLoopTest, FromTooDarkItSettlesNearTheTarget) {
  Start(2);
  constexpr int kFrames = 25;
  RunUntilSettled(kFrames);
  ExpectSettledNearTarget(kFrames);
}

TEST_F(SoftwareAeLoopTest, FromTooBrightAtTopGainItSettlesNearTheTarget) {
  Start(2000);
  ASSERT_EQ(calls->SetAnalogGain(SliderIndexToGain(36, 5)), 1);
  control.ReadExposureState();
  ASSERT_EQ(param.Gain.nValue, 5);
  // The gain goes first, then the exposure in ever smaller steps (27 frames).
  constexpr int kFrames = 35;
  RunUntilSettled(kFrames);
  ExpectSettledNearTarget(kFrames);
}

}  // namespace
}  // namespace camera_ui
