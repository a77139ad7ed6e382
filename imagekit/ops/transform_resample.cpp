// CxImage: new picture sizes. Resample is the quick nearest-pixel and
// corner-aligned bilinear scaling; Resample2 is a separable filter with the
// interpolation methods' kernels, widened when shrinking so that every source
// pixel is averaged in.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "imagekit/ops/ops_common.h"

namespace {

using cximage_ops::RoundToByte;

// Creates out as a size x size picture shaped like src (depth, palette, info).
bool CreateLike(CxImage& owner, const CxImage& src, CxImage& out, long nw, long nh, DWORD bpp,
                bool alpha) {
  out.CopyInfo(src);
  if (out.Create(static_cast<DWORD>(nw), static_cast<DWORD>(nh), bpp, src.GetType()) == nullptr) {
    owner.SetLastError(out.GetLastError());
    return false;
  }
  out.CopyInfo(src);
  if (bpp <= 8) {
    out.SetPalette(src.GetPalette(), src.GetNumColors());
  }
  if (alpha) {
    out.AlphaCreate();
  }
  return true;
}

bool SizeAllowed(CxImage& image, long newx, long newy) {
  if (newx < 1 || newy < 1 || newx > static_cast<long>(CXIMAGE_MAX_DIMENSION) ||
      newy > static_cast<long>(CXIMAGE_MAX_DIMENSION)) {
    image.SetLastError("CxImage::Resample: bad size");
    return false;
  }
  return true;
}

bool ResampleNearest(CxImage& image, long newx, long newy, CxImage& out) {
  const long w = static_cast<long>(image.GetWidth());
  const long h = static_cast<long>(image.GetHeight());
  const DWORD bpp = image.GetBpp();
  if (!CreateLike(image, image, out, newx, newy, bpp, image.AlphaIsValid())) {
    return false;
  }
  std::vector<long> column(static_cast<size_t>(newx));
  for (long x = 0; x < newx; ++x) {
    column[static_cast<size_t>(x)] = static_cast<long>(((2LL * x + 1) * w) / (2LL * newx));
  }
  // Columns before `wide` read a source pixel with a byte after it and write
  // one before the next pixel's place, so they may move four bytes at once.
  const long wide =
      static_cast<long>(std::lower_bound(column.begin(), column.end() - 1, w - 1) - column.begin());
  long previous_sy = -1;
  for (long y = 0; y < newy; ++y) {
    if (!cximage_ops::RowStep(image, y, newy)) {
      return false;
    }
    const long sy = static_cast<long>(((2LL * y + 1) * h) / (2LL * newy));
    const BYTE* src = image.GetBits(static_cast<DWORD>(sy));
    BYTE* dst = out.GetBits(static_cast<DWORD>(y));
    if (sy == previous_sy) {
      // An enlargement repeats the row just made.
      std::memcpy(dst, out.GetBits(static_cast<DWORD>(y - 1)), out.GetEffWidth());
      if (image.AlphaIsValid()) {
        std::memcpy(out.AlphaGetPointer(0, y), out.AlphaGetPointer(0, y - 1),
                    static_cast<size_t>(newx));
      }
      continue;
    }
    previous_sy = sy;
    if (bpp == 24) {
      const long* col = column.data();
      for (long x = 0; x < wide; ++x) {
        std::memcpy(dst + x * 3, src + col[x] * 3, 4);
      }
      for (long x = wide; x < newx; ++x) {
        std::memcpy(dst + x * 3, src + col[x] * 3, 3);
      }
    } else if (bpp == 8) {
      for (long x = 0; x < newx; ++x) {
        dst[x] = src[column[static_cast<size_t>(x)]];
      }
    } else {
      for (long x = 0; x < newx; ++x) {
        out.BlindSetPixelIndex(x, y, image.BlindGetPixelIndex(column[static_cast<size_t>(x)], sy));
      }
    }
    if (image.AlphaIsValid()) {
      const BYTE* sa = image.AlphaGetPointer(0, sy);
      BYTE* da = out.AlphaGetPointer(0, y);
      for (long x = 0; x < newx; ++x) {
        da[x] = sa[column[static_cast<size_t>(x)]];
      }
    }
  }
  return true;
}

// Bilinear with pixel corners aligned: source position x w / newx, the last
// column and row repeated.
bool ResampleBilinearCorner(CxImage& image, long newx, long newy, CxImage& out) {
  CxImage converted;
  const CxImage* src = &image;
  if (image.GetBpp() != 24) {
    converted.Copy(image, true, false, true);
    if (!converted.IncreaseBpp(24)) {
      return false;
    }
    src = &converted;
  }
  const long w = static_cast<long>(src->GetWidth());
  const long h = static_cast<long>(src->GetHeight());
  const bool alpha = src->AlphaIsValid();
  if (!CreateLike(image, *src, out, newx, newy, 24, alpha)) {
    return false;
  }
  struct Tap {
    long i0, i1;
    float f;
  };
  auto taps = [](long n, long count) {
    std::vector<Tap> t(static_cast<size_t>(count));
    const float scale = static_cast<float>(n) / static_cast<float>(count);
    for (long i = 0; i < count; ++i) {
      const float pos = static_cast<float>(i) * scale;
      long i0 = static_cast<long>(pos);
      i0 = std::min(i0, n - 1);
      t[static_cast<size_t>(i)] = {i0, std::min(i0 + 1, n - 1), pos - static_cast<float>(i0)};
    }
    return t;
  };
  const std::vector<Tap> tx = taps(w, newx);
  const std::vector<Tap> ty = taps(h, newy);
  for (long y = 0; y < newy; ++y) {
    if (!cximage_ops::RowStep(image, y, newy)) {
      return false;
    }
    const Tap& vy = ty[static_cast<size_t>(y)];
    const BYTE* r0 = src->GetBits(static_cast<DWORD>(vy.i0));
    const BYTE* r1 = src->GetBits(static_cast<DWORD>(vy.i1));
    BYTE* dst = out.GetBits(static_cast<DWORD>(y));
    for (long x = 0; x < newx; ++x) {
      const Tap& vx = tx[static_cast<size_t>(x)];
      for (int c = 0; c < 3; ++c) {
        const float top = r0[vx.i0 * 3 + c] + (r0[vx.i1 * 3 + c] - r0[vx.i0 * 3 + c]) * vx.f;
        const float bot = r1[vx.i0 * 3 + c] + (r1[vx.i1 * 3 + c] - r1[vx.i0 * 3 + c]) * vx.f;
        dst[x * 3 + c] = RoundToByte(top + (bot - top) * vy.f);
      }
    }
    if (alpha) {
      const BYTE* a0 = converted.IsValid() ? converted.AlphaGetPointer(0, vy.i0)
                                           : image.AlphaGetPointer(0, vy.i0);
      const BYTE* a1 = converted.IsValid() ? converted.AlphaGetPointer(0, vy.i1)
                                           : image.AlphaGetPointer(0, vy.i1);
      BYTE* da = out.AlphaGetPointer(0, y);
      for (long x = 0; x < newx; ++x) {
        const Tap& vx = tx[static_cast<size_t>(x)];
        const float top = a0[vx.i0] + (a0[vx.i1] - a0[vx.i0]) * vx.f;
        const float bot = a1[vx.i0] + (a1[vx.i1] - a1[vx.i0]) * vx.f;
        da[x] = RoundToByte(top + (bot - top) * vy.f);
      }
    }
  }
  return true;
}

// ----- Resample2 -----

float KernelValue(InterpolationMethod method, float x) {
  x = std::fabs(x);
  switch (method) {
    case IM_BSPLINE:
      if (x < 1.0f) {
        return (4.0f + x * x * (3.0f * x - 6.0f)) / 6.0f;
      }
      if (x < 2.0f) {
        const float t = 2.0f - x;
        return t * t * t / 6.0f;
      }
      return 0.0f;
    case IM_BICUBIC:
    case IM_BICUBIC2: {
      const float a = method == IM_BICUBIC ? -1.0f : -0.5f;
      if (x < 1.0f) {
        return ((a + 2.0f) * x - (a + 3.0f)) * x * x + 1.0f;
      }
      if (x < 2.0f) {
        return ((a * x - 5.0f * a) * x + 8.0f * a) * x - 4.0f * a;
      }
      return 0.0f;
    }
    case IM_LANCZOS: {
      constexpr float kPi = 3.14159265358979f;
      if (x < 1e-6f) {
        return 1.0f;
      }
      if (x >= 3.0f) {
        return 0.0f;
      }
      const float px = kPi * x;
      return 3.0f * std::sin(px) * std::sin(px / 3.0f) / (px * px);
    }
    case IM_HERMITE:
      return x < 1.0f ? (2.0f * x - 3.0f) * x * x + 1.0f : 0.0f;
    case IM_BOX:
      return x <= 0.5f ? 1.0f : 0.0f;
    case IM_BILINEAR:
    default:
      return x < 1.0f ? 1.0f - x : 0.0f;
  }
}

float KernelRadius(InterpolationMethod method) {
  switch (method) {
    case IM_BSPLINE:
    case IM_BICUBIC:
    case IM_BICUBIC2:
      return 2.0f;
    case IM_LANCZOS:
      return 3.0f;
    case IM_BOX:
      return 0.5f;
    default:
      return 1.0f;
  }
}

// Source index of tap i (may lie outside 0..n-1) by the overflow method; -1
// means "the replacement colour".
long MapIndex(long i, long n, OverflowMethod overflow) {
  if (i >= 0 && i < n) {
    return i;
  }
  switch (overflow) {
    case OM_REPEAT:
      return i < 0 ? 0 : n - 1;
    case OM_WRAP:
      return ((i % n) + n) % n;
    case OM_MIRROR: {
      const long period = 2 * n;
      long v = ((i % period) + period) % period;
      return v < n ? v : period - 1 - v;
    }
    default:
      return -1;
  }
}

// The taps of every output position along one axis: out[k] = sum of
// weight * in[index] (+ weight of -1 indexes times the replacement colour).
struct AxisWeights {
  std::vector<long> first;  // offset into index/weight per output position
  std::vector<long> count;
  std::vector<long> index;
  std::vector<float> weight;
  std::vector<float> background;  // summed weight of outside taps
  long max_count = 0;
};

AxisWeights BuildWeights(long n, long count, InterpolationMethod method, OverflowMethod overflow,
                         bool averaging) {
  AxisWeights a;
  const double scale = static_cast<double>(n) / static_cast<double>(count);
  const double widen = averaging && scale > 1.0 ? scale : 1.0;
  const double support = KernelRadius(method) * widen;
  a.first.resize(static_cast<size_t>(count));
  a.count.resize(static_cast<size_t>(count));
  a.background.resize(static_cast<size_t>(count));
  for (long k = 0; k < count; ++k) {
    const double center = (k + 0.5) * scale - 0.5;
    long lo = static_cast<long>(std::floor(center - support)) + 1;
    long hi = static_cast<long>(std::floor(center + support));
    if (hi < lo) {
      lo = hi = static_cast<long>(std::floor(center + 0.5));
    }
    std::vector<std::pair<long, float>> taps;
    double sum = 0.0;
    for (long i = lo; i <= hi; ++i) {
      const float wv = KernelValue(method, static_cast<float>((i - center) / widen));
      if (wv != 0.0f) {
        taps.emplace_back(i, wv);
        sum += wv;
      }
    }
    if (taps.empty() || sum == 0.0) {
      taps.assign(1, {static_cast<long>(std::floor(center + 0.5)), 1.0f});
      sum = 1.0;
    }
    a.first[static_cast<size_t>(k)] = static_cast<long>(a.index.size());
    float bg = 0.0f;
    long used = 0;
    for (const auto& [i, wv] : taps) {
      const float normalised = static_cast<float>(wv / sum);
      const long mapped = MapIndex(i, n, overflow);
      if (mapped < 0) {
        bg += normalised;
        continue;
      }
      a.index.push_back(mapped);
      a.weight.push_back(normalised);
      ++used;
    }
    a.count[static_cast<size_t>(k)] = used;
    a.background[static_cast<size_t>(k)] = bg;
    a.max_count = std::max(a.max_count, static_cast<long>(taps.size()));
  }
  return a;
}

// One row through the horizontal weights: nc interleaved channels in, floats
// out.
// Kept out of line: inlined into the row ring, the vectoriser made slower
// code of its channel loop.
template <int nc>
[[gnu::noinline]] void FilterRow(const AxisWeights& wx, const BYTE* pixels, const float* bgc, long newx, float* dst) {
  const long* first = wx.first.data();
  const long* count = wx.count.data();
  const long* index = wx.index.data();
  const float* weight = wx.weight.data();
  for (long x = 0; x < newx; ++x) {
    const float bgw = wx.background[static_cast<size_t>(x)];
    float acc[nc];
    for (int c = 0; c < nc; ++c) {
      acc[c] = bgw * bgc[c];
    }
    const long f = first[x];
    for (long t = 0; t < count[x]; ++t) {
      const BYTE* p = pixels + index[f + t] * nc;
      const float wv = weight[f + t];
      for (int c = 0; c < nc; ++c) {
        acc[c] += p[c] * wv;
      }
    }
    for (int c = 0; c < nc; ++c) {
      dst[x * nc + c] = acc[c];
    }
  }
}

// Rounds to a byte like RoundToByte, in a form the vectoriser takes.
inline BYTE RoundClamped(float v) {
  return static_cast<BYTE>(static_cast<int>(std::min(std::max(v, 0.0f), 255.0f) + 0.5f));
}

// Horizontally filtered source rows, kept in a small ring: output rows use
// source rows in (mostly) rising order.
class HorizontalRows {
 public:
  HorizontalRows(const CxImage& src, const BYTE* alpha, const AxisWeights& wx, const float* bgc,
                 long newx, int nc, long ring)
      : src_(src),
        alpha_(alpha),
        wx_(wx),
        bgc_(bgc),
        newx_(newx),
        nc_(nc),
        ring_(ring),
        row_len_(static_cast<size_t>(newx) * nc),
        cache_(row_len_ * static_cast<size_t>(ring)),
        cached_row_(static_cast<size_t>(ring), -1),
        interleaved_(nc == 4 ? static_cast<size_t>(src.GetWidth()) * 4 : 0) {}

