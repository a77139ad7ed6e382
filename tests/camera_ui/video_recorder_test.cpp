// The recording against the preview's threads, fed frame by frame: for every
// compressor present the file holds exactly the frames the display thread
// wrote (as many as the last "Frame Count: N"), plays at the measured rate,
// and starts with the frame shown; a crop is recorded at its size; a file
// that cannot be made records nothing; a full disk ends the recording with
// the frames stored kept; a close in the middle of the writes finishes the
// file and reports it.
#include "camera_ui/capture/video_recorder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <filesystem>
#include <thread>
#include <vector>

#include "camera_ui/core/camera_messages.h"
#include "camera_ui/core/preview_pipeline.h"
#include "platform/message_queue.h"
#include "platform/report.h"
#include "tests/camera_ui/fake_camera_calls.h"
#include "tests/camera_ui/frame_feeder.h"
#include "tests/camera_ui/shown_frames.h"
#include "tests/camera_ui/test_clock.h"
#include "tests/media/avi_probe.h"

namespace camera_ui {
namespace {

namespace fs = std::filesystem;
using test::FakeCameraCalls;
using test::FrameFeeder;
using test::ShownFrames;
using test::TestClock;
using test::WaitFor;

// 80 ms between frames: the preview measures 12.5 frames a second.
constexpr std::uint64_t kFrameIntervalUs = 80'000;
constexpr double kLossyPsnr = 36.0;

// Passes the display thread's frames on to the recorder and counts the
// frames it is done with: each shown frame is asked about once, and written
// when the recording runs.
class CountingRecorder : public FrameRecorder {
 public:
  explicit CountingRecorder(VideoRecorder& recorder) : recorder_(recorder) {}
  bool Recording() const override {
    const bool recording = recorder_.Recording();
    if (!recording)
      ++done_;
    return recording;
  }
  int WriteFrame(std::span<const std::uint8_t> rgb24, int width, int height) override {
    const int count = recorder_.WriteFrame(rgb24, width, height);
    ++done_;
    return count;
  }
  std::size_t Done() const { return done_.load(); }

 private:
  VideoRecorder& recorder_;
  mutable std::atomic<std::size_t> done_{0};
};

// What the frame and the main window are told, on the test's thread.
struct Windows {
  std::vector<std::string> status;    // WM_STATUS_TEXT
  std::vector<std::string> failures;  // WM_RECORD_WRITE_FAILED
  std::vector<std::string> videos;    // WM_FILE_SAVED (1, path)
  int avi_closed = 0;                 // WM_AVI_CLOSED to the preview
  VideoRecorder* recorder = nullptr;

  LRESULT Handle(const platform::Message& m) {
    const char* text = reinterpret_cast<const char*>(m.lParam);
    switch (m.msg) {
      case WM_STATUS_TEXT:
        status.emplace_back(text);
        break;
      case WM_RECORD_WRITE_FAILED:
        failures.emplace_back(text);
        break;
      case WM_FILE_SAVED:
        EXPECT_EQ(m.wParam, 1u);
        videos.emplace_back(text);
        break;
      case WM_AVI_CLOSED:
        ++avi_closed;
        recorder->OnAviClosed();
        break;
      default:
        break;
    }
    return 0;
  }
};

class VideoRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override { Open(64, 48); }
  void TearDown() override {
    pipeline->SetRecorder(nullptr);
    pipeline->StopPreview();
    platform::UnregisterWindow(window);
  }

