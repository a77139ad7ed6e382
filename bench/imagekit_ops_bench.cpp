// The image kit's operations on a whole camera photograph (2592 x 1944, 24
// bits), single-threaded. bench/imagekit_ops_compare.py runs the same
// operations in ImageMagick and libvips beside these.
//
//   imagekit_ops_bench --write-input=photo.bmp   writes the input and exits
//   imagekit_ops_bench [Google Benchmark flags]  times the operations
#include <benchmark/benchmark.h>

#include "bench_photo.h"
#include "imagekit/ximage.h"

namespace {

using bench::Photo;
constexpr DWORD kWidth = bench::kPhotoWidth;
constexpr DWORD kHeight = bench::kPhotoHeight;

template <class Op>
void RunOnCopy(benchmark::State& state, Op op) {
  bench::RunOnPhotoCopy(state, op);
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
  return bench::Main(argc, argv);
}
