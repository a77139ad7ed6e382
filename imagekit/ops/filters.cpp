// CxImage: neighbourhood filters: convolution, median, erosion, dilation and
// the morphological edge. All read from a padded copy of the picture (edge
// pixels repeated) and write whole rows, so the work per pixel is a handful of
// vectorisable array passes.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include "imagekit/ops/ops_common.h"

namespace {

using cximage_ops::PaddedCopy;
using cximage_ops::StoreRow;
using cximage_ops::WorkArea;

// The largest window a filter takes (a 63 x 63 median already sorts 3969
// values per pixel).
constexpr long kMaxKernel = 63;

// Kit-row offset of kernel row j (counted from the top) for a window of size
// k: the window reaches k/2 rows above the pixel and k - 1 - k/2 below.
inline long RowOffset(long k, long j) {
  return k / 2 - j;
}

template <typename Acc>
bool Convolve(CxImage& image, const long* kernel, long k, long divisor, long offset, int nc) {
  const long w = static_cast<long>(image.GetWidth());
  const long pad = k / 2;
  const PaddedCopy src(image, nc, pad);
  const WorkArea area = cximage_ops::GetWorkArea(image);
  const long b0 = area.left * nc;
  const long b1 = area.right * nc;
  std::vector<Acc> acc(static_cast<size_t>(w) * nc);
  std::vector<BYTE> out(static_cast<size_t>(w) * nc);
  if (divisor == 0) {
    divisor = 1;
  }
  // Sums fit Acc; the quotient plus the offset is formed in Wide (int for
  // 16-bit sums, whose offset the caller has limited; long long otherwise).
  using Wide = std::conditional_t<sizeof(Acc) == 2, int, long long>;
  const Wide off = static_cast<Wide>(offset);
  for (long y = area.bottom; y < area.top; ++y) {
    if (!cximage_ops::RowStep(image, y - area.bottom, area.top - area.bottom)) {
      return false;
    }
    std::fill(acc.begin(), acc.end(), Acc{0});
    for (long j = 0; j < k; ++j) {
      const BYTE* row = src.Row(y + RowOffset(k, j));
      for (long i = 0; i < k; ++i) {
        const Acc kv = static_cast<Acc>(kernel[j * k + i]);
        if (kv == 0) {
          continue;
        }
        // Column x reads padded column x + i - k/2 + pad = x + i.
        const BYTE* s = row + i * nc;
        Acc* a = acc.data();
        for (long b = b0; b < b1; ++b) {
          a[b] = static_cast<Acc>(a[b] + kv * static_cast<Acc>(s[b]));
        }
      }
    }
    auto store = [&](long b, Wide v) {
      out[static_cast<size_t>(b)] = static_cast<BYTE>(v < 0 ? 0 : (v > 255 ? 255 : v));
    };
    if (divisor == 1) {
      for (long b = b0; b < b1; ++b) {
        store(b, static_cast<Wide>(acc[static_cast<size_t>(b)]) + off);
      }
    } else if constexpr (sizeof(Acc) == 2) {
      // A float quotient of 16-bit sums truncates exactly like the integer
      // division (its rounding error is below the distance to the next
      // integer), and it vectorises, where an integer division per byte would
      // dominate the time.
      const float fdiv = static_cast<float>(divisor);
      for (long b = b0; b < b1; ++b) {
        store(b, static_cast<Wide>(static_cast<float>(acc[static_cast<size_t>(b)]) / fdiv) + off);
      }
    } else if constexpr (sizeof(Acc) == 4) {
      // The same holds for a double quotient of 32-bit sums.
      const double ddiv = static_cast<double>(divisor);
      for (long b = b0; b < b1; ++b) {
        store(b, static_cast<Wide>(static_cast<double>(acc[static_cast<size_t>(b)]) / ddiv) + off);
      }
    } else {
      for (long b = b0; b < b1; ++b) {
        store(b, static_cast<Wide>(acc[static_cast<size_t>(b)]) / divisor + off);
      }
    }
    StoreRow(image, y, area.left, area.right, nc, out.data());
  }
  return true;
}

enum class Rank { kMin, kMax, kRange };

// Erode, dilate and edge: the window's minimum and maximum are separable, so
// first down the rows, then along them.
bool RankFilter(CxImage& image, long k, Rank rank) {
  const int nc = cximage_ops::PrepareByteChannels(image);
  if (nc == 0) {
    return false;
  }
  const long w = static_cast<long>(image.GetWidth());
  const long pad = k / 2;
  const PaddedCopy src(image, nc, pad);
  const WorkArea area = cximage_ops::GetWorkArea(image);
  const size_t padded = static_cast<size_t>(w + 2 * pad) * nc;
  std::vector<BYTE> vmin(padded);
  std::vector<BYTE> vmax(padded);
  std::vector<BYTE> out(static_cast<size_t>(w) * nc);
  const long b0 = area.left * nc;
  const long b1 = area.right * nc;
  for (long y = area.bottom; y < area.top; ++y) {
    if (!cximage_ops::RowStep(image, y - area.bottom, area.top - area.bottom)) {
      return false;
    }
    const BYTE* first = src.Row(y + RowOffset(k, 0));
    std::copy(first, first + padded, vmin.begin());
    std::copy(first, first + padded, vmax.begin());
    for (long j = 1; j < k; ++j) {
      const BYTE* row = src.Row(y + RowOffset(k, j));
      for (size_t b = 0; b < padded; ++b) {
        vmin[b] = std::min(vmin[b], row[b]);
        vmax[b] = std::max(vmax[b], row[b]);
      }
    }
    for (long b = b0; b < b1; ++b) {
      BYTE lo = vmin[static_cast<size_t>(b)];
      BYTE hi = vmax[static_cast<size_t>(b)];
      for (long i = 1; i < k; ++i) {
        lo = std::min(lo, vmin[static_cast<size_t>(b + i * nc)]);
        hi = std::max(hi, vmax[static_cast<size_t>(b + i * nc)]);
      }
      out[static_cast<size_t>(b)] =
          rank == Rank::kMin ? lo : (rank == Rank::kMax ? hi : static_cast<BYTE>(hi - lo));
    }
    StoreRow(image, y, area.left, area.right, nc, out.data());
  }
  return true;
}

inline void Sort2(BYTE& a, BYTE& b) {
  const BYTE lo = std::min(a, b);
  b = std::max(a, b);
  a = lo;
}

}  // namespace