  const float* Row(long r) {
    const size_t slot = static_cast<size_t>(r % ring_);
    float* dst = cache_.data() + slot * row_len_;
    if (cached_row_[slot] == r) {
      return dst;
    }
    cached_row_[slot] = r;
    const BYTE* pixels = src_.GetBits(static_cast<DWORD>(r));
    if (nc_ == 3) {
      FilterRow<3>(wx_, pixels, bgc_, newx_, dst);
    } else {
      FilterRow<4>(wx_, Interleave(pixels, r), bgc_, newx_, dst);
    }
    return dst;
  }

 private:
  // Blue, green, red and alpha (255 without an alpha plane) side by side.
  const BYTE* Interleave(const BYTE* pixels, long r) {
    const long w = static_cast<long>(src_.GetWidth());
    const BYTE* a = alpha_ != nullptr ? alpha_ + static_cast<size_t>(r) * w : nullptr;
    BYTE* out = interleaved_.data();  // a local pointer: the stores cannot move it
    for (long x = 0; x < w; ++x) {
      out[x * 4] = pixels[x * 3];
      out[x * 4 + 1] = pixels[x * 3 + 1];
      out[x * 4 + 2] = pixels[x * 3 + 2];
      out[x * 4 + 3] = a != nullptr ? a[x] : 255;
    }
    return out;
  }

