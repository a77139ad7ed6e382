#include "imagekit/ops/remap_rows.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "imagekit/ops/ops_common.h"

#if defined(__x86_64__) && !defined(ORVEX_SANITIZE_ADDRESS) && !defined(ORVEX_SANITIZE_THREAD)
#define ORVEX_REMAP_AVX2 1
#define ORVEX_REMAP_CLONES __attribute__((target_clones("avx2", "default")))
#include <immintrin.h>
#else
#define ORVEX_REMAP_AVX2 0
#define ORVEX_REMAP_CLONES
#endif

namespace cximage_ops {

Picture24::Picture24(const CxImage& src, OverflowMethod overflow, const RGBQUAD* repl)
    : base(src.GetBits(0)),
      stride(src.GetEffWidth()),
      width(static_cast<long>(src.GetWidth())),
      height(static_cast<long>(src.GetHeight())) {
  const RGBQUAD bg = src.GetPixelColorWithOverflow(-1, -1, overflow, repl);
  background[0] = bg.rgbBlue;
  background[1] = bg.rgbGreen;
  background[2] = bg.rgbRed;
}

// The vectoriser runs this loop several pixels at a time: the same IEEE
// operations per pixel, in the same order, as one at a time.
ORVEX_REMAP_CLONES
void TurnRow(const TurnMap& map, long y, long left, long count, float* xs, float* ys) {
  const double dy = static_cast<double>(y) - map.dcy;
  const double sn_dy = map.sn * dy;
  const double cs_dy = map.cs * dy;
  const double cs = map.cs;
  const double minus_sn = -map.sn;
  const double dcx = map.dcx;
  const double scx = map.scx;
  const double scy = map.scy;
  for (long i = 0; i < count; ++i) {
    const double dx = static_cast<double>(left + i) - dcx;
    xs[i] = static_cast<float>(cs * dx + sn_dy + scx);
    ys[i] = static_cast<float>(minus_sn * dx + cs_dy + scy);
  }
}

namespace {

// The kit clamps positions to this before sampling; within it a float's
// floor fits a long.
constexpr float kFar = 1e7f;

bool InRange(float x, float y) {
  return x > -kFar && x < kFar && y > -kFar && y < kFar;
}

long FloorOf(float v) {
  const long i = static_cast<long>(v);
  return static_cast<float>(i) > v ? i - 1 : i;
}

// One position, as GetPixelColorInterpolated weighs it; false when some of
// its neighbours lie inside and some outside.
bool BilinearPixel(const Picture24& s, float x, float y, BYTE* out) {
  if (!InRange(x, y)) {
    return false;
  }
  const long x0 = FloorOf(x);
  const long y0 = FloorOf(y);
  if (x0 >= 0 && y0 >= 0 && x0 + 1 < s.width && y0 + 1 < s.height) {
    const float dx = x - static_cast<float>(x0);
    const float dy = y - static_cast<float>(y0);
    const BYTE* r0 = s.base + s.stride * static_cast<size_t>(y0) + x0 * 3;
    const BYTE* r1 = r0 + s.stride;
    const float w00 = (1 - dx) * (1 - dy), w10 = dx * (1 - dy), w01 = (1 - dx) * dy, w11 = dx * dy;
    for (int c = 0; c < 3; ++c) {
      out[c] = RoundToByte(r0[c] * w00 + r0[c + 3] * w10 + r1[c] * w01 + r1[c + 3] * w11);
    }
    return true;
  }
  if (x0 < -1 || y0 < -1 || x0 >= s.width || y0 >= s.height) {
    std::memcpy(out, s.background, 3);
    return true;
  }
  return false;
}

bool NearestPixel(const Picture24& s, float x, float y, BYTE* out) {
  if (!InRange(x, y)) {
    return false;
  }
  const long ix = static_cast<long>(std::floor(x + 0.5f));
  const long iy = static_cast<long>(std::floor(y + 0.5f));
  if (ix >= 0 && iy >= 0 && ix < s.width && iy < s.height) {
    std::memcpy(out, s.base + s.stride * static_cast<size_t>(iy) + ix * 3, 3);
  } else {
    std::memcpy(out, s.background, 3);
  }
  return true;
}

template <bool (*Pixel)(const Picture24&, float, float, BYTE*)>
long ScalarRun(const Picture24& s, const float* xs, const float* ys, long first, long end,
               BYTE* dst, long* rest, long left) {
  for (long i = first; i < end; ++i) {
    if (!Pixel(s, xs[i], ys[i], dst + i * 3)) {
      rest[left++] = i;
    }
  }
  return left;
}

#if ORVEX_REMAP_AVX2

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2") != 0;
  return has;
}

// The scalar run from inside a vector path. GCC leaves out the vzeroupper
// before a call to a function of this file built without AVX (and before the
// return after it), so the vectors' upper halves stayed dirty and every SSE
// instruction after them, in the run and in the caller's code, paid for it: a
// resampling done after a rotation took three times as long.
template <bool (*Pixel)(const Picture24&, float, float, BYTE*)>
[[gnu::target("avx2")]] long ScalarRunAfterAvx(const Picture24& s, const float* xs, const float* ys,
                                               long first, long end, BYTE* dst, long* rest,
                                               long left) {
  _mm256_zeroupper();
  return ScalarRun<Pixel>(s, xs, ys, first, end, dst, rest, left);
}

// The vector paths address the picture with 32-bit offsets.
bool Addressable(const Picture24& s) {
  return s.stride * static_cast<size_t>(s.height) < (size_t{1} << 31) - 64;
}

// Eight pixels packed blue | green << 8 | red << 16 to 24 bytes, exactly.
[[gnu::target("avx2")]] inline void Store24(BYTE* dst, __m256i packed) {
  const __m256i order = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0,
                                         1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  const __m256i compact = _mm256_shuffle_epi8(packed, order);
  const __m128i low = _mm256_castsi256_si128(compact);
  const __m128i high = _mm256_extracti128_si256(compact, 1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), low);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + 12), high);
  const int last = _mm_extract_epi32(high, 2);
  std::memcpy(dst + 20, &last, 4);
}

