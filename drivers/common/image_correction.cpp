/*
 * Corrects sample buffers in place, using tables, lists and settings passed in by the caller.
 * CalcFlatField turns an 8-bit frame into gains, which the two apply methods multiply in as
 * fixed-point numbers. DetectDeadPixels fills the list that CorrectDeadPixels later works through,
 * both on raw data with one byte per sample. LevelsStep measures brightness before it stretches
 * the same frame.
 */
#include "drivers/common/image_correction.h"

#include <algorithm>
#include <cstring>

#include "platform/report.h"

namespace drivers {
namespace {

constexpr int kFlatShift = 10;
// From this product on, the shifted result no longer fits 16 bits: 2^26 >> 10 is 65536.
constexpr std::uint64_t kFlat16Limit = std::uint64_t{1} << 26;

std::size_t Samples(int width, int height) {
  if (width <= 0 || height <= 0)
    return 0;
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
}

}  // namespace

CImageCorrection::CImageCorrection() = default;

CImageCorrection::~CImageCorrection() = default;

int CImageCorrection::CalcFlatField(std::span<std::uint16_t> table,
                                    std::span<const std::uint8_t> frame, int width,
                                    int height) const {
  const std::size_t n = Samples(width, height);
  if (n == 0 || table.size() < n || frame.size() < n)
    return 0;
  std::array<std::uint64_t, 3> sum{};
  for (std::size_t i = 0; i < n; ++i)
    sum[i % 3] += frame[i];
  const std::uint64_t pixels = n / 3;
  if (std::any_of(sum.begin(), sum.end(), [](std::uint64_t s) { return s == 0; }))
    return 0;
  for (std::size_t i = 0; i < n; ++i) {
    // With 100 pixels, a channel sum of 10000 and v = 50, the gain is (10240000 + 2500) / 5000 =
    // 2048, twice kGainOne.
    const std::uint64_t v = frame[i];
    // 1024 x mean / v, rounded: (1024 x sum + v x pixels / 2) / (v x pixels).
    const std::uint64_t gain =
        v == 0 ? kMaxGain : (kGainOne * sum[i % 3] + v * pixels / 2) / (v * pixels);
    table[i] = static_cast<std::uint16_t>(std::min<std::uint64_t>(gain, kMaxGain));
  }
  return 1;
}

int CImageCorrection::ApplyFlatField8(std::span<const std::uint16_t> table,
                                      std::span<std::uint8_t> frame, int width, int height) const {
  const std::size_t n = Samples(width, height);
  // The table must match exactly, not just be large enough, because each gain belongs to one
  // sample position.
  if (n == 0 || table.size() != n || frame.size() < n)
    return 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t v = (std::uint32_t{frame[i]} * table[i]) >> kFlatShift;
    frame[i] = static_cast<std::uint8_t>(std::min<std::uint32_t>(v, 255));
  }
  return 1;
}

int CImageCorrection::ApplyFlatField16(std::span<const std::uint16_t> table,
                                       std::span<std::uint16_t> frame, int width,
                                       int height) const {
  const std::size_t n = Samples(width, height);
  if (n == 0 || table.size() != n || frame.size() < n)
    return 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t product = std::uint64_t{frame[i]} * table[i];
    frame[i] = product < kFlat16Limit ? static_cast<std::uint16_t>(product >> kFlatShift) : 0xFFFF;
  }
  return 1;
}

void CImageCorrection::Reduce48To24(std::span<std::uint8_t> frame, int width, int height) const {
  const std::size_t n = Samples(width, height);
  if (frame.size() < n * 2)
    return;
  // Going forward in place works because the write at i never overtakes the read at 2 x i + 1.
  for (std::size_t i = 0; i < n; ++i)
    frame[i] = frame[2 * i + 1];
}

