// The image kit's operations on a whole camera photograph (2592 x 1944, 24
// bits), single-threaded. bench/imagekit_ops_compare.py runs the same
// operations in ImageMagick and libvips beside these.
//
//   imagekit_ops_bench --write-input=photo.bmp   writes the input and exits
//   imagekit_ops_bench [Google Benchmark flags]  times the operations
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "imagekit/ximage.h"

namespace {

constexpr DWORD kWidth = 2592;
constexpr DWORD kHeight = 1944;

// A photograph-like picture: smooth shading with texture and a little noise
// (from a fixed linear congruential sequence, so every run sees the same).
const CxImage& Photo() {
  static const CxImage photo = [] {
    CxImage image(kWidth, kHeight, 24);
    std::uint32_t seed = 12345;
    for (DWORD y = 0; y < kHeight; ++y) {
      BYTE* row = image.GetBits(y);
      for (DWORD x = 0; x < kWidth; ++x) {
        seed = seed * 1103515245u + 12345u;
        const int noise = static_cast<int>((seed >> 16) & 15) - 8;
        const double fx = x / static_cast<double>(kWidth);
        const double fy = y / static_cast<double>(kHeight);
        const double texture = 40.0 * std::sin(x * 0.05) * std::cos(y * 0.03);
        const int b = static_cast<int>(60 + 120 * fy + texture) + noise;
        const int g = static_cast<int>(90 + 100 * fx * fy + texture) + noise;
        const int r = static_cast<int>(180 - 120 * fx + texture) + noise;
        row[x * 3] = static_cast<BYTE>(std::clamp(b, 0, 255));
        row[x * 3 + 1] = static_cast<BYTE>(std::clamp(g, 0, 255));
        row[x * 3 + 2] = static_cast<BYTE>(std::clamp(r, 0, 255));
      }
    }
    return image;
  }();
  return photo;
}

// Times op on a fresh copy of the photograph each iteration (the copy is not
// timed).
template <class Op>
void RunOnCopy(benchmark::State& state, Op op) {
  CxImage image;
  for (auto _ : state) {
    state.PauseTiming();
    image.Copy(Photo());
    state.ResumeTiming();
    if (!op(image)) {
      state.SkipWithError("operation failed");
      return;
    }
    benchmark::DoNotOptimize(image.GetBits(0));
  }
}

void BM_Resample2HalfBicubic(benchmark::State& state) {
  RunOnCopy(state,
            [](CxImage& i) { return i.Resample2(kWidth / 2, kHeight / 2, IM_BICUBIC, OM_REPEAT); });
}
void BM_Resample2DoubleBicubic(benchmark::State& state) {
  RunOnCopy(state,
            [](CxImage& i) { return i.Resample2(kWidth * 2, kHeight * 2, IM_BICUBIC, OM_REPEAT); });
}
void BM_Rotate2Bilinear17(benchmark::State& state) {
  RunOnCopy(state,
            [](CxImage& i) { return i.Rotate2(17.0f, nullptr, IM_BILINEAR, OM_BACKGROUND); });
}
void BM_Filter3x3(benchmark::State& state) {
  static const long kBlur[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  RunOnCopy(state, [](CxImage& i) { return i.Filter(kBlur, 3, 9, 0); });
}
void BM_Median3x3(benchmark::State& state) {
  RunOnCopy(state, [](CxImage& i) { return i.Median(3); });
}
void BM_GrayScale(benchmark::State& state) {
  RunOnCopy(state, [](CxImage& i) { return i.GrayScale(); });
}

BENCHMARK(BM_Resample2HalfBicubic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resample2DoubleBicubic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rotate2Bilinear17)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Filter3x3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Median3x3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrayScale)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  constexpr const char* kWrite = "--write-input=";
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], kWrite, std::strlen(kWrite)) == 0) {
      CxImage copy(Photo());
      if (!copy.Save(argv[i] + std::strlen(kWrite), CXIMAGE_FORMAT_BMP)) {
        std::fprintf(stderr, "%s\n", copy.GetLastError());
        return 1;
      }
      return 0;
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
