// The camera preview's display path at 2592 x 1944 from the simulated colour
// camera: the camera library's decode alone against the display thread's whole
// work (decode, snapshot copy, background correction, publishing the frame
// for the window), painting the newest frame into a 1280 x 960 window against
// a memcpy of the frame, and a real-time run of both threads that counts
// frames grabbed and shown. bench/camera_preview_ratios.py prints the ratios.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "camera_api/qvvcamera.h"
#include "camera_ui/core/camera_calls.h"
#include "camera_ui/core/preview_pipeline.h"
#include "camera_ui/widgets/preview_surface.h"
#include "sim/simulated_bus.h"

namespace {

using camera_ui::CameraParam;
using camera_ui::PreviewPipeline;

constexpr int kWidth = 2592;
constexpr int kHeight = 1944;
// A correction list as the correction tool leaves it for a dusty sensor.
constexpr int kCorrectionPoints = 20000;

// The simulated colour camera opened at full size, one raw frame grabbed.
class Camera {
 public:
  Camera() {
    sim::SimulatedBus::Instance().Select(sim::CameraModel::kXav);
    QvVCamera_ReflashCamera();
    calls_->Init(0, nullptr, nullptr);
    param_.nType = QvVCameraGetCameraID().id;
    calls_->GetImageSize(param_.nWidth, param_.nHeight);
    raw_.resize(camera_ui::PreviewBufferBytes(param_.nType, param_.nWidth, param_.nHeight));
    while (calls_->GrabFrame(raw_) != 1) {
    }
  }
  ~Camera() {
    calls_->UnInit();
    sim::SimulatedBus::Instance().Select(sim::CameraModel::kNone);
  }
  camera_ui::CameraCalls& Calls() { return *calls_; }
  const CameraParam& Param() const { return param_; }
  std::vector<std::uint8_t>& Raw() { return raw_; }

 private:
  std::unique_ptr<camera_ui::CameraCalls> calls_ = camera_ui::MakeQvVCameraCalls();
  CameraParam param_;
  std::vector<std::uint8_t> raw_;
};

Camera& TheCamera() {
  static Camera camera;
  return camera;
}

class NullSink : public camera_ui::DisplaySink {
 public:
  void Publish(const camera_ui::DisplayedFrame&) override {}
};

void BM_Decode(benchmark::State& state) {
  Camera& camera = TheCamera();
  std::vector<std::uint8_t> rgb(camera.Raw().size());
  for (auto _ : state) {
    camera.Calls().Decode(camera.Raw(), rgb, kWidth, kHeight);
    benchmark::DoNotOptimize(rgb.data());
  }
}
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond);

// The display thread's work on one frame, published into the window's slot.
void BM_DisplayPath(benchmark::State& state) {
  Camera& camera = TheCamera();
  PreviewSurface surface(nullptr);
  // As the laid-out window: the picture is made at its size.
  surface.Slot().SetTargetSize(1280, 960);
  PreviewPipeline pipeline(camera.Calls(), surface.Slot());
  pipeline.StartPreview(camera.Param());
  pipeline.StopThreads();
  std::vector<camera_ui::BackCorrPoint> points(kCorrectionPoints);
  for (int i = 0; i < kCorrectionPoints; ++i) {
    points[i].x = (i * 7919) % kWidth;
    points[i].y = (i * 104729) % kHeight;
    points[i].percent[0] = points[i].percent[1] = points[i].percent[2] = 90;
  }
  pipeline.SetBackCorrection(
      std::make_shared<const std::vector<camera_ui::BackCorrPoint>>(std::move(points)), true);
  const auto raw = pipeline.DisplayRawBuffer();
  std::memcpy(raw.data(), camera.Raw().data(), std::min(raw.size(), camera.Raw().size()));
  // The slot's three pictures are made by the first frames a preview shows,
  // once, as the pipeline's buffers are made when it starts: the loop times
  // a frame of the running preview, as the decode's is timed into a buffer
  // made before.
  for (int n = 0; n < 3; ++n) {
    pipeline.RedisplayLastRaw();
    surface.Slot().Take();
  }
  for (auto _ : state) {
    pipeline.RedisplayLastRaw();
    // The window takes each frame, as its paint does.
    benchmark::DoNotOptimize(surface.Slot().Take().pixels.data());
  }
}
BENCHMARK(BM_DisplayPath)->Unit(benchmark::kMillisecond);

// Painting the newest frame into the window, 1280 x 960, off screen.
void BM_PaintNewestFrame(benchmark::State& state) {
  Camera& camera = TheCamera();
  PreviewSurface surface(nullptr);
  surface.resize(1280, 960);
  surface.Slot().SetTargetSize(1280, 960);
  std::vector<std::uint8_t> rgb(camera.Raw().size());
  camera.Calls().Decode(camera.Raw(), rgb, kWidth, kHeight);
  surface.Slot().Publish({rgb, kWidth, kHeight, camera_ui::WholeImage(kWidth, kHeight), 1});
  QImage target(1280, 960, QImage::Format_RGB32);
  for (auto _ : state) {
    surface.render(&target);
    benchmark::DoNotOptimize(target.constBits());
  }
}
BENCHMARK(BM_PaintNewestFrame)->Unit(benchmark::kMillisecond);

void BM_MemcpyFrame(benchmark::State& state) {
  std::vector<std::uint8_t> from(static_cast<std::size_t>(kWidth) * kHeight * 3, 1);
  std::vector<std::uint8_t> to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
  }
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMillisecond);

// Both threads in real time against the camera's own pace: every frame
// grabbed is shown, none twice.
class ShownFrames : public camera_ui::DisplaySink {
 public:
  void Publish(const camera_ui::DisplayedFrame& frame) override {
    if (frame.number <= last_)
      ++shown_twice;
    else
      dropped += frame.number - last_ - 1;
    last_ = frame.number;
    ++published;
  }
  std::atomic<std::uint64_t> published{0};
  std::atomic<std::uint64_t> shown_twice{0};
  std::atomic<std::uint64_t> dropped{0};

 private:
  std::uint64_t last_ = 0;
};

void BM_RealTimeRun(benchmark::State& state) {
  constexpr std::uint64_t kFrames = 20;
  Camera& camera = TheCamera();
  for (auto _ : state) {
    ShownFrames shown;
    PreviewPipeline pipeline(camera.Calls(), shown);
    pipeline.StartPreview(camera.Param());
    // Until enough frames came and the display has shown the last of them
    // (a frame the grab finishes while the threads stop is not counted).
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    PreviewPipeline::Counts counts;
    for (;;) {
      counts = pipeline.GetCounts();
      if ((counts.grabbed >= kFrames && counts.displayed == counts.grabbed) ||
          std::chrono::steady_clock::now() > give_up) {
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::uint64_t published = shown.published.load();
    pipeline.StopPreview();
    state.counters["grabbed"] = static_cast<double>(counts.grabbed);
    state.counters["published"] = static_cast<double>(published);
    state.counters["shown_twice"] = static_cast<double>(shown.shown_twice.load());
    state.counters["dropped"] = static_cast<double>(shown.dropped.load());
    state.counters["fps"] = pipeline.FrameRate();
  }
}
BENCHMARK(BM_RealTimeRun)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
