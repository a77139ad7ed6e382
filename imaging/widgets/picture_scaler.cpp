/*
 * Scales the visible part of a picture in two passes, first along x, then along y. The constructor
 * turns each axis into a list of taps, one per device pixel, so the pixel loops do no zoom
 * arithmetic. Row looks up its line's tap, has Spread stretch the source rows it needs into upper_
 * and lower_, and blends the two. The row numbers kept beside these buffers let the next output
 * row reuse them, which pays off when rows are asked for top to bottom. AVX2 code takes the runs
 * it can, and plain loops do the rest with the same arithmetic.
 */
#include "imaging/widgets/picture_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace imaging {
namespace {

// (a * (256 - w) + b * w) / 256 per channel, rounded down; two channels at a
// time, each with sixteen bits of room.
QRgb Mix(QRgb a, QRgb b, unsigned w) {
  // With w = 64, channels 200 and 100 give (200 * 192 + 100 * 64) / 256 = 175. The weights must
  // add up to 256: the largest sum, 255 * 256, then still fits in sixteen bits and no channel
  // carries into its neighbour.
  const unsigned v = 256 - w;
  const unsigned rb = (((a & 0xFF00FFu) * v + (b & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
  // Alpha and green are shifted down before the multiplication, or alpha would overflow. The
  // products then already sit in their final bytes and need only the mask.
  const unsigned ag = (((a >> 8) & 0xFF00FFu) * v + ((b >> 8) & 0xFF00FFu) * w) & 0xFF00FF00u;
  return rb | ag;
}

#if defined(__x86_64__)
bool HasAvx2() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
}

// Mix of eight pixels at once, each with its own weight (see Block for their
// order). Each product and their sum stay within 255 * 256, so sixteen bits
// hold them.
__attribute__((target("avx2"))) __m256i MixAvx2(__m256i x, __m256i y, __m256i wb_low,
                                                __m256i wb_high) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i full = _mm256_set1_epi16(256);
  // Unpacking and packing both work within each 128-bit half, so the pixels come back in their
  // first order. The shift has to be the logical one, as sums above 32767 use the top bit.
  const __m256i lo = _mm256_srli_epi16(
      _mm256_add_epi16(
          _mm256_mullo_epi16(_mm256_unpacklo_epi8(x, zero), _mm256_sub_epi16(full, wb_low)),
          _mm256_mullo_epi16(_mm256_unpacklo_epi8(y, zero), wb_low)),
      8);
  const __m256i hi = _mm256_srli_epi16(
      _mm256_add_epi16(
          _mm256_mullo_epi16(_mm256_unpackhi_epi8(x, zero), _mm256_sub_epi16(full, wb_high)),
          _mm256_mullo_epi16(_mm256_unpackhi_epi8(y, zero), wb_high)),
      8);
  return _mm256_packus_epi16(lo, hi);
}

// Returns how many pixels were written, a multiple of 8: for 21 pixels that is 16, and the loop in
// MixRows does the last 5.
__attribute__((target("avx2"))) int MixRowsAvx2(const QRgb* a, const QRgb* b, unsigned w, QRgb* out,
                                                int count) {
  const __m256i wb = _mm256_set1_epi16(static_cast<short>(w));
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), MixAvx2(x, y, wb, wb));
  }
  return i;
}
#endif

// out[i] = Mix(a[i], b[i], w) for a whole row.
void MixRows(const QRgb* a, const QRgb* b, unsigned w, QRgb* out, int count) {
  int i = 0;
#if defined(__x86_64__)
  if (HasAvx2())
    i = MixRowsAvx2(a, b, w, out, count);
#endif
  for (; i < count; ++i)
    out[i] = Mix(a[i], b[i], w);
}

}  // namespace

PictureScaler::PictureScaler(std::span<const QRgb* const> rows, int width, const QRectF& target,
                             const QRect& area, bool smooth)
    : rows_(rows) {
  const auto height = static_cast<int>(rows.size());
  // NearestMap and SmoothMap divide by these zooms, so the picture needs at least one row and one
  // column, and target a size above zero.
  const double zoom_x = target.width() / width;
  const double zoom_y = target.height() / height;
  auto map = smooth ? SmoothMap : NearestMap;
  columns_ = map(area.left(), area.width(), target.left(), zoom_x, width);
  lines_ = map(area.top(), area.height(), target.top(), zoom_y, height);
  blocks_ = BlocksOf(columns_, width);
  upper_.resize(columns_.size());
  lower_.resize(columns_.size());
  // Also holds under smoothing when the picture is shown at zoom 1 on whole pixels. An empty area
  // leaves it false, so Spread does not ask for the front of an empty list.
  one_to_one_ = !columns_.empty();
  for (std::size_t i = 0; i < columns_.size() && one_to_one_; ++i) {
    one_to_one_ =
        columns_[i].weight == 0 && (i == 0 || columns_[i].index == columns_[i - 1].index + 1);
  }
}