// A colour as the lanes of Store24 hold it.
[[gnu::target("avx2")]] inline __m256i Packed(const BYTE* bgr) {
  return _mm256_set1_epi32(bgr[0] | bgr[1] << 8 | bgr[2] << 16);
}

// Positions within the range the kit samples, in every lane's mask.
[[gnu::target("avx2")]] inline __m256 InRange(__m256 x, __m256 y) {
  const __m256 upper = _mm256_set1_ps(kFar);
  const __m256 lower = _mm256_set1_ps(-kFar);
  return _mm256_and_ps(
      _mm256_and_ps(_mm256_cmp_ps(x, lower, _CMP_GT_OQ), _mm256_cmp_ps(x, upper, _CMP_LT_OQ)),
      _mm256_and_ps(_mm256_cmp_ps(y, lower, _CMP_GT_OQ), _mm256_cmp_ps(y, upper, _CMP_LT_OQ)));
}

// Byte `shift` / 8 of each lane as a float.
[[gnu::target("avx2")]] inline __m256 Channel(__m256i lanes, int shift) {
  const __m256i mask = _mm256_set1_epi32(0xFF);
  return _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(lanes, shift), mask));
}

// RoundToByte on eight values.
[[gnu::target("avx2")]] inline __m256i Rounded(__m256 v) {
  const __m256 clamped =
      _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), _mm256_set1_ps(255.0f));
  return _mm256_cvttps_epi32(_mm256_add_ps(clamped, _mm256_set1_ps(0.5f)));
}

