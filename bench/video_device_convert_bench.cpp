// How long the video-device core takes to turn one 1920 x 1080 webcam frame
// into the bottom-up blue-green-red frame the camera libraries hand on, next
// to the libraries a program would otherwise use for it, on the same frame:
//   YUYV:  ours against libswscale (BT.601 studio range; the output flipped
//          by a negative stride), whose result must stay within 2 levels;
//   MJPEG: ours against TurboJPEG's tjDecompress2 (TJPF_BGR, bottom-up);
//   a memcpy of the output frame as the floor. Single-threaded.
//
//   ninja -C build video_device_convert_bench
//   python3 bench/video_device_ratios.py build/bench/video_device_convert_bench
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <linux/videodev2.h>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include "sim/v4l2_camera.h"
#include "video_device/mjpeg_decoder.h"
#include "video_device/pixel_conversion.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr std::size_t kOutStride = std::size_t{kWidth} * 3;
constexpr std::size_t kOutBytes = kOutStride * kHeight;
constexpr std::size_t kYuyvStride = std::size_t{kWidth} * 2;

// The simulated webcam's test picture, as it sends it.
const std::vector<std::uint8_t>& YuyvFrame() {
  static const auto frame =
      sim::EncodeFrame(V4L2_PIX_FMT_YUYV, 1234, {kWidth, kHeight}, kYuyvStride, false);
  return frame;
}
const std::vector<std::uint8_t>& MjpegFrame() {
  static const auto frame = sim::EncodeFrame(V4L2_PIX_FMT_MJPEG, 1234, {kWidth, kHeight}, 0, false);
  return frame;
}

// Nearest chroma, as ours, through swscale's full-chroma output path: its
// default path rounds coarsely (3 levels from the formula on this frame),
// this one stays within a level of it, so the two results compare.
SwsContext* YuyvScaler() {
  static SwsContext* context =
      sws_getContext(kWidth, kHeight, AV_PIX_FMT_YUYV422, kWidth, kHeight, AV_PIX_FMT_BGR24,
                     SWS_POINT | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
  return context;
}

void SwscaleYuyv(std::uint8_t* out) {
  const std::uint8_t* source[1] = {YuyvFrame().data()};
  const int source_stride[1] = {static_cast<int>(kYuyvStride)};
  // A negative stride from the last row writes the picture bottom-up.
  std::uint8_t* target[1] = {out + (kHeight - 1) * kOutStride};
  const int target_stride[1] = {-static_cast<int>(kOutStride)};
  sws_scale(YuyvScaler(), source, source_stride, 0, kHeight, target, target_stride);
}

int MaxDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  int worst = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    worst = std::max(worst, std::abs(int{a[i]} - int{b[i]}));
  return worst;
}

void BM_YuyvToBgr_Ours(benchmark::State& state) {
  std::vector<std::uint8_t> out(kOutBytes);
  for (auto _ : state) {
    video_device::ConvertYuyvToBgr(YuyvFrame().data(), kYuyvStride, kWidth, kHeight, out.data(),
                                   kOutStride);
    benchmark::DoNotOptimize(out.data());
  }
  std::vector<std::uint8_t> peer(kOutBytes);
  SwscaleYuyv(peer.data());
  state.counters["max_level_difference"] = MaxDifference(out, peer);
  state.counters["vector_unit"] = video_device::YuyvUsesVectorUnit() ? 1 : 0;
}
BENCHMARK(BM_YuyvToBgr_Ours)->Unit(benchmark::kMillisecond);

void BM_YuyvToBgr_Swscale(benchmark::State& state) {
  std::vector<std::uint8_t> out(kOutBytes);
  for (auto _ : state) {
    SwscaleYuyv(out.data());
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_YuyvToBgr_Swscale)->Unit(benchmark::kMillisecond);

void BM_MjpegToBgr_Ours(benchmark::State& state) {
  std::vector<std::uint8_t> out(kOutBytes);
  video_device::MjpegDecoder decoder;
  const auto& jpeg = MjpegFrame();
  for (auto _ : state) {
    if (!decoder.Decode(jpeg, kWidth, kHeight, out.data(), kOutStride))
      state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(out.data());
  }
  std::vector<std::uint8_t> peer(kOutBytes);
  tjhandle handle = tjInitDecompress();
  tjDecompress2(handle, jpeg.data(), jpeg.size(), peer.data(), kWidth, 0, kHeight, TJPF_BGR,
                TJFLAG_BOTTOMUP);
  tjDestroy(handle);
  state.counters["max_level_difference"] = MaxDifference(out, peer);
}
BENCHMARK(BM_MjpegToBgr_Ours)->Unit(benchmark::kMillisecond);

void BM_MjpegToBgr_TjDecompress2(benchmark::State& state) {
  std::vector<std::uint8_t> out(kOutBytes);
  tjhandle handle = tjInitDecompress();
  const auto& jpeg = MjpegFrame();
  for (auto _ : state) {
    if (tjDecompress2(handle, jpeg.data(), jpeg.size(), out.data(), kWidth, 0, kHeight, TJPF_BGR,
                      TJFLAG_BOTTOMUP) != 0)
      state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(out.data());
  }
  tjDestroy(handle);
}
BENCHMARK(BM_MjpegToBgr_TjDecompress2)->Unit(benchmark::kMillisecond);

void BM_Memcpy(benchmark::State& state) {
  std::vector<std::uint8_t> from(kOutBytes, 1);
  std::vector<std::uint8_t> to(kOutBytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kOutBytes);
    benchmark::DoNotOptimize(to.data());
  }
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
