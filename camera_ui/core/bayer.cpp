/*
 * Turns a raw Bayer frame into RGB24 in two passes over one buffer, and measures how bright a raw
 * frame is. RawToRgbScatter puts each sample into the byte of its channel; DemosaicBilinear then
 * computes the two missing bytes of each inner pixel, so it must run second and with the same
 * layout. Both passes take the colour of a site from BayerChannelAt. Nothing is kept between
 * calls.
 */
#include "camera_ui/core/bayer.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace camera_ui {
namespace {

// Byte of the RGB24 pixel that holds a channel.
constexpr int ByteOf(int channel) {
  // Channels count from 1, so kNoChannel would give -1; callers rule it out first.
  return channel - 1;
}

// The sum is formed in int, so 255 + 255 does not wrap; halves round down, 2 and 3 giving 2.
std::uint8_t Mean2(std::uint8_t a, std::uint8_t b) {
  return static_cast<std::uint8_t>((a + b) / 2);
}

// Reaches one pixel in every direction without a check, so centre must lie off the border.
struct Neighbours {
  std::uint8_t* centre;
  std::ptrdiff_t row;  // bytes to the row below in the buffer
  std::uint8_t Left(int byte) const { return centre[byte - 3]; }
  std::uint8_t Right(int byte) const { return centre[byte + 3]; }
  std::uint8_t Up(int byte) const { return centre[byte - row]; }
  std::uint8_t Down(int byte) const { return centre[byte + row]; }
  int Diagonals(int byte) const {
    return centre[byte - row - 3] + centre[byte - row + 3] + centre[byte + row - 3] +
           centre[byte + row + 3];
  }
};

// Green is averaged along the direction that changes less, which blurs edges less; a tie goes to
// the vertical pair. With left 100, right 104, up 20 and down 200 the differences are 4 and 180,
// and green becomes 102.
void FillRedOrBlueSite(const Neighbours& n, int channel) {
  const int g = ByteOf(kGreen);
  const int horizontal = std::abs(n.Left(g) - n.Right(g));
  const int vertical = std::abs(n.Up(g) - n.Down(g));
  n.centre[g] = horizontal < vertical ? Mean2(n.Left(g), n.Right(g)) : Mean2(n.Up(g), n.Down(g));
  const int other = channel == kRed ? ByteOf(kBlue) : ByteOf(kRed);
  const int sum = n.Diagonals(other);
  n.centre[other] = static_cast<std::uint8_t>(channel == kRed ? sum >> 2 : sum / 4);
}

// One missing colour lies above and below a green site, the other left and right. In layout 0 the
// site (1, 2) has red above, so red comes from the vertical pair and blue from the horizontal one.
void FillGreenSite(const Neighbours& n, int channel_above) {
  for (const int channel : {kBlue, kRed}) {
    const int b = ByteOf(channel);
    n.centre[b] =
        channel_above == channel ? Mean2(n.Up(b), n.Down(b)) : Mean2(n.Left(b), n.Right(b));
  }
}

void BlackenBorder(int width, int height, std::span<std::uint8_t> rgb24) {
  const std::size_t row = static_cast<std::size_t>(width) * 3;
  std::fill_n(rgb24.begin(), row, 0);
  std::fill_n(rgb24.begin() + static_cast<std::ptrdiff_t>((height - 1) * row), row, 0);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* line = rgb24.data() + y * row;
    std::fill_n(line, 3, 0);
    std::fill_n(line + row - 3, 3, 0);
  }
}

}  // namespace

int BayerChannelAt(int row, int column, int layout) {
  // Each layout as its two rows: even row (even column, odd column), odd row.
  static constexpr int kLayouts[4][2][2] = {
      {{kRed, kGreen}, {kGreen, kBlue}},
      {{kGreen, kBlue}, {kRed, kGreen}},
      {{kGreen, kRed}, {kBlue, kGreen}},
      {{kBlue, kGreen}, {kGreen, kRed}},
  };
  if (layout < 0 || layout > 3)
    return kNoChannel;
  return kLayouts[layout][row & 1][column & 1];
}

void RawToRgbScatter(int width, int height, std::span<const std::uint8_t> raw,
                     std::span<std::uint8_t> rgb24, int layout) {
  const std::size_t pixels = static_cast<std::size_t>(width) * height;
  if (raw.size() < pixels || rgb24.size() < pixels * 3)
    return;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int channel = BayerChannelAt(y, x, layout);
      if (channel == kNoChannel)
        continue;
      const std::size_t at = static_cast<std::size_t>(y) * width + x;
      rgb24[at * 3 + ByteOf(channel)] = raw[at];
    }
  }
}

void DemosaicBilinear(int width, int height, std::span<std::uint8_t> rgb24, int layout) {
  const std::size_t row = static_cast<std::size_t>(width) * 3;
  // BlackenBorder relies on both sizes being at least 1. With a width or height of 1 or 2 no pixel
  // is inner and the whole image turns black.
  if (width < 1 || height < 1 || rgb24.size() < row * height)
    return;
  // Only the sample channels of the neighbours are read, and only the missing
  // channels are written, so the work can be done in place.
  for (int y = 1; y < height - 1; ++y) {
    for (int x = 1; x < width - 1; ++x) {
      const Neighbours n{rgb24.data() + y * row + static_cast<std::size_t>(x) * 3,
                         static_cast<std::ptrdiff_t>(row)};
      const int channel = BayerChannelAt(y, x, layout);
      if (channel == kRed || channel == kBlue)
        FillRedOrBlueSite(n, channel);
      else if (channel == kGreen)
        FillGreenSite(n, BayerChannelAt(y - 1, x, layout));
    }
  }
  // Comes last because the inner pixels next to the edge read the border's samples.
  BlackenBorder(width, height, rgb24);
}

int MeasureBrightness(std::span<const std::uint8_t> raw, int width, int height, int type,
                      int preview_resolution) {
  constexpr int kBinnedType = 14;
  std::size_t samples = static_cast<std::size_t>(std::max(width, 0)) * std::max(height, 0);
  if (type == kBinnedType && (preview_resolution == 2 || preview_resolution == 3))
    samples = std::size_t{2048} * 1536;
  samples = std::min(samples, raw.size());
  if (samples == 0)
    return 1;
  // Summed in 64 bits, as 32 could overflow beyond about 16.8 million samples of 255.
  const std::uint64_t sum = std::accumulate(
      raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(samples), std::uint64_t{0});
  return std::max(1, static_cast<int>(sum / samples));
}

}  // namespace camera_ui
