// The program's own image algorithms on a whole camera photograph (2592 x 1944,
// 24 bits), single-threaded: palette reduction with an optimised palette, the
// channel splits and Combine, and the row and column passes of the Fourier
// transform beside FFTW's. bench/imaging_algorithms_compare.py runs the
// reduction and the splits in ImageMagick beside these.
//
//   imaging_algorithms_bench --write-input=photo.bmp   writes the input and exits
//   imaging_algorithms_bench [Google Benchmark flags]  times the algorithms
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <array>
#include <random>
#include <span>
#include <vector>

#include "bench_photo.h"
#include "imagekit/ximage.h"
#include "imaging/algorithms/fourier_2d.h"
#include "imaging/algorithms/fourier_fast.h"
#include "imaging/algorithms/octree_quantizer.h"

namespace {

using bench::Photo;

// The optimised palette of Decrease Bpp: 256 colours from a 7-bit octree.
std::array<RGBQUAD, 256> OptimisedPalette(const CxImage& image) {
  std::array<RGBQUAD, 256> palette{};
  COctreeQuantizer quantizer(256, 7);
  quantizer.AddImage(std::span<const BYTE>(image.GetDIB(), image.GetSize()));
  quantizer.BuildPalette(palette);
  return palette;
}

void BM_OctreePalette(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(OptimisedPalette(Photo()));
  }
}

// Decrease Bpp to 8 bits with an optimised 256-colour palette; argument 1
// diffuses the errors.
void BM_DecreaseBpp256(benchmark::State& state) {
  const bool diffusion = state.range(0) != 0;
  bench::RunOnPhotoCopy(state, [diffusion](CxImage& image) {
    const std::array<RGBQUAD, 256> palette = OptimisedPalette(image);
    return image.DecreaseBpp(8, diffusion, palette.data(), 256);
  });
}

// The same mapping pixel by pixel through the kit's linear nearest-entry
// search, as the reduction was first written: what the cell search saves.
void BM_DecreaseBpp256KitSearch(benchmark::State& state) {
  const std::array<RGBQUAD, 256> palette = OptimisedPalette(Photo());
  const long w = static_cast<long>(Photo().GetWidth());
  const long h = static_cast<long>(Photo().GetHeight());
  for (auto _ : state) {
    CxImage out(static_cast<DWORD>(w), static_cast<DWORD>(h), 8);
    out.SetPalette(palette.data(), 256);
    for (long y = 0; y < h; ++y) {
      for (long x = 0; x < w; ++x) {
        out.SetPixelColor(x, y, Photo().GetPixelColor(x, y, false));
      }
    }
    benchmark::DoNotOptimize(out.GetBits(0));
  }
}

template <class Split>
void RunSplit(benchmark::State& state, Split split) {
  for (auto _ : state) {
    CxImage a, b, c, d;
    CxImage source(Photo(), true, false, false);
    if (!split(source, a, b, c, d)) {
      state.SkipWithError("split failed");
      return;
    }
    benchmark::DoNotOptimize(a.GetBits(0));
  }
}

void BM_SplitRGB(benchmark::State& state) {
  RunSplit(state, [](CxImage& s, CxImage& a, CxImage& b, CxImage& c, CxImage&) {
    return s.SplitRGB(&a, &b, &c);
  });
}
void BM_SplitHSL(benchmark::State& state) {
  RunSplit(state, [](CxImage& s, CxImage& a, CxImage& b, CxImage& c, CxImage&) {
    return s.SplitHSL(&a, &b, &c);
  });
}
void BM_SplitYUV(benchmark::State& state) {
  RunSplit(state, [](CxImage& s, CxImage& a, CxImage& b, CxImage& c, CxImage&) {
    return s.SplitYUV(&a, &b, &c);
  });
}
void BM_SplitXYZ(benchmark::State& state) {
  RunSplit(state, [](CxImage& s, CxImage& a, CxImage& b, CxImage& c, CxImage&) {
    return s.SplitXYZ(&a, &b, &c);
  });
}
void BM_SplitCMYK(benchmark::State& state) {
  RunSplit(state, [](CxImage& s, CxImage& a, CxImage& b, CxImage& c, CxImage& d) {
    return s.SplitCMYK(&a, &b, &c, &d);
  });
}