// At zoom 2 from origin 0, step is 32768 and at starts at 16383, so the indexes run 0, 0, 1, 1. At
// zoom 0.5 the first centre falls on the border at 1.0; the - 1 makes at 65535, which gives index
// 0 instead of 1.
std::vector<PictureScaler::Tap> PictureScaler::NearestMap(int first, int count, double origin,
                                                          double zoom, int size) {
  const auto step = static_cast<std::int64_t>(65536.0 / zoom);
  std::int64_t at = static_cast<std::int64_t>(std::ceil((first + 0.5 - origin) * step)) - 1;
  std::vector<Tap> map(static_cast<std::size_t>(std::max(count, 0)));
  for (Tap& t : map) {
    // step is cut to a whole number, so at can drift a little over a long run; the clamp keeps the
    // index inside the picture.
    t.index = t.next = std::clamp(static_cast<int>(at >> 16), 0, size - 1);
    t.weight = 0;
    at += step;
  }
  return map;
}

std::vector<PictureScaler::Tap> PictureScaler::SmoothMap(int first, int count, double origin,
                                                         double zoom, int size) {
  std::vector<Tap> map(static_cast<std::size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) {
    // 16.16 fixed point, of which the weight keeps the top eight bits.
    const auto at =
        static_cast<std::int64_t>(std::floor(((first + i + 0.5 - origin) / zoom - 0.5) * 65536.0));
    // The shift rounds down for negative positions too. At zoom 2 from origin 0 the first position
    // is -0.25: whole is -1 and both neighbours clamp to 0. The second is 0.25, so at is 16384 and
    // pixels 0 and 1 blend with weight 64.
    const auto whole = static_cast<int>(at >> 16);
    const int index = std::clamp(whole, 0, size - 1);
    const int next = std::clamp(whole + 1, 0, size - 1);
    const auto weight = static_cast<unsigned>((at & 0xFFFF) >> 8);
    // Blending a pixel with itself changes nothing, so weight 0 is stored and the cheaper copying
    // paths stay open.
    map[static_cast<std::size_t>(i)] = {index, next, next == index ? 0u : weight};
  }
  return map;
}

// The division drops a last partial group, which Spread leaves to SpreadScalar. Nearest taps at
// zoom 0.5 run 0, 2, 4 up to 14: those from lane 8 on lie beyond one load, so such a block is
// marked for scalar code.
std::vector<PictureScaler::Block> PictureScaler::BlocksOf(std::span<const Tap> map, int size) {
  std::vector<Block> blocks(map.size() / 8);
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    Block& block = blocks[b];
    const std::span<const Tap> taps = map.subspan(b * 8, 8);
    block.first = std::min_element(taps.begin(), taps.end(), [](const Tap& a, const Tap& c) {
                    return a.index < c.index;
                  })->index;
    block.vector = true;
    block.blend = false;
    for (std::size_t i = 0; i < 8; ++i) {
      const Tap& t = taps[i];
      const int lane = t.index - block.first;
      // A weighed next is always the pixel after; one weighing nothing may
      // be anything the second load holds.
      block.vector = block.vector && lane < 8 && (t.weight == 0 || t.next == t.index + 1);
      block.blend = block.blend || t.weight != 0;
      block.lanes[i] = std::clamp(lane, 0, 7);
      // Pixels 0, 1, 4, 5 widen into the low half, 2, 3, 6, 7 into the high.
      std::uint16_t* half = (i & 2) == 0 ? block.low : block.high;
      // Pixel 5 goes to low at 1 * 4 + 4 * 2 = 12, and pixel 6 to high at 0 + 8 = 8.
      const std::size_t at = (i & 1) * 4 + (i & 4) * 2;
      std::fill_n(half + at, 4, static_cast<std::uint16_t>(t.weight));
    }
    // The loads read eight pixels from first, and from first + 1 to blend.
    block.vector = block.vector && block.first + (block.blend ? 9 : 8) <= size;
  }
  return blocks;
}

// dst is the start of the whole row, not the place of column from. With weight 0 the next pixel is
// not read.
void PictureScaler::SpreadScalar(const QRgb* src, int from, int to, QRgb* dst) const {
  const Tap* map = columns_.data();
  for (int i = from; i < to; ++i) {
    const Tap& t = map[i];
    dst[i] = t.weight == 0 ? src[t.index] : Mix(src[t.index], src[t.next], t.weight);
  }
}