bool CxImage::Filter(const long* kernel, long ksize, long divisor, long offset) {
  if (!IsValid() || kernel == nullptr || ksize < 1 || ksize > kMaxKernel) {
    return false;
  }
  const int nc = cximage_ops::PrepareByteChannels(*this);
  if (nc == 0) {
    return false;
  }
  // The narrowest sums that cannot overflow: 16 bits (eight lanes per vector)
  // for the usual small kernels, 32 bits, or 64.
  long double bound = 0;
  for (long i = 0; i < ksize * ksize; ++i) {
    bound += std::abs(static_cast<long double>(kernel[i])) * 255;
  }
  if (bound <= std::numeric_limits<std::int16_t>::max()) {
    // Beyond +-100000 the offset saturates every result alike.
    const long limited = std::clamp(offset, -100000L, 100000L);
    return Convolve<std::int16_t>(*this, kernel, ksize, divisor, limited, nc);
  }
  if (bound <= std::numeric_limits<std::int32_t>::max()) {
    return Convolve<std::int32_t>(*this, kernel, ksize, divisor, offset, nc);
  }
  return Convolve<long long>(*this, kernel, ksize, divisor, offset, nc);
}

bool CxImage::Erode(long ksize) {
  if (!IsValid() || ksize < 1 || ksize > kMaxKernel) {
    return false;
  }
  return RankFilter(*this, ksize, Rank::kMin);
}

bool CxImage::Dilate(long ksize) {
  if (!IsValid() || ksize < 1 || ksize > kMaxKernel) {
    return false;
  }
  return RankFilter(*this, ksize, Rank::kMax);
}

bool CxImage::Edge(long ksize) {
  if (!IsValid() || ksize < 1 || ksize > kMaxKernel) {
    return false;
  }
  return RankFilter(*this, ksize, Rank::kRange);
}

bool CxImage::Median(long ksize) {
  if (!IsValid() || ksize < 1 || ksize > kMaxKernel) {
    return false;
  }
  const int nc = cximage_ops::PrepareByteChannels(*this);
  if (nc == 0) {
    return false;
  }
  const long w = static_cast<long>(GetWidth());
  const long k = ksize;
  const long pad = k / 2;
  const PaddedCopy src(*this, nc, pad);
  const WorkArea area = cximage_ops::GetWorkArea(*this);
  std::vector<BYTE> out(static_cast<size_t>(w) * nc);
  std::vector<BYTE> window(static_cast<size_t>(k * k));
  const long b0 = area.left * nc;
  const long b1 = area.right * nc;
  for (long y = area.bottom; y < area.top; ++y) {
    if (!cximage_ops::RowStep(*this, y - area.bottom, area.top - area.bottom)) {
      return false;
    }
    if (k == 3) {
      // Median of nine by a fixed exchange network, for whole rows at once.
      const BYTE* r0 = src.Row(y + 1);
      const BYTE* r1 = src.Row(y);
      const BYTE* r2 = src.Row(y - 1);
      for (long b = b0; b < b1; ++b) {
        BYTE p0 = r0[b], p1 = r0[b + nc], p2 = r0[b + 2 * nc];
        BYTE p3 = r1[b], p4 = r1[b + nc], p5 = r1[b + 2 * nc];
        BYTE p6 = r2[b], p7 = r2[b + nc], p8 = r2[b + 2 * nc];
        Sort2(p1, p2);
        Sort2(p4, p5);
        Sort2(p7, p8);
        Sort2(p0, p1);
        Sort2(p3, p4);
        Sort2(p6, p7);
        Sort2(p1, p2);
        Sort2(p4, p5);
        Sort2(p7, p8);
        Sort2(p0, p3);
        Sort2(p5, p8);
        Sort2(p4, p7);
        Sort2(p3, p6);
        Sort2(p1, p4);
        Sort2(p2, p5);
        Sort2(p4, p7);
        Sort2(p4, p2);
        Sort2(p6, p4);
        Sort2(p4, p2);
        out[static_cast<size_t>(b)] = p4;
      }
    } else {
      const size_t middle = (window.size() - 1) / 2;
      for (long b = b0; b < b1; ++b) {
        size_t n = 0;
        for (long j = 0; j < k; ++j) {
          const BYTE* row = src.Row(y + RowOffset(k, j));
          for (long i = 0; i < k; ++i) {
            window[n++] = row[b + i * nc];
          }
        }
        std::nth_element(window.begin(), window.begin() + static_cast<std::ptrdiff_t>(middle),
                         window.end());
        out[static_cast<size_t>(b)] = window[middle];
      }
    }
    StoreRow(*this, y, area.left, area.right, nc, out.data());
  }
  return true;
}
