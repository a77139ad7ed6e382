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
  const unsigned v = 256 - w;
  const unsigned rb = (((a & 0xFF00FFu) * v + (b & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
  const unsigned ag = (((a >> 8) & 0xFF00FFu) * v + ((b >> 8) & 0xFF00FFu) * w) & 0xFF00FF00u;
  return rb | ag;
}

#if defined(__x86_64__)
// Mix of eight pixels at once. Each product and their sum stay within
// 255 * 256, so sixteen bits hold them.
__attribute__((target("avx2"))) int MixRowsAvx2(const QRgb* a, const QRgb* b, unsigned w, QRgb* out,
                                                int count) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i wb = _mm256_set1_epi16(static_cast<short>(w));
  const __m256i wa = _mm256_set1_epi16(static_cast<short>(256 - w));
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
    const __m256i lo =
        _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(x, zero), wa),
                                           _mm256_mullo_epi16(_mm256_unpacklo_epi8(y, zero), wb)),
                          8);
    const __m256i hi =
        _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(x, zero), wa),
                                           _mm256_mullo_epi16(_mm256_unpackhi_epi8(y, zero), wb)),
                          8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(lo, hi));
  }
  return i;
}
#endif

// out[i] = Mix(a[i], b[i], w) for a whole row.
void MixRows(const QRgb* a, const QRgb* b, unsigned w, QRgb* out, int count) {
  int i = 0;
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2)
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
  const double zoom_x = target.width() / width;
  const double zoom_y = target.height() / height;
  auto map = smooth ? SmoothMap : NearestMap;
  columns_ = map(area.left(), area.width(), target.left(), zoom_x, width);
  lines_ = map(area.top(), area.height(), target.top(), zoom_y, height);
  upper_.resize(columns_.size());
  lower_.resize(columns_.size());
  one_to_one_ = !columns_.empty();
  for (std::size_t i = 0; i < columns_.size() && one_to_one_; ++i) {
    one_to_one_ =
        columns_[i].weight == 0 && (i == 0 || columns_[i].index == columns_[i - 1].index + 1);
  }
}

std::vector<PictureScaler::Tap> PictureScaler::NearestMap(int first, int count, double origin,
                                                          double zoom, int size) {
  const auto step = static_cast<std::int64_t>(65536.0 / zoom);
  std::int64_t at = static_cast<std::int64_t>(std::ceil((first + 0.5 - origin) * step)) - 1;
  std::vector<Tap> map(static_cast<std::size_t>(std::max(count, 0)));
  for (Tap& t : map) {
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
    const auto whole = static_cast<int>(at >> 16);
    const int index = std::clamp(whole, 0, size - 1);
    const int next = std::clamp(whole + 1, 0, size - 1);
    const auto weight = static_cast<unsigned>((at & 0xFFFF) >> 8);
    map[static_cast<std::size_t>(i)] = {index, next, next == index ? 0u : weight};
  }
  return map;
}

void PictureScaler::Spread(int row, QRgb* dst) const {
  const QRgb* src = rows_[static_cast<std::size_t>(row)];
  const auto count = static_cast<int>(columns_.size());
  if (one_to_one_) {
    std::memcpy(dst, src + columns_.front().index, static_cast<std::size_t>(count) * sizeof(QRgb));
    return;
  }
  const Tap* map = columns_.data();
  for (int i = 0; i < count; ++i) {
    const Tap& t = map[i];
    dst[i] = t.weight == 0 ? src[t.index] : Mix(src[t.index], src[t.next], t.weight);
  }
}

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

void PictureScaler::Lower(int row) {
  if (row == lower_row_)
    return;
  Spread(row, lower_.data());
  lower_row_ = row;
}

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
  Upper(line.index);
  if (line.weight == 0) {
    std::memcpy(out, upper_.data(), upper_.size() * sizeof(QRgb));
    return;
  }
  Lower(line.next);
  MixRows(upper_.data(), lower_.data(), line.weight, out, static_cast<int>(upper_.size()));
}

QRect DevicePixelsOf(const QRectF& target, const QRect& clip) {
  const auto left = static_cast<int>(std::ceil(target.left() - 0.5));
  const auto top = static_cast<int>(std::ceil(target.top() - 0.5));
  const auto right = static_cast<int>(std::ceil(target.right() - 0.5));
  const auto bottom = static_cast<int>(std::ceil(target.bottom() - 0.5));
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).intersected(clip);
}

}  // namespace imaging
