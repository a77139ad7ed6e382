// Rotation and resampling of a huge picture (8000 x 8000, 24 bits),
// single-threaded, as the Rotate and Resample commands run them: rotation by
// 30 degrees with a black background, bilinear and nearest pixel; resampling to
// half and double size by the Resample dialog's default filter (bilinear,
// pixel centres) and by nearest pixel. bench/transform_compare.py runs the
// same in libvips and ImageMagick beside these.
//
//   transform_bench --write-input=picture.bmp   writes the input and exits
//   transform_bench [Google Benchmark flags]    times the operations
#include <benchmark/benchmark.h>

#include "bench_photo.h"
#include "imagekit/ximage.h"

namespace {

constexpr DWORD kSide = 8000;

const CxImage& Huge() {
  static const CxImage picture = bench::PhotoOfSize(kSide, kSide);
  return picture;
}

template <class Op>
void RunOnCopy(benchmark::State& state, Op op) {
  bench::RunOnPhotoCopy(state, op, Huge());
}

// args: 1 bilinear, 0 nearest pixel
void BM_Rotate30(benchmark::State& state) {
  const InterpolationMethod method = state.range(0) != 0 ? IM_BILINEAR : IM_NEAREST_NEIGHBOUR;
  RunOnCopy(state, [method](CxImage& image) {
    const RGBQUAD black{0, 0, 0, 0};
    return image.Rotate2(30.0f, nullptr, method, OM_BACKGROUND, &black, true, false);
  });
}

// args: percent of the side, 1 bilinear (pixel centres), 0 nearest pixel
void BM_Resample(benchmark::State& state) {
  const long side = static_cast<long>(kSide * state.range(0) / 100);
  const bool bilinear = state.range(1) != 0;
  RunOnCopy(state, [side, bilinear](CxImage& image) {
    return bilinear ? image.Resample2(side, side, IM_BILINEAR, OM_REPEAT)
                    : image.Resample(side, side, 1);
  });
}

BENCHMARK(BM_Rotate30)->ArgName("bilinear")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resample)
    ->ArgNames({"percent", "bilinear"})
    ->ArgsProduct({{50, 200}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::Main(argc, argv, Huge);
}
