/*
 * Fills the record's three colour gains from the camera or from the model's fixed values, and
 * works out gains from a part of the picture. The first two functions take the record and the
 * camera calls and keep both in step. The last two only compute: MapSelectionToImage turns a
 * selection into image pixels, top-down, which is the form of region AreaWhiteBalanceGains takes.
 * Neither of those touches the record or the camera, so the caller has to apply what they return.
 */
#include "camera_ui/core/white_balance.h"

#include <algorithm>
#include <vector>

#include "camera_ui/core/bayer.h"
#include "camera_ui/core/camera_calls.h"
#include "platform/clock.h"

namespace camera_ui {
namespace {

constexpr int kUnityGain = 64;
constexpr int kNoBayerLayout = 4;

int ClampGain(long long gain) {
  return static_cast<int>(std::clamp<long long>(gain, kMinColourGain, kMaxColourGain));
}

// One axis of the selection: [low, high) on a surface of `extent` pixels
// showing `count` image pixels from `origin`.
std::pair<int, int> MapAxis(int a, int b, int extent, int origin, int count) {
  // Sorting and clamping first keeps the result inside the shown pixels even when the drag ends
  // outside the surface. With a = 300, b = 100, extent 400, origin 50 and count 800, the result is
  // 50 + 200 = 250 to 50 + 600 = 650. The division rounds down, so a very narrow selection on an
  // enlarged picture can come out empty. The long long type keeps the product from overflowing.
  const long long low = std::clamp(std::min(a, b), 0, extent);
  const long long high = std::clamp(std::max(a, b), 0, extent);
  return {origin + static_cast<int>(low * count / extent),
          origin + static_cast<int>(high * count / extent)};
}

}  // namespace

int RunAutoWhiteBalance(CameraParam& param, CameraCalls& calls, std::uint64_t settle_ms) {
  const int result = calls.SetAWBState(1);
  // The wait has to stand between the request and the read, so that the gains read are those after
  // the balance has had its time.
  platform::CurrentClock().SleepMs(settle_ms);
  int red = 0;
  int green = 0;
  int blue = 0;
  // If the read does not answer 1, the record keeps its earlier gains.
  if (calls.GetGain(red, green, blue) == 1) {
    param.RedGain.nValue = red;
    param.GreenGain.nValue = green;
    param.BlueGain.nValue = blue;
  }
  return result;
}

bool ApplyBlackBalance(CameraParam& param, CameraCalls& calls) {
  if (param.bBlackBalance == 0)
    return false;
  param.ColorEnhance.nValue = 0;
  calls.SetColorEnhancement(0);
  param.RedGain.nValue = param.nBlackGainR;
  param.GreenGain.nValue = param.nBlackGainG;
  param.BlueGain.nValue = param.nBlackGainB;
  calls.SetGain(static_cast<std::uint16_t>(param.nBlackGainR),
                static_cast<std::uint16_t>(param.nBlackGainG),
                static_cast<std::uint16_t>(param.nBlackGainB));
  return true;
}

CropRect MapSelectionToImage(const SurfaceSelection& selection, int surface_width,
                             int surface_height, const CropRect& shown) {
  if (surface_width <= 0 || surface_height <= 0 || shown.IsEmpty())
    return {};
  const auto [left, right] =
      MapAxis(selection.left, selection.right, surface_width, shown.left, shown.Width());
  const auto [top, bottom] =
      MapAxis(selection.top, selection.bottom, surface_height, shown.top, shown.Height());
  return {left, top, right, bottom};
}

std::optional<WhiteBalanceGains> AreaWhiteBalanceGains(std::span<const std::uint8_t> raw_frame,
                                                       int width, int height, int layout,
                                                       const CropRect& region) {
  if (layout >= kNoBayerLayout || width <= 0 || height <= 0)
    return std::nullopt;
  // Clipping to the frame keeps the summing loops below inside the RGB buffer.
  const CropRect r{std::max(region.left, 0), std::max(region.top, 0), std::min(region.right, width),
                   std::min(region.bottom, height)};
  if (r.IsEmpty())
    return std::nullopt;
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // This must come before the subspan, which is undefined past the end of the data. A 640 x 480
  // frame needs 512 + 307200 = 307712 bytes.
  if (raw_frame.size() < kRawFrameHeaderBytes + pixels)
    return std::nullopt;
  std::vector<std::uint8_t> rgb(pixels * 3, 0);
  // The order matters: the scatter puts each sample into its own colour channel, and the demosaic
  // then fills the other channels from neighbouring pixels. The whole frame is converted, so
  // pixels at the region's edge still have their neighbours.
  RawToRgbScatter(width, height, raw_frame.subspan(kRawFrameHeaderBytes, pixels), rgb, layout);
  DemosaicBilinear(width, height, rgb, layout);

  unsigned long long sums[3] = {0, 0, 0};
  for (int y = r.top; y < r.bottom; ++y) {
    const std::uint8_t* row = rgb.data() + (static_cast<std::size_t>(y) * width + r.left) * 3;
    for (int x = 0; x < r.Width(); ++x) {
      sums[0] += row[3 * x];
      sums[1] += row[3 * x + 1];
      sums[2] += row[3 * x + 2];
    }
  }
  const unsigned long long count = static_cast<unsigned long long>(r.Width()) * r.Height();
  const long long blue = std::max<long long>(1, static_cast<long long>(sums[0] / count));
  const long long green = std::max<long long>(1, static_cast<long long>(sums[1] / count));
  const long long red = std::max<long long>(1, static_cast<long long>(sums[2] / count));
  // Green is the reference. Averages of R 80, G 100 and B 50 give red 6400 / 80 = 80 and blue 6400
  // / 50 = 128. With B 20 the quotient would be 320, which is limited to 200.
  return WhiteBalanceGains{ClampGain(green * kUnityGain / red), kUnityGain,
                           ClampGain(green * kUnityGain / blue)};
}

}  // namespace camera_ui