  const CxImage& src_;
  const BYTE* alpha_;
  const AxisWeights& wx_;
  const float* bgc_;
  long newx_;
  int nc_;
  long ring_;
  size_t row_len_;
  std::vector<float> cache_;
  std::vector<long> cached_row_;
  std::vector<BYTE> interleaved_;
};

// An output row's sums start with the background's share. (Raw pointers:
// the byte stores of these loops could otherwise alias a vector's insides,
// and the loops would not be vectorised.)
void StartRow(float* acc, size_t n, float bgw, const float* bgc, int nc) {
  if (bgw == 0.0f) {
    std::fill(acc, acc + n, 0.0f);
    return;
  }
  for (size_t i = 0; i < n; i += static_cast<size_t>(nc)) {
    for (int c = 0; c < nc; ++c) {
      acc[i + static_cast<size_t>(c)] = bgw * bgc[c];
    }
  }
}

void AddRow(float* acc, size_t n, const float* row, float weight) {
  for (size_t i = 0; i < n; ++i) {
    acc[i] += row[i] * weight;
  }
}

void StoreRow(const float* acc, size_t n, bool alpha, long newx, CxImage& out, long y) {
  BYTE* dst = out.GetBits(static_cast<DWORD>(y));
  if (!alpha) {
    for (size_t i = 0; i < n; ++i) {
      dst[i] = RoundClamped(acc[i]);
    }
    return;
  }
  BYTE* da = out.AlphaGetPointer(0, y);
  for (long x = 0; x < newx; ++x) {
    dst[x * 3] = RoundToByte(acc[static_cast<size_t>(x) * 4]);
    dst[x * 3 + 1] = RoundToByte(acc[static_cast<size_t>(x) * 4 + 1]);
    dst[x * 3 + 2] = RoundToByte(acc[static_cast<size_t>(x) * 4 + 2]);
    da[x] = RoundToByte(acc[static_cast<size_t>(x) * 4 + 3]);
  }
}

// Taps of one axis laid out densely: output k sums `taps` neighbouring inputs
// from start[k] on, with weight[k * taps + t] (zero where a tap is unused).
// Edge taps that the overflow method maps back inside are folded onto the
// pixels they read, so no index leaves the picture.
struct DenseWeights {
  long taps = 0;
  std::vector<long> start;
  std::vector<float> weight;
};

// The dense form of a, or no taps when its inputs lie too far apart (wrapping
// overflow reads the opposite edge) or the axis is narrower than the taps.
DenseWeights MakeDense(const AxisWeights& a, long n) {
  DenseWeights d;
  const size_t count = a.first.size();
  long span = 1;
  for (size_t k = 0; k < count; ++k) {
    const auto begin = a.index.begin() + a.first[k];
    const auto [lo, hi] = std::minmax_element(begin, begin + a.count[k]);
    if (a.count[k] > 0) {
      span = std::max(span, *hi - *lo + 1);
    }
  }
  if (span > 2 * a.max_count + 2 || span > n) {
    return d;
  }
  d.taps = span;
  d.start.resize(count);
  d.weight.assign(count * static_cast<size_t>(span), 0.0f);
  for (size_t k = 0; k < count; ++k) {
    const auto begin = a.index.begin() + a.first[k];
    const long lo = a.count[k] > 0 ? *std::min_element(begin, begin + a.count[k]) : 0;
    const long s = std::min(lo, n - span);
    d.start[k] = s;
    for (long t = 0; t < a.count[k]; ++t) {
      const size_t i = static_cast<size_t>(a.first[k] + t);
      d.weight[k * static_cast<size_t>(span) + static_cast<size_t>(a.index[i] - s)] += a.weight[i];
    }
  }
  return d;
}

// One row of three interleaved channels through dense horizontal weights,
// rounded into the output row's bytes as each pixel is made.
template <long taps>
void FilterRowDense(const float* in, const DenseWeights& d, long runtime_taps, const float* bg,
                    const float* bgc, long newx, BYTE* out) {
  const long n = taps > 0 ? taps : runtime_taps;
  const long* start = d.start.data();
  const float* weight = d.weight.data();
  for (long x = 0; x < newx; ++x) {
    const float* p = in + start[x] * 3;
    const float* wv = weight + x * n;
    float b = bg[x] * bgc[0], g = bg[x] * bgc[1], r = bg[x] * bgc[2];
    for (long t = 0; t < n; ++t) {
      b += p[t * 3] * wv[t];
      g += p[t * 3 + 1] * wv[t];
      r += p[t * 3 + 2] * wv[t];
    }
    out[x * 3] = RoundClamped(b);
    out[x * 3 + 1] = RoundClamped(g);
    out[x * 3 + 2] = RoundClamped(r);
  }
}

void FilterRowDense(const float* in, const DenseWeights& d, const float* bg, const float* bgc,
                    long newx, BYTE* out) {
  switch (d.taps) {
    case 2:
      return FilterRowDense<2>(in, d, 2, bg, bgc, newx, out);
    case 3:
      return FilterRowDense<3>(in, d, 3, bg, bgc, newx, out);
    case 4:
      return FilterRowDense<4>(in, d, 4, bg, bgc, newx, out);
    case 5:
      return FilterRowDense<5>(in, d, 5, bg, bgc, newx, out);
    case 6:
      return FilterRowDense<6>(in, d, 6, bg, bgc, newx, out);
    default:
      return FilterRowDense<0>(in, d, d.taps, bg, bgc, newx, out);
  }
}

// Adds weighted byte rows to the sums, a fixed number of rows at a time so
// that the sums stay in registers.
template <int rows>
void AddByteRows(float* acc, size_t n, const BYTE* const* src, const float* weight) {
  const BYTE* s[rows];
  float w[rows];
  for (int t = 0; t < rows; ++t) {
    s[t] = src[t];
    w[t] = weight[t];
  }
  for (size_t i = 0; i < n; ++i) {
    float v = acc[i];
    for (int t = 0; t < rows; ++t) {
      v += static_cast<float>(s[t][i]) * w[t];
    }
    acc[i] = v;
  }
}

void AddByteRows(float* acc, size_t n, const BYTE* const* src, const float* weight, long count) {
  while (count >= 4) {
    AddByteRows<4>(acc, n, src, weight);
    src += 4;
    weight += 4;
    count -= 4;
  }
  switch (count) {
    case 3:
      return AddByteRows<3>(acc, n, src, weight);
    case 2:
      return AddByteRows<2>(acc, n, src, weight);
    case 1:
      return AddByteRows<1>(acc, n, src, weight);
    default:
      return;
  }
}

// A picture losing rows: each output row sums its few source rows first (a
// straight pass over bytes) and filters that one row across, so the
// horizontal filter runs once per output row rather than once per source row.
bool ShrinkRows(CxImage& owner, const CxImage& src, const AxisWeights& wx, const DenseWeights& dx,
                const AxisWeights& wy, const float* bgc, CxImage& out) {
  const long w = static_cast<long>(src.GetWidth());
  const long newx = static_cast<long>(out.GetWidth());
  const long newy = static_cast<long>(out.GetHeight());
  std::vector<float> column(static_cast<size_t>(w) * 3);
  std::vector<const BYTE*> lines;
  for (long y = 0; y < newy; ++y) {
    if (!cximage_ops::RowStep(owner, y, newy)) {
      return false;
    }
    const size_t first = static_cast<size_t>(wy.first[static_cast<size_t>(y)]);
    const long count = wy.count[static_cast<size_t>(y)];
    lines.clear();
    for (long t = 0; t < count; ++t) {
      lines.push_back(src.GetBits(static_cast<DWORD>(wy.index[first + static_cast<size_t>(t)])));
    }
    StartRow(column.data(), column.size(), wy.background[static_cast<size_t>(y)], bgc, 3);
    AddByteRows(column.data(), column.size(), lines.data(), wy.weight.data() + first, count);
    FilterRowDense(column.data(), dx, wx.background.data(), bgc, newx,
                   out.GetBits(static_cast<DWORD>(y)));
  }
  return true;
}
}  // namespace