#if defined(__x86_64__)
// dst is the start of the row here too, and block * 8 finds the place in it. The aligned loads
// rely on the alignas(32) of the arrays in Block.
std::size_t PictureScaler::SpreadAvx2(const QRgb* src, std::span<const Block> blocks,
                                      std::size_t block, QRgb* dst) {
  for (; block < blocks.size() && blocks[block].vector; ++block) {
    const Block& b = blocks[block];
    const __m256i lanes = _mm256_load_si256(reinterpret_cast<const __m256i*>(b.lanes));
    const __m256i taps = _mm256_permutevar8x32_epi32(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + b.first)), lanes);
    __m256i* out = reinterpret_cast<__m256i*>(dst + block * 8);
    if (!b.blend) {
      _mm256_storeu_si256(out, taps);
      continue;
    }
    // Each lane of this load holds the pixel after the same lane of the first, so one permutation
    // serves both. Where the weight is 0 this pixel is multiplied by 0 and the tap comes through
    // unchanged.
    const __m256i nexts = _mm256_permutevar8x32_epi32(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + b.first + 1)), lanes);
    _mm256_storeu_si256(
        out, MixAvx2(taps, nexts, _mm256_load_si256(reinterpret_cast<const __m256i*>(b.low)),
                     _mm256_load_si256(reinterpret_cast<const __m256i*>(b.high))));
  }
  // The caller goes on in SSE code.
  _mm256_zeroupper();
  return block;
}
#endif

void PictureScaler::Spread(int row, QRgb* dst) const {
  const QRgb* src = rows_[static_cast<std::size_t>(row)];
  const auto count = static_cast<int>(columns_.size());
  if (one_to_one_) {
    std::memcpy(dst, src + columns_.front().index, static_cast<std::size_t>(count) * sizeof(QRgb));
    return;
  }
  // Runs of vector blocks, each block between them, and the last columns.
  for (int at = 0; at < count;) {
#if defined(__x86_64__)
    // at is a multiple of 8 here, as the division needs, because the scalar step below covers a
    // whole block or reaches the end. With 21 columns in vector blocks, at becomes 16 and the
    // scalar call does the last 5; if at has reached count, that call does nothing.
    if (HasAvx2())
      at = static_cast<int>(SpreadAvx2(src, blocks_, static_cast<std::size_t>(at / 8), dst)) * 8;
#endif
    const int end = std::min(at + 8, count);
    SpreadScalar(src, at, end, dst);
    at = end;
  }
}

// Going down the picture, the row that was blended in from below becomes the upper one, and
// swapping buffers and numbers together saves spreading it again. The numbers start at -1, which
// no clamped index equals.
void PictureScaler::Upper(int row) {
  if (row == upper_row_)
    return;
  if (row == lower_row_) {
    std::swap(upper_, lower_);
    std::swap(upper_row_, lower_row_);
    return;
  }
  Spread(row, upper_.data());
  upper_row_ = row;
}

// Need not look in upper_: Row calls Upper first, and a next with a weight differs from index.
void PictureScaler::Lower(int row) {
  if (row == lower_row_)
    return;
  Spread(row, lower_.data());
  lower_row_ = row;
}

// Looking one row ahead is enough, because the indexes do not fall from one line to the next.
bool PictureScaler::ShownAgain(int y) const {
  if (static_cast<std::size_t>(y) + 1 >= lines_.size())
    return false;
  const Tap& line = lines_[static_cast<std::size_t>(y)];
  const Tap& after = lines_[static_cast<std::size_t>(y) + 1];
  return after.index == line.index || after.next == line.index;
}

void PictureScaler::Row(int y, QRgb* out) {
  const Tap& line = lines_[static_cast<std::size_t>(y)];
  // A source row that only this output row shows goes straight out.
  if (line.weight == 0 && line.index != upper_row_ && line.index != lower_row_ && !ShownAgain(y)) {
    Spread(line.index, out);
    return;
  }
  // Upper has to come before Lower. At zoom 2 with smoothing from origin 0, output row 2 blends
  // source rows 0 and 1, and row 3 blends 1 and 2: Upper takes row 1 over from lower_, then Lower
  // spreads row 2. The other way round, row 1 would be overwritten and spread twice.
  Upper(line.index);
  if (line.weight == 0) {
    std::memcpy(out, upper_.data(), upper_.size() * sizeof(QRgb));
    return;
  }
  Lower(line.next);
  MixRows(upper_.data(), lower_.data(), line.weight, out, static_cast<int>(upper_.size()));
}

// A centre on the left or top edge counts as inside, one on the right or bottom edge does not, so
// touching targets share no pixel. From 10.5 to 20.5 left is 10 and right is 20; QRect's corners
// are inclusive, so the last pixel is 19.
QRect DevicePixelsOf(const QRectF& target, const QRect& clip) {
  const auto left = static_cast<int>(std::ceil(target.left() - 0.5));
  const auto top = static_cast<int>(std::ceil(target.top() - 0.5));
  const auto right = static_cast<int>(std::ceil(target.right() - 0.5));
  const auto bottom = static_cast<int>(std::ceil(target.bottom() - 0.5));
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).intersected(clip);
}

}  // namespace imaging
