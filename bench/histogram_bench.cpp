// CxImage::Histogram (red, green, blue and grey) of the 2592 x 1944 camera
// photograph beside one memcpy of its pixels, and beside the pixel-by-pixel
// count it replaced. Prints the ratios to the memcpy at the end.
#include <array>
#include <cstring>
#include <vector>

#include "bench_photo.h"
#include "bench_ratio.h"

namespace {

void BM_Memcpy(benchmark::State& state) {
  const CxImage& photo = bench::Photo();
  const size_t bytes = static_cast<size_t>(photo.GetEffWidth()) * photo.GetHeight();
  std::vector<BYTE> copy(bytes);
  for (auto _ : state) {
    std::memcpy(copy.data(), photo.GetBits(0), bytes);
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Histogram(benchmark::State& state) {
  const CxImage& photo = bench::Photo();
  std::array<long, 256> r, g, b, grey;
  for (auto _ : state) {
    benchmark::DoNotOptimize(photo.Histogram(r.data(), g.data(), b.data(), grey.data()));
  }
}
BENCHMARK(BM_Histogram)->Unit(benchmark::kMillisecond)->UseRealTime();

// The count as the kit first had it: one pixel read at a time.
void BM_HistogramPerPixel(benchmark::State& state) {
  const CxImage& photo = bench::Photo();
  std::array<long, 256> r, g, b, grey;
  for (auto _ : state) {
    r.fill(0), g.fill(0), b.fill(0), grey.fill(0);
    for (long y = 0; y < static_cast<long>(photo.GetHeight()); ++y) {
      for (long x = 0; x < static_cast<long>(photo.GetWidth()); ++x) {
        if (!photo.SelectionIsInside(x, y))
          continue;
        const RGBQUAD c = photo.BlindGetPixelColor(x, y, false);
        ++r[c.rgbRed];
        ++g[c.rgbGreen];
        ++b[c.rgbBlue];
        ++grey[(c.rgbRed * 299 + c.rgbGreen * 587 + c.rgbBlue * 114) / 1000];
      }
    }
    benchmark::DoNotOptimize(grey.data());
  }
}
BENCHMARK(BM_HistogramPerPixel)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithRatios(
      argc, argv, "histogram 2592 x 1944",
      {{"BM_Histogram", "BM_Memcpy"}, {"BM_HistogramPerPixel", "BM_Memcpy"}});
}