  // A camera of that size whose frames carry a picture: ramps, and a bar
  // that moves with the raw value.
  void Open(int width, int height) {
    calls.Update([&](FakeCameraCalls::State& s) {
      s.width = width;
      s.height = height;
    });
    calls.Unlog("GetExposureTime");
    // The threads of a pipeline before stop using the camera first.
    if (pipeline)
      pipeline->StopPreview();
    feeder = std::make_unique<FrameFeeder>(clock, width, height);
    calls.SetGrab([this](std::span<std::uint8_t> raw) { return feeder->Grab(raw); });
    calls.SetDecode([](std::span<std::uint8_t> raw, std::span<std::uint8_t> rgb, int w, int h) {
      const int value = raw[0];
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
          // The bar is brightness, which every compressor keeps at full
          // resolution (colour edges they halve).
          const int bar = ((x + value) / 8) % 4 == 0 ? 60 : 0;
          p[0] = static_cast<std::uint8_t>(x * 180 / w + bar);
          p[1] = static_cast<std::uint8_t>(y * 180 / h + bar);
          p[2] = static_cast<std::uint8_t>(100 + bar);
        }
      }
      return 1;
    });
    param.nType = 30;
    param.nWidth = width;
    param.nHeight = height;
    pipeline = std::make_unique<PreviewPipeline>(calls, shown);
    pipeline->SetNotifyWindow(window);
    ASSERT_TRUE(pipeline->StartPreview(param));
    pipeline->SetRecorder(&counting);
    windows.recorder = &recorder;
  }

  // Feeds frames one at a time, each once the display thread is done with
  // the one before: shown, and written while recording (a camera faster
  // than the display would lose frames).
  void Feed(int frames) {
    for (int n = 0; n < frames; ++n) {
      const std::size_t target = shown.Count() + 1;
      feeder->Queue(static_cast<std::uint8_t>(10 + target), kFrameIntervalUs);
      ASSERT_TRUE(WaitFor([&] { return shown.Count() >= target && counting.Done() >= target; }));
    }
    sink->DispatchPending();
  }

  // Stops through the close thread, as the Record button does.
  void Stop() {
    ASSERT_TRUE(recorder.StopRecord(window));
    while (windows.avi_closed == 0)
      sink->WaitAndDispatch(1000);
  }

  std::string Path(const std::string& name) const {
    return (fs::current_path() / (name + ".avi")).string();
  }

  TestClock clock{false};
  platform::ScopedClock scoped{clock};
  FakeCameraCalls calls{30};
  std::unique_ptr<FrameFeeder> feeder;
  ShownFrames shown{true};
  Windows windows;
  std::shared_ptr<platform::MessageQueueSink> sink = std::make_shared<platform::MessageQueueSink>(
      [this](const platform::Message& m) { return windows.Handle(m); });
  HWND window = platform::RegisterWindow(sink);
  VideoRecorder recorder{window, window};
  CountingRecorder counting{recorder};
  CameraParam param;
  std::unique_ptr<PreviewPipeline> pipeline;
};

class VideoRecorderCompressorTest : public VideoRecorderTest,
                                    public ::testing::WithParamInterface<media::FourCC> {};

TEST_P(VideoRecorderCompressorTest, FileHoldsTheFramesWrittenAtTheMeasuredRate) {
  const media::FourCC code = GetParam();
  Feed(2);  // the preview has measured its rate
  ASSERT_FLOAT_EQ(pipeline->FrameRate(), 12.5f);
  VideoSettings video;
  video.Compress = static_cast<std::int32_t>(code);
  const std::string path = Path("clip_" + std::to_string(code));
  const VideoRecorder::Started started =
      recorder.StartRecord(path, video, pipeline->FrameRate(), 64, 48);
  ASSERT_TRUE(started.ok) << started.error;
  EXPECT_EQ(started.note, "");
  Feed(6);
  Stop();
  sink->DispatchPending();

  ASSERT_FALSE(windows.status.empty());
  EXPECT_EQ(windows.status.back(), "Frame Count:  6");
  EXPECT_EQ(windows.videos, std::vector<std::string>{path});
  const media::test::AviProbe probe = media::test::ProbeAvi(path);
  EXPECT_EQ(probe.frames_decoded, 6);
  EXPECT_EQ(probe.rate.num * 2, probe.rate.den * 25);  // 12.5 frames a second
  const std::vector<std::uint8_t> first = media::test::TopDown(shown.Frame(2), 64, 48, 64, 48);
  if (media::FindCompressor(code)->lossless)
    EXPECT_EQ(probe.first_top_down, first);
  else
    EXPECT_GE(media::test::Psnr(probe.first_top_down, first), kLossyPsnr);
}

std::vector<media::FourCC> CodesPresent() {
  std::vector<media::FourCC> codes{media::kUncompressedFourCC};
  for (const media::VideoCompressor* entry : media::PresentCompressors())
    codes.push_back(entry->code);
  return codes;
}

INSTANTIATE_TEST_SUITE_P(Present, VideoRecorderCompressorTest, ::testing::ValuesIn(CodesPresent()),
                         [](const auto& info) {
                           const std::string name = media::FourCCText(info.param);
                           return name == "DIB " ? std::string("DIB") : name;
                         });

