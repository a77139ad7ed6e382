// The monochrome CCD driver's per-frame work on a full 1360 x 1024 frame:
// the 16-bit pipeline alone, the device's whole conversion (pipeline, mirror,
// bottom-up flip) in 8 and 16 bits, the 48-to-24 reduction of the live path,
// software binning, and a memcpy of the 48-bit frame as the memory floor.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "drivers/common/usb_transport.h"
#include "drivers/mono_ccd/ccd_device.h"
#include "drivers/mono_ccd/image_pipeline16.h"
#include "drivers/mono_ccd/reduce48.h"
#include "sim/simulated_bus.h"

namespace {

// Each benchmark times one stage of the driver on buffers sized from these constants, so the times
// can be set side by side. Scene16 supplies the samples for the pipeline and the device
// conversion, while the reduction, binning and memcpy use constant bytes. OpenDevice holds the
// simulated bus and the opened device for the two benchmarks that need one; its set-up runs before
// the timed loop.
constexpr int kWidth = 1360;
constexpr int kHeight = 1024;
constexpr std::size_t kPixels = static_cast<std::size_t>(kWidth) * kHeight;

std::vector<std::uint16_t> Scene16() {
  std::vector<std::uint16_t> s(kPixels);
  for (std::size_t i = 0; i < kPixels; ++i) {
    // A multiplicative hash, keeping bits 16 to 31 of the product: samples 0, 1 and 2 are 0, 40503
    // and 15470. Neighbours differ widely, yet each run sees the same scene.
    s[i] = static_cast<std::uint16_t>((i * 2654435761u) >> 16);
  }
  return s;
}

// A device opened in `mode` on the simulated camera, for its conversion paths.
struct OpenDevice {
  explicit OpenDevice(int mode) {
    bus.Select(sim::CameraModel::kXomII);
    device = std::make_unique<drivers::CCcdDevice>();
    device->Open(nullptr, nullptr, mode);
    device->SetGamma(100);
    device->SetContrast(0);
    device->SetHorizontalMirror(true);
  }
  // Declaration order matters: members are destroyed in reverse, so the device goes while the
  // transport and the bus it was opened on still exist.
  sim::SimulatedBus bus;
  drivers::ScopedTransport scoped{bus};
  std::unique_ptr<drivers::CCcdDevice> device;
};

void BM_Pipeline16Frame(benchmark::State& state) {
  drivers::CImagePipeline16 p;
  p.SetPattern(drivers::CImagePipeline16::kMonochromePattern);
  p.SetSize(kWidth, kHeight);
  p.SetOutputSize(kWidth, kHeight);
  p.SetGamma(1.15625f);
  const auto samples = Scene16();
  std::vector<std::uint16_t> out(kPixels * 3);
  for (auto _ : state) {
    // Strides count samples, not bytes: one per pixel going in, three coming out. OutputStage then
    // works on the same buffer, which Demosaic fills again on the next pass.
    p.Demosaic(samples, out, kWidth, kWidth * 3);
    p.OutputStage(out, kWidth * 3, 3, true, false);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kPixels * 6));
}
BENCHMARK(BM_Pipeline16Frame)->Unit(benchmark::kMillisecond);

void BM_DeviceRawToRgb(benchmark::State& state) {
  const int bytes = static_cast<int>(state.range(0));
  OpenDevice open(0);
  const auto scene = Scene16();
  std::vector<std::uint8_t> samples(kPixels * bytes);
  if (bytes == 2) {
    std::memcpy(samples.data(), scene.data(), samples.size());
  } else {
    for (std::size_t i = 0; i < kPixels; ++i) {
      // The 8-bit case keeps the high byte of the same scene, so 40503 (0x9E37) becomes 158
      // (0x9E).
      samples[i] = static_cast<std::uint8_t>(scene[i] >> 8);
    }
  }
  std::vector<std::uint8_t> out(kPixels * 3 * bytes);
  int unit = 0;
  for (auto _ : state) {
    open.device->RawToRgb(samples, bytes, out, unit);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(out.size()));
}
BENCHMARK(BM_DeviceRawToRgb)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_Reduce48To24(benchmark::State& state) {
  std::vector<std::uint8_t> frame(kPixels * 6, 0x5A);
  for (auto _ : state) {
    drivers::Reduce48To24(frame, kWidth, kHeight);
    benchmark::DoNotOptimize(frame.data());
  }
  // The rate counts the 48-bit input, 1360 x 1024 x 6 = 8355840 bytes, as BM_Memcpy48 does.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(frame.size()));
}
BENCHMARK(BM_Reduce48To24)->Unit(benchmark::kMillisecond);

void BM_Bin16(benchmark::State& state) {
  // The argument is the mode the device is opened in, here 1 and 2.
  OpenDevice open(static_cast<int>(state.range(0)));
  const std::vector<std::uint8_t> source(kPixels * 2, 0x21);
  std::vector<std::uint8_t> samples(source.size());
  for (auto _ : state) {
    state.PauseTiming();
    // Bin changes the samples in place, so they are restored before each pass with the clock
    // stopped.
    samples = source;
    state.ResumeTiming();
    open.device->Bin(samples, 2);
    benchmark::DoNotOptimize(samples.data());
  }
}
BENCHMARK(BM_Bin16)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_Memcpy48(benchmark::State& state) {
  std::vector<std::uint8_t> from(kPixels * 6, 1), to(kPixels * 6);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(from.size()));
}
BENCHMARK(BM_Memcpy48)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
