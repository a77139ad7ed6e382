// The camera photograph the image benchmarks work on (2592 x 1944, 24 bits),
// and the --write-input option that hands the same picture to the scripts that
// run other programs beside ours.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "imagekit/ximage.h"

namespace bench {

constexpr DWORD kPhotoWidth = 2592;
constexpr DWORD kPhotoHeight = 1944;

// A photograph-like picture of any size: smooth shading with texture and a
// little noise (from a fixed linear congruential sequence, so every run sees
// the same).
inline CxImage PhotoOfSize(DWORD width, DWORD height) {
  CxImage image(width, height, 24);
  std::uint32_t seed = 12345;
  for (DWORD y = 0; y < height; ++y) {
    BYTE* row = image.GetBits(y);
    for (DWORD x = 0; x < width; ++x) {
      seed = seed * 1103515245u + 12345u;
      const int noise = static_cast<int>((seed >> 16) & 15) - 8;
      const double fx = x / static_cast<double>(width);
      const double fy = y / static_cast<double>(height);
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
}

// The camera photograph.
inline const CxImage& Photo() {
  static const CxImage photo = PhotoOfSize(kPhotoWidth, kPhotoHeight);
  return photo;
}

// Times op on a fresh copy of the picture (the photograph unless given) each
// iteration (the copy is not timed).
template <class Op>
void RunOnPhotoCopy(benchmark::State& state, Op op, const CxImage& picture = Photo()) {
  CxImage image;
  for (auto _ : state) {
    state.PauseTiming();
    image.Copy(picture);
    state.ResumeTiming();
    if (!op(image)) {
      state.SkipWithError("operation failed");
      return;
    }
    benchmark::DoNotOptimize(image.GetBits(0));
  }
}

// The picture a benchmark program works on.
using InputPicture = const CxImage& (*)();

// With --write-input=path among the arguments: writes the input (the
// photograph unless given) there as a BMP file and returns the exit status (0
// written, 1 not); otherwise -1.
inline int WriteInputIfAsked(int argc, char** argv, InputPicture input = Photo) {
  constexpr const char* kWrite = "--write-input=";
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], kWrite, std::strlen(kWrite)) == 0) {
      CxImage copy(input());
      if (!copy.Save(argv[i] + std::strlen(kWrite), CXIMAGE_FORMAT_BMP)) {
        std::fprintf(stderr, "%s\n", copy.GetLastError());
        return 1;
      }
      return 0;
    }
  }
  return -1;
}

// The benchmarks' main: the input for the comparison scripts, or the timings.
inline int Main(int argc, char** argv, InputPicture input = Photo) {
  if (const int written = WriteInputIfAsked(argc, argv, input); written >= 0) {
    return written;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
