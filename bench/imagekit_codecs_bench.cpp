// Encoding and decoding a camera-sized picture (1360 x 1024, 24-bit) through
// each codec of the image kit, in memory.
#include <benchmark/benchmark.h>

#include <vector>

#include "imagekit/ximage.h"

namespace {

CxImage CameraPicture() {
  CxImage image(1360, 1024, 24);
  for (long y = 0; y < 1024; ++y) {
    BYTE* row = image.GetBits(static_cast<DWORD>(y));
    for (long x = 0; x < 1360; ++x) {
      // A smooth scene with some texture, like a microscope field.
      row[x * 3] = static_cast<BYTE>((x / 4 + y / 3) & 0xFF);
      row[x * 3 + 1] = static_cast<BYTE>(((x * y) >> 9) & 0xFF);
      row[x * 3 + 2] = static_cast<BYTE>((255 - x / 6) & 0xFF);
    }
  }
  return image;
}

void BM_Encode(benchmark::State& state) {
  CxImage image = CameraPicture();
  const auto format = static_cast<DWORD>(state.range(0));
  std::vector<BYTE> bytes;
  for (auto _ : state) {
    image.Encode(bytes, format);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
  state.SetBytesProcessed(state.iterations() * 1360 * 1024 * 3);
}

void BM_Decode(benchmark::State& state) {
  CxImage image = CameraPicture();
  const auto format = static_cast<DWORD>(state.range(0));
  std::vector<BYTE> bytes;
  image.Encode(bytes, format);
  for (auto _ : state) {
    CxImage decoded;
    decoded.Decode(bytes.data(), static_cast<DWORD>(bytes.size()), format);
    benchmark::DoNotOptimize(decoded.GetBits());
  }
  state.SetBytesProcessed(state.iterations() * 1360 * 1024 * 3);
}

void Formats(benchmark::internal::Benchmark* b) {
  for (DWORD format : {CXIMAGE_FORMAT_BMP, CXIMAGE_FORMAT_JPG, CXIMAGE_FORMAT_PNG,
                       CXIMAGE_FORMAT_TIF, CXIMAGE_FORMAT_GIF}) {
    b->Arg(format);
  }
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Encode)->Apply(Formats);
BENCHMARK(BM_Decode)->Apply(Formats);

}  // namespace

BENCHMARK_MAIN();
