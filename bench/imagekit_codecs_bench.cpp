// Encoding and decoding a camera-sized picture (1360 x 1024, 24-bit) through
// each codec of the image kit, in memory; decoding the same picture with an
// alpha plane through the formats that carry one.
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

// The same scene with a vignette in its alpha plane.
CxImage CameraPictureWithAlpha() {
  CxImage image = CameraPicture();
  image.AlphaCreate();
  for (long y = 0; y < 1024; ++y) {
    for (long x = 0; x < 1360; ++x) {
      image.AlphaSet(
          x, y, static_cast<BYTE>(255 - ((x - 680) * (x - 680) + (y - 512) * (y - 512)) / 4500));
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

void Decode(benchmark::State& state, CxImage image) {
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

void BM_Decode(benchmark::State& state) {
  Decode(state, CameraPicture());
}

void BM_DecodeAlpha(benchmark::State& state) {
  Decode(state, CameraPictureWithAlpha());
}

void Formats(benchmark::internal::Benchmark* b) {
  for (DWORD format :
       {CXIMAGE_FORMAT_BMP, CXIMAGE_FORMAT_JPG, CXIMAGE_FORMAT_PNG, CXIMAGE_FORMAT_TIF,
        CXIMAGE_FORMAT_GIF, CXIMAGE_FORMAT_TGA, CXIMAGE_FORMAT_PCX, CXIMAGE_FORMAT_PNM,
        CXIMAGE_FORMAT_RAS, CXIMAGE_FORMAT_JP2}) {
    b->Arg(format);
  }
  b->Unit(benchmark::kMillisecond);
}

void AlphaFormats(benchmark::internal::Benchmark* b) {
  for (DWORD format : {CXIMAGE_FORMAT_PNG, CXIMAGE_FORMAT_TIF, CXIMAGE_FORMAT_TGA}) {
    b->Arg(format);
  }
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Encode)->Apply(Formats);
BENCHMARK(BM_Decode)->Apply(Formats);
BENCHMARK(BM_DecodeAlpha)->Apply(AlphaFormats);

}  // namespace

BENCHMARK_MAIN();
