// How long the 8-bit pipeline takes on a full-resolution colour frame, next to
// FFmpeg's Bayer conversion of the same frame (which only demosaics) and a
// plain copy of the output (the memory-bandwidth floor). Single-threaded.
//
//   ninja -C build image_pipeline_bench && build/bench/image_pipeline_bench
//
// bench/image_pipeline_ratios.py runs it with interleaved repetitions and
// prints the times and the ratios to the two peers.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include "drivers/common/image_pipeline.h"
#include "image_pipeline_reference.h"

namespace {

using drivers::CImagePipeline;

constexpr int kWidth = 2592;
constexpr int kHeight = 1944;
constexpr std::size_t kOutputBytes = std::size_t{kWidth} * kHeight * 3;

// A Bayer frame of a lit scene: smooth colour gradients with sensor noise.
const std::vector<std::uint8_t>& Scene() {
  static const std::vector<std::uint8_t> scene = [] {
    std::vector<std::uint8_t> s(std::size_t{kWidth} * kHeight);
    std::mt19937 rng(1);
    for (int r = 0; r < kHeight; ++r) {
      for (int c = 0; c < kWidth; ++c) {
        const bool red = (r % 2 == 0) && (c % 2 == 0);
        const bool blue = (r % 2 == 1) && (c % 2 == 1);
        int v = red ? 40 + 160 * c / kWidth : blue ? 200 - 150 * r / kHeight : 60 + (r + c) % 140;
        v += static_cast<int>(rng() % 17) - 8;
        s[std::size_t{static_cast<unsigned>(r)} * kWidth + c] =
            static_cast<std::uint8_t>(std::clamp(v, 0, 255));
      }
    }
    return s;
  }();
  return scene;
}

// The fastest repetition is the least disturbed by other work on the machine.
double Fastest(const std::vector<double>& times) {
  return *std::min_element(times.begin(), times.end());
}

// The colour camera's settings: gamma byte 100, contrast byte 0, gains after a
// white balance, saturation byte 128 (1.0) or 160 (colour enhancement).
struct Settings {
  int saturation_byte;
};

void Configure(CImagePipeline& p, const Settings& s) {
  p.SetPattern(CImagePipeline::kPatternRGGB);
  p.SetSize(kWidth, kHeight);
  p.SetOutputSize(kWidth, kHeight);
  p.SetGamma(static_cast<float>((100 + 48) * 0.0078125));
  p.SetContrast(static_cast<float>((0 + 100) * double{0.01f}));
  p.SetSaturation(static_cast<float>(s.saturation_byte * 0.0078125));
  p.SetGains(90 / 64.0f, 64 / 64.0f, 77 / 64.0f);
}

// The full decode as the colour driver runs it: demosaic, then the output
// stage (green step, saturation, tables) leaving a bottom-up frame.
void Decode(CImagePipeline& p, const std::vector<std::uint8_t>& raw,
            std::vector<std::uint8_t>& out) {
  p.Demosaic(raw, out, kWidth, kWidth * 3);
  p.OutputStage(out, kWidth * 3, 3, false, false, CImagePipeline::RowOrder::kBottomUp);
}

bool MatchesReference(const Settings& s, const std::vector<std::uint8_t>& got) {
  reference::Settings settings;
  settings.gamma = static_cast<float>((100 + 48) * 0.0078125);
  settings.contrast = static_cast<float>((0 + 100) * double{0.01f});
  settings.saturation = static_cast<int>(static_cast<float>(s.saturation_byte * 0.0078125) * 65536);
  settings.gains = {90 / 64.0f, 64 / 64.0f, 77 / 64.0f};
  auto want = reference::Demosaic(Scene(), kWidth, kHeight, kWidth, 4);
  reference::OutputStage(want, kWidth, kHeight, {false, false, true, false}, settings);
  reference::FlipRows(want, kWidth, kHeight);
  return want == got;
}

void BM_PipelineFullDecode(benchmark::State& state) {
  const Settings settings{static_cast<int>(state.range(0))};
  CImagePipeline p(CImagePipeline::GreenStep::kReinterpolate);
  Configure(p, settings);
  std::vector<std::uint8_t> out(kOutputBytes);
  Decode(p, Scene(), out);
  if (!MatchesReference(settings, out)) {
    state.SkipWithError("output differs from the reference pipeline");
    return;
  }
  for (auto _ : state) {
    Decode(p, Scene(), out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kOutputBytes));
}
BENCHMARK(BM_PipelineFullDecode)
    ->ArgName("saturation_byte")
    ->Arg(128)
    ->Arg(160)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", Fastest);

// The two stages apart, to see where the time goes.
void BM_PipelineDemosaicOnly(benchmark::State& state) {
  CImagePipeline p(CImagePipeline::GreenStep::kReinterpolate);
  Configure(p, {128});
  std::vector<std::uint8_t> out(kOutputBytes);
  for (auto _ : state) {
    p.Demosaic(Scene(), out, kWidth, kWidth * 3);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PipelineDemosaicOnly)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", Fastest);

void BM_PipelineOutputStageOnly(benchmark::State& state) {
  CImagePipeline p(CImagePipeline::GreenStep::kReinterpolate);
  Configure(p, {static_cast<int>(state.range(0))});
  std::vector<std::uint8_t> out(kOutputBytes);
  p.Demosaic(Scene(), out, kWidth, kWidth * 3);
  for (auto _ : state) {
    p.OutputStage(out, kWidth * 3, 3, false, false, CImagePipeline::RowOrder::kBottomUp);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PipelineOutputStageOnly)
    ->ArgName("saturation_byte")
    ->Arg(128)
    ->Arg(160)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", Fastest);

void BM_SwscaleBayerRggb8(benchmark::State& state) {
  const auto format = static_cast<AVPixelFormat>(state.range(0));
  std::unique_ptr<SwsContext, decltype(&sws_freeContext)> ctx(
      sws_getContext(kWidth, kHeight, AV_PIX_FMT_BAYER_RGGB8, kWidth, kHeight, format, SWS_POINT,
                     nullptr, nullptr, nullptr),
      &sws_freeContext);
  if (!ctx) {
    state.SkipWithError("swscale has no such conversion");
    return;
  }
  std::vector<std::uint8_t> out(kOutputBytes);
  const std::uint8_t* src[4] = {Scene().data(), nullptr, nullptr, nullptr};
  const int src_stride[4] = {kWidth, 0, 0, 0};
  std::uint8_t* dst[4] = {out.data(), nullptr, nullptr, nullptr};
  const int dst_stride[4] = {kWidth * 3, 0, 0, 0};
  for (auto _ : state) {
    sws_scale(ctx.get(), src, src_stride, 0, kHeight, dst, dst_stride);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kOutputBytes));
}
// bgr24 is the pipeline's own byte order; rgb24 is swscale's direct path.
BENCHMARK(BM_SwscaleBayerRggb8)
    ->ArgName("to_bgr24")
    ->Arg(AV_PIX_FMT_BGR24)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", Fastest);
BENCHMARK(BM_SwscaleBayerRggb8)
    ->ArgName("to_rgb24")
    ->Arg(AV_PIX_FMT_RGB24)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", Fastest);

void BM_MemcpyOutputFrame(benchmark::State& state) {
  std::vector<std::uint8_t> from(kOutputBytes, 1), to(kOutputBytes, 2);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kOutputBytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kOutputBytes));
}
BENCHMARK(BM_MemcpyOutputFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", Fastest);

}  // namespace

BENCHMARK_MAIN();