// Combine of the photograph's own channels in a colour space (0 RGB, 1 HSL).
void BM_Combine(benchmark::State& state) {
  const long space = state.range(0);
  CxImage source(Photo());
  CxImage a, b, c;
  if (space == 1) {
    source.SplitHSL(&a, &b, &c);
  } else {
    source.SplitRGB(&a, &b, &c);
  }
  for (auto _ : state) {
    CxImage out;
    if (!out.Combine(&a, &b, &c, nullptr, space)) {
      state.SkipWithError("Combine failed");
      return;
    }
    benchmark::DoNotOptimize(out.GetBits(0));
  }
}

// A grid of numbers as FFT2 fills it from two grey pictures.
std::vector<double> GridValues(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::vector<double> values(n);
  for (double& v : values) {
    v = static_cast<double>(gen() % 256) - 128.0;
  }
  return values;
}

// FFT2's row and column passes (forward) on a w x h grid (rows padded as
// FFT2 stores them), refilled untimed.
void BM_Fft2Passes(benchmark::State& state) {
  const auto w = static_cast<size_t>(state.range(0));
  const auto h = static_cast<size_t>(state.range(1));
  const size_t stride = imaging::PaddedStride(w);
  const std::vector<double> re0 = GridValues(stride * h, 1);
  const std::vector<double> im0 = GridValues(stride * h, 2);
  imaging::GridBuffer re(stride * h), im(stride * h);
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(re0.begin(), re0.end(), re.data());
    std::copy(im0.begin(), im0.end(), im.data());
    state.ResumeTiming();
    imaging::TransformRowsAndColumns(re.data(), im.data(), w, h, stride, 1, {});
    benchmark::DoNotOptimize(re.data());
  }
}

// The same passes on the radix-2 transform FFT2 was first written with.
void BM_Fft2PassesRadix2(benchmark::State& state) {
  const auto w = static_cast<size_t>(state.range(0));
  const auto h = static_cast<size_t>(state.range(1));
  const std::vector<double> re0 = GridValues(w * h, 1);
  const std::vector<double> im0 = GridValues(w * h, 2);
  std::vector<double> re, im;
  for (auto _ : state) {
    state.PauseTiming();
    re = re0;
    im = im0;
    state.ResumeTiming();
    imaging::ReferenceRowsAndColumns(re.data(), im.data(), w, h, 1, true, true, {});
    benchmark::DoNotOptimize(re.data());
  }
}

// FFTW's two-dimensional complex transform, in place, planned with
// FFTW_MEASURE before the timing.
void BM_FftwDft2d(benchmark::State& state) {
  const auto w = static_cast<size_t>(state.range(0));
  const auto h = static_cast<size_t>(state.range(1));
  auto* data = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * w * h));
  fftw_plan plan = fftw_plan_dft_2d(static_cast<int>(h), static_cast<int>(w), data, data,
                                    FFTW_FORWARD, FFTW_MEASURE);
  const std::vector<double> re0 = GridValues(w * h, 1);
  const std::vector<double> im0 = GridValues(w * h, 2);
  for (auto _ : state) {
    state.PauseTiming();
    for (size_t i = 0; i < w * h; ++i) {
      data[i][0] = re0[i];
      data[i][1] = im0[i];
    }
    state.ResumeTiming();
    fftw_execute(plan);
    benchmark::DoNotOptimize(data);
  }
  fftw_destroy_plan(plan);
  fftw_free(data);
}

BENCHMARK(BM_OctreePalette)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecreaseBpp256)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecreaseBpp256KitSearch)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SplitRGB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitHSL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitYUV)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitXYZ)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitCMYK)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Combine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// Powers of two, a camera photograph, the same cropped by a pixel (2591 is
// prime, 1943 = 29 x 67) and a grid of two primes.
void FourierSizes(benchmark::internal::Benchmark* b) {
  b->Args({1009, 1013})->Args({2591, 1943})->Args({1024, 1024})->Args({2592, 1944});
  b->Args({2048, 2048})->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_Fft2Passes)->Apply(FourierSizes);
BENCHMARK(BM_Fft2PassesRadix2)->Args({2048, 2048})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FftwDft2d)->Apply(FourierSizes);

}  // namespace

int main(int argc, char** argv) {
  return bench::Main(argc, argv);
}
