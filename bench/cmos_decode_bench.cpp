// The colour CMOS driver's per-frame work on a full 2592 x 1944 frame: the
// device's conversion (RGGB demosaic, output stage, bottom-up rows), and the
// corrections the controller runs around it: hot-pixel detection (once per
// mode start) and correction, the levels step (histogram only, and with a
// stretch), the flat field and one automatic-exposure step. A memcpy of the
// output frame is the memory floor.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "drivers/color_cmos/cmos_auto_exposure.h"
#include "drivers/color_cmos/cmos_device.h"
#include "drivers/common/image_correction.h"
#include "drivers/common/usb_transport.h"
#include "sim/simulated_bus.h"

namespace {

// Times each step of the camera's frame path on its own, with no frame passed from one benchmark
// to the next. Buffers, devices and lists are built before the timed loop, so only the call under
// test and a guard that keeps its result alive are measured. Two benchmarks need an opened device
// and get it from a shared fixture; the others call the correction code directly or just copy
// memory.
constexpr int kWidth = 2592;
constexpr int kHeight = 1944;
constexpr std::size_t kPixels = static_cast<std::size_t>(kWidth) * kHeight;

std::vector<std::uint8_t> Bayer() {
  std::vector<std::uint8_t> s(kPixels);
  // Repeatable pattern without a random generator; the cast keeps the low eight bits. i = 0 gives
  // 40, and i = 1 gives 40 + 19 = 59.
  for (std::size_t i = 0; i < kPixels; ++i)
    s[i] = static_cast<std::uint8_t>(40 + ((i * 2654435761u) >> 27));
  return s;
}

// A device opened at full size on the simulated camera.
struct OpenDevice {
  OpenDevice() {
    bus.Select(sim::CameraModel::kXav);
    device = std::make_unique<drivers::CCmosDevice>();
    device->Open(nullptr, nullptr, 0);
    device->SetGamma(100);
    device->SetGains(80, 64, 100);
    device->SetHorizontalMirror(true);
  }
  // Order matters: the transport is in place before the constructor body opens the device, and the
  // device is destroyed first, while bus and transport still exist.
  sim::SimulatedBus bus;
  drivers::ScopedTransport scoped{bus};
  std::unique_ptr<drivers::CCmosDevice> device;
};

void BM_CmosRawToRgb(benchmark::State& state) {
  OpenDevice d;
  const auto samples = Bayer();
  std::vector<std::uint8_t> out(kPixels * 3);
  int unit = 0;
  for (auto _ : state) {
    d.device->RawToRgb(samples, 1, out, unit);
    benchmark::DoNotOptimize(out.data());
  }
  // Counts output bytes, three per pixel, as the memcpy floor does, so the two rates compare
  // directly.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kPixels * 3));
}
BENCHMARK(BM_CmosRawToRgb)->Unit(benchmark::kMillisecond);

void BM_DetectDeadPixels(benchmark::State& state) {
  const drivers::CImageCorrection correction;
  const auto samples = Bayer();
  drivers::DeadPixelList list;
  for (auto _ : state) {
    correction.DetectDeadPixels(kWidth, kHeight, samples, list);
    benchmark::DoNotOptimize(list.entries.data());
  }
  // Counts raw bytes, one per pixel.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kPixels));
}
BENCHMARK(BM_DetectDeadPixels)->Unit(benchmark::kMillisecond);

void BM_CorrectDeadPixels(benchmark::State& state) {
  const drivers::CImageCorrection correction;
  auto samples = Bayer();
  drivers::DeadPixelList list;
  // Columns stay within 2..2589, two clear of either side, while rows may touch the top and
  // bottom. For i = 70, 2590 % 2588 + 2 gives column 4, row 910.
  for (int i = 0; i < static_cast<int>(drivers::DeadPixelList::kCapacity); ++i)
    list.entries.push_back({2 + (i * 37) % (kWidth - 4), (i * 13) % kHeight});
  for (auto _ : state) {
    correction.CorrectDeadPixels(kWidth, kHeight, samples, list);
    benchmark::DoNotOptimize(samples.data());
  }
}
BENCHMARK(BM_CorrectDeadPixels)->Unit(benchmark::kMicrosecond);

void BM_LevelsStep(benchmark::State& state) {
  const drivers::CImageCorrection correction;
  std::vector<std::uint8_t> frame(kPixels * 3);
  // 7 is odd, so the bytes run through all 256 values before repeating.
  for (std::size_t i = 0; i < frame.size(); ++i)
    frame[i] = static_cast<std::uint8_t>(i * 7);
  drivers::LevelsState levels;
  const bool stretch = state.range(0) != 0;
  levels.low = stretch ? 20 : 0;
  levels.high = stretch ? 230 : 255;
  for (auto _ : state) {
    // Frame and levels carry over from pass to pass.
    correction.LevelsStep(frame, kWidth, kHeight, 3, levels);
    benchmark::DoNotOptimize(frame.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(frame.size()));
}
BENCHMARK(BM_LevelsStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ApplyFlatField8(benchmark::State& state) {
  const drivers::CImageCorrection correction;
  std::vector<std::uint8_t> frame(kPixels * 3, 100);
  // One 16-bit entry per colour byte, so the table takes twice the frame's memory; the reported
  // rate counts the frame alone.
  std::vector<std::uint16_t> table(kPixels * 3, 1024);
  for (auto _ : state) {
    correction.ApplyFlatField8(table, frame, kWidth, kHeight);
    benchmark::DoNotOptimize(frame.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(frame.size()));
}
BENCHMARK(BM_ApplyFlatField8)->Unit(benchmark::kMillisecond);

void BM_CmosAutoExposureStep(benchmark::State& state) {
  OpenDevice d;
  drivers::CCmosAutoExposure ae;
  const auto samples = Bayer();
  for (auto _ : state) {
    // The controller and device persist across iterations, while the samples stay the same.
    ae.Step(*d.device, 100, samples);
    benchmark::DoNotOptimize(ae.Mean());
  }
}
BENCHMARK(BM_CmosAutoExposureStep)->Unit(benchmark::kMillisecond);

void BM_MemcpyOutputFrame(benchmark::State& state) {
  // Both buffers are filled here, so first-touch page faults stay out of the timing.
  std::vector<std::uint8_t> a(kPixels * 3, 1), b(kPixels * 3);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::DoNotOptimize(b.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(a.size()));
}
BENCHMARK(BM_MemcpyOutputFrame)->Unit(benchmark::kMillisecond);

}  // namespace
// Stays outside the unnamed namespace because it defines the program's main.
BENCHMARK_MAIN();