// 0 <= v < limit in every lane (v from a truncation: out of range is INT_MIN).
[[gnu::target("avx2")]] inline __m256i Below(__m256i v, long limit) {
  return _mm256_and_si256(_mm256_cmpgt_epi32(v, _mm256_set1_epi32(-1)),
                          _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(limit)), v));
}

[[gnu::target("avx2")]] inline bool All(__m256i mask) {
  return _mm256_movemask_ps(_mm256_castsi256_ps(mask)) == 0xFF;
}

[[gnu::target("avx2")]] long BilinearRowAvx2(const Picture24& s, const float* xs, const float* ys,
                                             long count, BYTE* dst, long* rest) {
  const int* base = reinterpret_cast<const int*>(s.base);
  const __m256i stride = _mm256_set1_epi32(static_cast<int>(s.stride));
  const __m256i three = _mm256_set1_epi32(3);
  const __m256i two = _mm256_set1_epi32(2);
  const __m256 one = _mm256_set1_ps(1.0f);
  const __m256 lowest = _mm256_set1_ps(-1.0f);
  const __m256 beyond_x = _mm256_set1_ps(static_cast<float>(s.width));
  const __m256 beyond_y = _mm256_set1_ps(static_cast<float>(s.height));
  const __m256i background = Packed(s.background);
  long left = 0;
  long i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256 x = _mm256_loadu_ps(xs + i);
    const __m256 y = _mm256_loadu_ps(ys + i);
    const __m256 fx = _mm256_floor_ps(x);
    const __m256 fy = _mm256_floor_ps(y);
    const __m256i x0 = _mm256_cvttps_epi32(fx);
    const __m256i y0 = _mm256_cvttps_epi32(fy);
    if (!All(_mm256_and_si256(Below(x0, s.width - 1), Below(y0, s.height - 1)))) {
      // Every neighbour outside (floor below -1 or at the size or beyond,
      // within the range the kit samples): the background.
      const __m256 outside = _mm256_or_ps(_mm256_or_ps(_mm256_cmp_ps(fx, lowest, _CMP_LT_OQ),
                                                       _mm256_cmp_ps(fy, lowest, _CMP_LT_OQ)),
                                          _mm256_or_ps(_mm256_cmp_ps(fx, beyond_x, _CMP_GE_OQ),
                                                       _mm256_cmp_ps(fy, beyond_y, _CMP_GE_OQ)));
      if (_mm256_movemask_ps(_mm256_and_ps(outside, InRange(x, y))) == 0xFF) {
        Store24(dst + i * 3, background);
      } else {
        left = ScalarRunAfterAvx<BilinearPixel>(s, xs, ys, i, i + 8, dst, rest, left);
      }
      continue;
    }
    const __m256 dx = _mm256_sub_ps(x, fx);
    const __m256 dy = _mm256_sub_ps(y, fy);
    const __m256 odx = _mm256_sub_ps(one, dx);
    const __m256 ody = _mm256_sub_ps(one, dy);
    const __m256 w00 = _mm256_mul_ps(odx, ody);
    const __m256 w10 = _mm256_mul_ps(dx, ody);
    const __m256 w01 = _mm256_mul_ps(odx, dy);
    const __m256 w11 = _mm256_mul_ps(dx, dy);
    const __m256i at =
        _mm256_add_epi32(_mm256_mullo_epi32(y0, stride), _mm256_mullo_epi32(x0, three));
    const __m256i above = _mm256_add_epi32(at, stride);
    // Pixel x0 in bytes 0..2 of g0; pixel x0 + 1 in bytes 1..3 of g1, read
    // from two bytes on so that no read passes the pair.
    const __m256i g00 = _mm256_i32gather_epi32(base, at, 1);
    const __m256i g10 = _mm256_i32gather_epi32(base, _mm256_add_epi32(at, two), 1);
    const __m256i g01 = _mm256_i32gather_epi32(base, above, 1);
    const __m256i g11 = _mm256_i32gather_epi32(base, _mm256_add_epi32(above, two), 1);
    __m256i packed = _mm256_setzero_si256();
    for (int c = 0; c < 3; ++c) {
      __m256 v = _mm256_mul_ps(Channel(g00, 8 * c), w00);
      v = _mm256_add_ps(v, _mm256_mul_ps(Channel(g10, 8 * c + 8), w10));
      v = _mm256_add_ps(v, _mm256_mul_ps(Channel(g01, 8 * c), w01));
      v = _mm256_add_ps(v, _mm256_mul_ps(Channel(g11, 8 * c + 8), w11));
      packed = _mm256_or_si256(packed, _mm256_slli_epi32(Rounded(v), 8 * c));
    }
    Store24(dst + i * 3, packed);
  }
  return ScalarRunAfterAvx<BilinearPixel>(s, xs, ys, i, count, dst, rest, left);
}