int CImageCorrection::LevelsStep(std::span<std::uint8_t> frame, int width, int height,
                                 int bytes_per_pixel, LevelsState& state) const {
  const std::size_t pixels = Samples(width, height) / 3;
  const int b = bytes_per_pixel == 6 ? 2 : 1;
  if (pixels == 0 || (bytes_per_pixel != 3 && bytes_per_pixel != 6) ||
      frame.size() < pixels * 3 * b) {
    return 0;
  }
  state.histogram.fill(0);
  // Little-endian samples have their high byte second; for 8-bit data the offset is 0.
  const int high_byte = b - 1;
  for (std::size_t p = 0; p < pixels; ++p) {
    const std::uint8_t* px = frame.data() + p * 3 * b;
    const int sum = px[high_byte] + px[b + high_byte] + px[2 * b + high_byte];
    ++state.histogram[static_cast<std::size_t>(sum / 3)];
  }

  int low = state.low;
  int high = state.high;
  if (state.automatic) {
    // A million pixels give a clip of 5000. Below 200 pixels it is 0, and the scans skip only
    // empty levels.
    const std::uint64_t clip = pixels * kAutoLevelsClipPerMille / 1000;
    std::uint64_t seen = 0;
    low = 0;
    while (low < 255 && (seen += state.histogram[static_cast<std::size_t>(low)]) <= clip)
      ++low;
    seen = 0;
    high = 255;
    // Stopping at low keeps the pair in order. The limits found stay local, so state.low and
    // state.high keep their settings.
    while (high > low && (seen += state.histogram[static_cast<std::size_t>(high)]) <= clip)
      --high;
  }
  // The histogram is already counted here, so it is updated even when the frame needs no stretch.
  if (low <= 0 && high >= 255)
    return 1;
  // A pair with high at low makes a threshold.
  const int span = std::max(high - low, 1);
  if (b == 1) {
    // One lookup per byte replaces the division. With low 50 and high 200, v = 125 becomes 75 x
    // 255 / 150 = 127.
    std::array<std::uint8_t, 256> table{};
    for (int v = 0; v < 256; ++v)
      table[static_cast<std::size_t>(v)] =
          static_cast<std::uint8_t>(std::clamp((v - low) * 255 / span, 0, 255));
    for (std::size_t i = 0; i < pixels * 3; ++i)
      frame[i] = table[frame[i]];
    return 1;
  }
  // A factor of 257 carries byte levels to the 16-bit range, 255 x 257 being 65535. The arithmetic
  // is 64-bit because a difference times 65535 can exceed 32 bits.
  const std::int64_t low16 = std::int64_t{low} * 257;
  const std::int64_t span16 = std::int64_t{span} * 257;
  for (std::size_t i = 0; i < pixels * 3; ++i) {
    std::uint16_t v = 0;
    // Copying the bytes avoids any alignment demand on the byte buffer.
    std::memcpy(&v, frame.data() + 2 * i, 2);
    const std::int64_t stretched = std::clamp<std::int64_t>((v - low16) * 65535 / span16, 0, 65535);
    v = static_cast<std::uint16_t>(stretched);
    std::memcpy(frame.data() + 2 * i, &v, 2);
  }
  return 1;
}

int CImageCorrection::DetectDeadPixels(int width, int height, std::span<const std::uint8_t> raw,
                                       DeadPixelList& list) const {
  list.entries.clear();
  // An unusable frame still counts as done and leaves an empty list, so a correction with it
  // changes nothing.
  if (width <= 4 || height <= 0 || raw.size() < static_cast<std::size_t>(width) * height)
    return 1;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = raw.data() + static_cast<std::size_t>(y) * width;
    // The two columns at either edge are not tested, as they lack a same-colour neighbour on one
    // side.
    for (int x = 2; x <= width - 3; ++x) {
      // Neighbours of 10 and 20 give a threshold of 40, so 41 is listed. Once a neighbour reaches
      // 128 the threshold is 255, which no byte exceeds.
      const int threshold = std::min(2 * std::max(row[x - 2], row[x + 2]), 255);
      if (row[x] <= threshold)
        continue;
      list.entries.push_back({x, y});
      // The entry that reaches the capacity is kept, and the scan ends there with the rows below
      // unexamined.
      if (list.Count() >= DeadPixelList::kCapacity) {
        platform::Report("Too much dead pixel!\n", platform::ReportKind::kDebugText);
        return 0;
      }
    }
  }
  return 1;
}

int CImageCorrection::CorrectDeadPixels(int width, int height, std::span<std::uint8_t> raw,
                                        const DeadPixelList& list) const {
  if (width <= 0 || height <= 0 || raw.size() < static_cast<std::size_t>(width) * height)
    return 1;
  for (const DeadPixelList::Entry& e : list.entries) {
    // Entries outside this frame, or without a sample two columns to the left, are skipped, so a
    // list from a larger frame cannot index past the data.
    if (e.column < 2 || e.column >= width || e.row < 0 || e.row >= height)
      continue;
    std::uint8_t* row = raw.data() + static_cast<std::size_t>(e.row) * width;
    row[e.column] = row[e.column - 2];
  }
  return 1;
}

}  // namespace drivers
