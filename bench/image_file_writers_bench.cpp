// How long a snapshot of a full camera frame takes to write, per file type.
// Files go to a scratch folder under the system's temporary folder; each
// write includes the flush to disk and the rename that make it safe.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "drivers/common/image_file_writer.h"

namespace {

struct Scratch {
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvex-bench-XXXXXX").string();
    folder = ::mkdtemp(pattern.data());
  }
  ~Scratch() { std::filesystem::remove_all(folder); }
  std::filesystem::path folder;
};

std::vector<std::uint8_t> Frame(int width, int height, int bytes_per_pixel) {
  std::vector<std::uint8_t> frame(static_cast<std::size_t>(width) * height * bytes_per_pixel);
  for (std::size_t i = 0; i < frame.size(); ++i) {
    frame[i] = static_cast<std::uint8_t>((i % 3) * 40 + (i / 4096) % 97);
  }
  return frame;
}

template <typename Write>
void Run(benchmark::State& state, int bytes_per_pixel, Write write) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  const auto frame = Frame(width, height, bytes_per_pixel);
  Scratch scratch;
  const std::string path = (scratch.folder / "shot").string();
  for (auto _ : state) {
    // A TIFF path that exists gets a further page; start each shot afresh.
    std::filesystem::remove(path);
    if (!write(path, frame, width, height))
      state.SkipWithError("write failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(frame.size()));
}

void BM_WriteBmpFile(benchmark::State& state) {
  Run(state, 3, drivers::WriteBmpFile);
}
void BM_WriteJpegFile(benchmark::State& state) {
  Run(state, 3, drivers::WriteJpegFile);
}
void BM_WriteTiff24File(benchmark::State& state) {
  Run(state, 3, drivers::WriteTiff24File);
}
void BM_WriteTiff48File(benchmark::State& state) {
  Run(state, 6, drivers::WriteTiff48File);
}

// The largest frames of the two camera models.
#define FRAME_SIZES Args({2592, 1944})->Args({1360, 1024})->Unit(benchmark::kMillisecond)
BENCHMARK(BM_WriteBmpFile)->FRAME_SIZES;
BENCHMARK(BM_WriteJpegFile)->FRAME_SIZES;
BENCHMARK(BM_WriteTiff24File)->FRAME_SIZES;
BENCHMARK(BM_WriteTiff48File)->Args({1360, 1024})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