bool CxImage::Resample(long newx, long newy, int mode, CxImage* iDst) {
  if (!IsValid() || !SizeAllowed(*this, newx, newy)) {
    return false;
  }
  CxImage out;
  const bool ok = mode == 1 ? ResampleNearest(*this, newx, newy, out)
                            : ResampleBilinearCorner(*this, newx, newy, out);
  if (!ok) {
    return false;
  }
  (iDst != nullptr ? *iDst : *this).Transfer(out);
  return true;
}

bool CxImage::Resample2(long newx, long newy, InterpolationMethod method, OverflowMethod overflow,
                        CxImage* iDst, bool disableAveraging) {
  if (!IsValid() || !SizeAllowed(*this, newx, newy)) {
    return false;
  }
  if (method == IM_NEAREST_NEIGHBOUR) {
    return Resample(newx, newy, 1, iDst);
  }
  CxImage converted;
  const CxImage* src = this;
  if (GetBpp() != 24) {
    converted.Copy(*this, true, false, true);
    if (!converted.IncreaseBpp(24)) {
      return false;
    }
    src = &converted;
  }
  const long w = static_cast<long>(src->GetWidth());
  const long h = static_cast<long>(src->GetHeight());
  const bool alpha = src->AlphaIsValid() || overflow == OM_TRANSPARENT;
  const int nc = alpha ? 4 : 3;
  CxImage out;
  if (!CreateLike(*this, *src, out, newx, newy, 24, alpha)) {
    return false;
  }
  const AxisWeights wx = BuildWeights(w, newx, method, overflow, !disableAveraging);
  const AxisWeights wy = BuildWeights(h, newy, method, overflow, !disableAveraging);
  const RGBQUAD bg = src->GetPixelColorWithOverflow(-1, -1, overflow, nullptr);
  const float bgc[4] = {static_cast<float>(bg.rgbBlue), static_cast<float>(bg.rgbGreen),
                        static_cast<float>(bg.rgbRed), static_cast<float>(bg.rgbReserved)};

  if (nc == 3 && newy < h) {
    const DenseWeights dx = MakeDense(wx, w);
    if (dx.taps > 0) {
      if (!ShrinkRows(*this, *src, wx, dx, wy, bgc, out)) {
        return false;
      }
      (iDst != nullptr ? *iDst : *this).Transfer(out);
      return true;
    }
  }
  HorizontalRows rows(*src, src->AlphaIsValid() ? src->alpha_.data() : nullptr, wx, bgc, newx, nc,
                      wy.max_count + 1);
  std::vector<float> acc(static_cast<size_t>(newx) * nc);
  for (long y = 0; y < newy; ++y) {
    if (!cximage_ops::RowStep(*this, y, newy)) {
      return false;
    }
    const size_t first = static_cast<size_t>(wy.first[static_cast<size_t>(y)]);
    const long count = wy.count[static_cast<size_t>(y)];
    StartRow(acc.data(), acc.size(), wy.background[static_cast<size_t>(y)], bgc, nc);
    for (long t = 0; t < count; ++t) {
      AddRow(acc.data(), acc.size(), rows.Row(wy.index[first + static_cast<size_t>(t)]),
             wy.weight[first + static_cast<size_t>(t)]);
    }
    StoreRow(acc.data(), acc.size(), alpha, newx, out, y);
  }
  (iDst != nullptr ? *iDst : *this).Transfer(out);
  return true;
}