[[gnu::target("avx2")]] long NearestRowAvx2(const Picture24& s, const float* xs, const float* ys,
                                            long count, BYTE* dst, long* rest) {
  const int* base = reinterpret_cast<const int*>(s.base);
  const __m256i stride = _mm256_set1_epi32(static_cast<int>(s.stride));
  const __m256i three = _mm256_set1_epi32(3);
  const __m256 half = _mm256_set1_ps(0.5f);
  // Four bytes are read per pixel: the picture's last pixel is left to the
  // scalar path when no padding follows it.
  const __m256i readable =
      _mm256_set1_epi32(static_cast<int>(s.stride * static_cast<size_t>(s.height) - 3));
  const __m256i background = Packed(s.background);
  long left = 0;
  long i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256 x = _mm256_loadu_ps(xs + i);
    const __m256 y = _mm256_loadu_ps(ys + i);
    const __m256 in_range = InRange(x, y);
    const __m256i ix = _mm256_cvttps_epi32(_mm256_floor_ps(_mm256_add_ps(x, half)));
    const __m256i iy = _mm256_cvttps_epi32(_mm256_floor_ps(_mm256_add_ps(y, half)));
    const __m256i inside = _mm256_and_si256(Below(ix, s.width), Below(iy, s.height));
    const __m256i at =
        _mm256_add_epi32(_mm256_mullo_epi32(iy, stride), _mm256_mullo_epi32(ix, three));
    const __m256i unreadable = _mm256_andnot_si256(_mm256_cmpgt_epi32(readable, at), inside);
    if (_mm256_movemask_ps(in_range) != 0xFF || _mm256_movemask_epi8(unreadable) != 0) {
      left = ScalarRunAfterAvx<NearestPixel>(s, xs, ys, i, i + 8, dst, rest, left);
      continue;
    }
    Store24(dst + i * 3, _mm256_mask_i32gather_epi32(background, base, at, inside, 1));
  }
  return ScalarRunAfterAvx<NearestPixel>(s, xs, ys, i, count, dst, rest, left);
}

#endif

}  // namespace

long SampleBilinearRow(const Picture24& src, const float* xs, const float* ys, long count,
                       BYTE* dst, long* rest, [[maybe_unused]] RowCode code) {
#if ORVEX_REMAP_AVX2
  if (code == RowCode::kFastest && HasAvx2() && Addressable(src)) {
    return BilinearRowAvx2(src, xs, ys, count, dst, rest);
  }
#endif
  return ScalarRun<BilinearPixel>(src, xs, ys, 0, count, dst, rest, 0);
}

long SampleNearestRow(const Picture24& src, const float* xs, const float* ys, long count, BYTE* dst,
                      long* rest, [[maybe_unused]] RowCode code) {
#if ORVEX_REMAP_AVX2
  if (code == RowCode::kFastest && HasAvx2() && Addressable(src)) {
    return NearestRowAvx2(src, xs, ys, count, dst, rest);
  }
#endif
  return ScalarRun<NearestPixel>(src, xs, ys, 0, count, dst, rest, 0);
}

}  // namespace cximage_ops