TEST_F(VideoRecorderTest, CropIsRecordedAtItsSize) {
  Open(640, 480);
  Feed(2);
  const CropRect crop{16, 8, 336, 248};
  pipeline->SetCrop(crop);
  const std::string path = Path("crop");
  ASSERT_TRUE(recorder.StartRecord(path, {}, pipeline->FrameRate(), 320, 240).ok);
  Feed(2);
  Stop();
  const media::test::AviProbe probe = media::test::ProbeAvi(path);
  EXPECT_EQ(probe.width, 320);
  EXPECT_EQ(probe.height, 240);
  EXPECT_EQ(probe.frames_decoded, 2);
  std::vector<std::uint8_t> cut(320 * 240 * 3);
  CopyCropRegion(crop, shown.Frame(2), 640, 480, cut);
  EXPECT_EQ(probe.first_top_down, media::test::TopDown(cut, 320, 240, 320, 240));
}

TEST_F(VideoRecorderTest, FileThatCannotBeMadeRecordsNothing) {
  Feed(1);
  const std::string path = (fs::current_path() / "missing" / "clip.avi").string();
  const VideoRecorder::Started started = recorder.StartRecord(path, {}, 12.5f, 64, 48);
  EXPECT_FALSE(started.ok);
  EXPECT_NE(started.error, "");
  EXPECT_FALSE(recorder.IsRecording());
  Feed(2);
  EXPECT_FALSE(recorder.StopRecord(window));
  EXPECT_FALSE(recorder.StopNow());
  sink->DispatchPending();
  EXPECT_TRUE(windows.status.empty());
  EXPECT_TRUE(windows.videos.empty());
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(VideoRecorderTest, CompressorWithoutEncoderRecordsUncompressedAndSaysSo) {
  VideoSettings video;
  video.Compress = static_cast<std::int32_t>(media::MakeFourCC('W', 'M', 'V', '3'));
  const std::string path = Path("wmv3");
  const VideoRecorder::Started started = recorder.StartRecord(path, video, 12.5f, 64, 48);
  ASSERT_TRUE(started.ok);
  EXPECT_EQ(started.note, "No encoder for \"WMV3\": recording uncompressed");
  EXPECT_EQ(recorder.File().Compressor(), media::kUncompressedFourCC);
  Feed(1);
  Stop();
  EXPECT_EQ(media::test::ProbeAvi(path).codec, "rawvideo");
}

TEST_F(VideoRecorderTest, OddSizeForXvidIsCutByOneAndSaysSo) {
  Open(65, 49);
  VideoSettings video;
  video.Compress = static_cast<std::int32_t>(media::MakeFourCC('X', 'V', 'I', 'D'));
  const VideoRecorder::Started started = recorder.StartRecord(Path("odd"), video, 12.5f, 65, 49);
  ASSERT_TRUE(started.ok) << started.error;
  EXPECT_EQ(started.note, "\"XVID\" takes even sizes: recording 64 x 48");
  Feed(2);
  Stop();
  const media::test::AviProbe probe = media::test::ProbeAvi(Path("odd"));
  EXPECT_EQ(probe.width, 64);
  EXPECT_EQ(probe.frames_decoded, 2);
}

// The disk fills after three frames: the display thread says so once, the
// frames stored play, and the video is reported.
TEST_F(VideoRecorderTest, FullDiskEndsTheRecordingAndKeepsItsFrames) {
  std::atomic<std::uint64_t> free_bytes{std::uint64_t{1} << 40};
  recorder.File().SetFreeSpaceProbe([&](const std::string&) { return free_bytes.load(); });
  const std::string path = Path("full");
  ASSERT_TRUE(recorder.StartRecord(path, {}, 12.5f, 64, 48).ok);
  Feed(3);
  free_bytes = 0;
  Feed(3);
  sink->DispatchPending();
  ASSERT_EQ(windows.failures, std::vector<std::string>{"the disk is full"});
  EXPECT_EQ(windows.status.back(), "Frame Count:  3");
  Stop();
  EXPECT_EQ(windows.videos, std::vector<std::string>{path});
  EXPECT_EQ(media::test::ProbeAvi(path).frames_decoded, 3);
}

// The disk refuses what Stop writes (the index, the headers), or fills in
// the middle of a frame: the user is told which file and why, the main
// window hears of no new video, and the frames that reached the disk whole
// play, as long as they were recorded.
TEST_F(VideoRecorderTest, AFinishTheDiskRefusesIsToldAndNotAnnounced) {
  const struct {
    const char* name;
    std::uint64_t disk_bytes;  // what the disk takes in all
    int frames_fed;
    int frames_kept_at_least;
  } cases[] = {
      {"the index refused", 0, 20, 20},
      {"full inside a frame", 100'000, 20, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    windows = {};
    windows.recorder = &recorder;
    std::atomic<bool> disk_full{false};
    std::atomic<std::uint64_t> written{0};
    recorder.File().SetDiskWrite([&](int fd, const void* data, std::size_t bytes) -> ssize_t {
      std::size_t take = bytes;
      if (c.disk_bytes != 0)
        take = static_cast<std::size_t>(std::min<std::uint64_t>(bytes, c.disk_bytes - written));
      if (disk_full || take == 0) {
        errno = ENOSPC;
        return -1;
      }
      const ssize_t done = ::write(fd, data, take);
      written += static_cast<std::uint64_t>(std::max<ssize_t>(done, 0));
      return done;
    });
    std::vector<std::string> told;
    const platform::ReportHook previous =
        platform::SetReportHook([&](std::string_view text, platform::ReportKind kind) {
          if (kind == platform::ReportKind::kMessageBox)
            told.emplace_back(text);
        });
    const std::string path = Path(std::string("unfinished_") + (c.disk_bytes != 0 ? "1" : "0"));
    ASSERT_TRUE(recorder.StartRecord(path, {}, 12.5f, 64, 48).ok);
    Feed(c.frames_fed);
    disk_full = true;
    Stop();
    platform::SetReportHook(previous);
    sink->DispatchPending();
    EXPECT_TRUE(windows.videos.empty());

    const media::test::AviProbe probe = media::test::ProbeAvi(path);
    EXPECT_TRUE(probe.opened);
    EXPECT_GE(probe.frames_decoded, c.frames_kept_at_least);
    EXPECT_NEAR(probe.duration_seconds, probe.frames_decoded / 12.5, 0.001);
    EXPECT_EQ(told, std::vector<std::string>{"The video \"" + path +
                                             "\" could not be finished: No space left on "
                                             "device. The " +
                                             std::to_string(probe.frames_decoded) +
                                             " frames that reached the disk play."});
  }
}

// The window closes while the display thread writes: the file is finished at
// once, with every frame written, and reported.
TEST_F(VideoRecorderTest, CloseDuringTheWritesFinishesAndReports) {
  const std::string path = Path("closing");
  ASSERT_TRUE(recorder.StartRecord(path, {}, 12.5f, 64, 48).ok);
  std::atomic<bool> feeding{true};
  std::thread camera([&] {
    while (feeding) {
      const std::size_t target = shown.Count() + 1;
      feeder->Queue(static_cast<std::uint8_t>(target), kFrameIntervalUs);
      WaitFor([&] { return shown.Count() >= target || !feeding; });
    }
  });
  ASSERT_TRUE(WaitFor([&] { return recorder.File().GetFrameCount() >= 5; }));
  ASSERT_TRUE(recorder.StopNow());
  EXPECT_FALSE(recorder.IsRecording());
  feeding = false;
  camera.join();
  pipeline->StopPreview();
  sink->DispatchPending();
  EXPECT_EQ(windows.videos, std::vector<std::string>{path});
  const media::test::AviProbe probe = media::test::ProbeAvi(path);
  EXPECT_GE(probe.frames_decoded, 5);
  ASSERT_FALSE(windows.status.empty());
  EXPECT_EQ(windows.status.back(), "Frame Count:  " + std::to_string(probe.frames_decoded));
}

TEST(VideoRecorderRulesTest, RateAndTimeLimit) {
  EXPECT_EQ(VideoRecorder::GuardedRate(12.5f), 12500000);
  EXPECT_EQ(VideoRecorder::GuardedRate(0.0f), 1);  // not measured yet
  EXPECT_EQ(VideoRecorder::GuardedRate(std::nanf("")), 1);
  EXPECT_EQ(VideoRecorder::GuardedRate(1e12f), INT_MAX);
  VideoSettings video;
  EXPECT_EQ(VideoRecorder::TimeLimitMs(video), std::nullopt);
  video.bTimeLimit = 1;
  video.TimeLimit = 10;
  EXPECT_EQ(VideoRecorder::TimeLimitMs(video), 10600);
  video.TimeLimit = 1;
  EXPECT_EQ(VideoRecorder::TimeLimitMs(video), 1600);
}

}  // namespace
}  // namespace camera_ui
