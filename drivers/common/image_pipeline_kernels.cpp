#include "drivers/common/image_pipeline_kernels.h"

#include <algorithm>
#include <array>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#define ORVEX_PIPELINE_X86 1
#endif

namespace drivers::pipeline_kernels {

namespace {

constexpr int kNeutralSaturation = 65536;

int ClampToByte(int v) {
  return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// Columns [first, last) of an inner Bayer row; every neighbour exists, so the
// sums of two and four neighbours are shifted.
void BayerColumns(const std::uint8_t* __restrict up, const std::uint8_t* __restrict mid,
                  const std::uint8_t* __restrict down, int first, int last, bool red_row, bool swap,
                  std::uint8_t* __restrict out) {
  const int bi = swap ? 2 : 0;
  const int ri = swap ? 0 : 2;
  for (int c = first; c < last; ++c) {
    const int s = mid[c];
    int red, green, blue;
    if (red_row == ((c & 1) == 0)) {  // a red or blue site
      const int cross = (up[c] + down[c] + mid[c - 1] + mid[c + 1]) >> 2;
      const int diagonal = (up[c - 1] + up[c + 1] + down[c - 1] + down[c + 1]) >> 2;
      green = cross;
      red = red_row ? s : diagonal;
      blue = red_row ? diagonal : s;
    } else {  // a green site: one colour left and right, the other above and below
      const int horizontal = (mid[c - 1] + mid[c + 1]) >> 1;
      const int vertical = (up[c] + down[c]) >> 1;
      green = s;
      red = red_row ? horizontal : vertical;
      blue = red_row ? vertical : horizontal;
    }
    std::uint8_t* px = out + 3 * c;
    px[bi] = static_cast<std::uint8_t>(blue);
    px[1] = static_cast<std::uint8_t>(green);
    px[ri] = static_cast<std::uint8_t>(red);
  }
}

void BayerRowPlain(const std::uint8_t* up, const std::uint8_t* mid, const std::uint8_t* down,
                   int width, bool red_row, bool swap, std::uint8_t* out) {
  BayerColumns(up, mid, down, 1, width - 1, red_row, swap, out);
}

void MonoRowPlain(const std::uint8_t* __restrict samples, int width, std::uint8_t* __restrict out) {
  for (int c = 0; c < width; ++c) {
    out[3 * c] = out[3 * c + 1] = out[3 * c + 2] = samples[c];
  }
}

void SplitRowPlain(const std::uint8_t* __restrict pixels, int width, bool reversed,
                   std::uint8_t* __restrict p0, std::uint8_t* __restrict p1,
                   std::uint8_t* __restrict p2) {
  for (int c = 0; c < width; ++c) {
    const std::uint8_t* px = pixels + 3 * (reversed ? width - 1 - c : c);
    p0[c] = px[0];
    p1[c] = px[1];
    p2[c] = px[2];
  }
}

void GreenColumns(const std::uint8_t* __restrict up, const std::uint8_t* __restrict cur,
                  const std::uint8_t* __restrict down, int from, int to,
                  std::uint8_t* __restrict out) {
  for (int c = from; c < to; c += 2) {
    out[c] = static_cast<std::uint8_t>((up[c] + cur[c - 1] + cur[c + 1] + down[c]) >> 2);
  }
}

void GreenRowPlain(const std::uint8_t* up, const std::uint8_t* cur, const std::uint8_t* down,
                   int width, int first, std::uint8_t* out) {
  std::copy(cur, cur + width, out);
  if (up != nullptr && down != nullptr) {
    GreenColumns(up, cur, down, first, width - 2, out);
  }
}

void ToneRowPlain(const std::uint8_t* __restrict blue, const std::uint8_t* __restrict green,
                  const std::uint8_t* __restrict red, int width, const std::uint8_t* __restrict tb,
                  const std::uint8_t* __restrict tg, const std::uint8_t* __restrict tr,
                  int saturation, std::uint8_t* __restrict out) {
  if (saturation == kNeutralSaturation) {
    // b' = g + (b - g) = b: only the tables.
    for (int c = 0; c < width; ++c) {
      out[3 * c] = tb[blue[c]];
      out[3 * c + 1] = tg[green[c]];
      out[3 * c + 2] = tr[red[c]];
    }
    return;
  }
  for (int c = 0; c < width; ++c) {
    const int g = green[c];
    out[3 * c] = tb[ClampToByte(g + saturation * (blue[c] - g) / 65536)];
    out[3 * c + 1] = tg[g];
    out[3 * c + 2] = tr[ClampToByte(g + saturation * (red[c] - g) / 65536)];
  }
}

constexpr Kernels kPlain{"plain",       BayerRowPlain, MonoRowPlain,
                         SplitRowPlain, GreenRowPlain, ToneRowPlain};

#if ORVEX_PIPELINE_X86

// pshufb masks that interleave three 16-byte planes into 48 bytes of pixels:
// kInterleave[q][k] places plane k's bytes into output bytes 16q .. 16q + 15.
struct InterleaveMasks {
  alignas(16) std::uint8_t mask[3][3][16];
};
constexpr InterleaveMasks MakeInterleaveMasks() {
  InterleaveMasks m{};
  for (int q = 0; q < 3; ++q) {
    for (int k = 0; k < 3; ++k) {
      for (int j = 0; j < 16; ++j) {
        const int byte = 16 * q + j;
        m.mask[q][k][j] = byte % 3 == k ? static_cast<std::uint8_t>(byte / 3) : 0x80;
      }
    }
  }
  return m;
}
constexpr InterleaveMasks kInterleave = MakeInterleaveMasks();

#define ORVEX_SSSE3 __attribute__((target("ssse3")))

ORVEX_SSSE3 inline __m128i Load(const std::uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

ORVEX_SSSE3 inline __m128i Mask(int q, int k) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(kInterleave.mask[q][k]));
}

// 16 pixels from three planes (bytes 0, 1, 2 of each pixel).
ORVEX_SSSE3 inline void StorePixels(__m128i p0, __m128i p1, __m128i p2, std::uint8_t* out) {
  for (int q = 0; q < 3; ++q) {
    const __m128i v = _mm_or_si128(
        _mm_or_si128(_mm_shuffle_epi8(p0, Mask(q, 0)), _mm_shuffle_epi8(p1, Mask(q, 1))),
        _mm_shuffle_epi8(p2, Mask(q, 2)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * q), v);
  }
}

// Samples at even and odd columns as 16-bit lanes: lane i of Even(load at c)
// is column c + 2i, of Odd(load at c) column c + 2i + 1.
ORVEX_SSSE3 inline __m128i Even(__m128i v) {
  return _mm_and_si128(v, _mm_set1_epi16(0x00FF));
}
ORVEX_SSSE3 inline __m128i Odd(__m128i v) {
  return _mm_srli_epi16(v, 8);
}
// Sixteen bytes in column order from even-column and odd-column lanes.
ORVEX_SSSE3 inline __m128i Join(__m128i even, __m128i odd) {
  return _mm_or_si128(even, _mm_slli_epi16(odd, 8));
}

ORVEX_SSSE3 void BayerRowSsse3(const std::uint8_t* up, const std::uint8_t* mid,
                               const std::uint8_t* down, int width, bool red_row, bool swap,
                               std::uint8_t* out) {
  // Blocks of 16 pixels from column 2; a block at c reads columns c - 2 ..
  // c + 17.
  int c = 2;
  const int end = width - 18;
  BayerColumns(up, mid, down, 1, 2, red_row, swap, out);
  for (; c <= end; c += 16) {
    const __m128i m0 = Load(mid + c);
    const __m128i left_odd = Odd(Load(mid + c - 2));     // mid[c + 2i - 1]
    const __m128i right_even = Even(Load(mid + c + 2));  // mid[c + 2i + 2]
    const __m128i u0 = Load(up + c);
    const __m128i d0 = Load(down + c);
    const __m128i mid_even = Even(m0);
    const __m128i mid_odd = Odd(m0);
    __m128i blue, green, red;
    if (red_row) {
      // Even columns are red sites, odd columns green sites.
      const __m128i vert_even = _mm_add_epi16(Even(u0), Even(d0));
      const __m128i vert_odd = _mm_add_epi16(Odd(u0), Odd(d0));
      const __m128i vert_left_odd = _mm_add_epi16(Odd(Load(up + c - 2)), Odd(Load(down + c - 2)));
      const __m128i green_even =
          _mm_srli_epi16(_mm_add_epi16(vert_even, _mm_add_epi16(left_odd, mid_odd)), 2);
      const __m128i blue_even = _mm_srli_epi16(_mm_add_epi16(vert_left_odd, vert_odd), 2);
      const __m128i red_odd = _mm_srli_epi16(_mm_add_epi16(mid_even, right_even), 1);
      const __m128i blue_odd = _mm_srli_epi16(vert_odd, 1);
      blue = Join(blue_even, blue_odd);
      green = Join(green_even, mid_odd);
      red = Join(mid_even, red_odd);
    } else {
      // Even columns are green sites, odd columns blue sites.
      const __m128i vert_even = _mm_add_epi16(Even(u0), Even(d0));
      const __m128i vert_odd = _mm_add_epi16(Odd(u0), Odd(d0));
      const __m128i vert_right_even =
          _mm_add_epi16(Even(Load(up + c + 2)), Even(Load(down + c + 2)));
      const __m128i blue_even = _mm_srli_epi16(_mm_add_epi16(left_odd, mid_odd), 1);
      const __m128i red_even = _mm_srli_epi16(vert_even, 1);
      const __m128i green_odd =
          _mm_srli_epi16(_mm_add_epi16(vert_odd, _mm_add_epi16(mid_even, right_even)), 2);
      const __m128i red_odd = _mm_srli_epi16(_mm_add_epi16(vert_even, vert_right_even), 2);
      blue = Join(blue_even, mid_odd);
      green = Join(mid_even, green_odd);
      red = Join(red_even, red_odd);
    }
    if (swap) {
      StorePixels(red, green, blue, out + 3 * c);
    } else {
      StorePixels(blue, green, red, out + 3 * c);
    }
  }
  BayerColumns(up, mid, down, c, width - 1, red_row, swap, out);
}

ORVEX_SSSE3 void MonoRowSsse3(const std::uint8_t* samples, int width, std::uint8_t* out) {
  int c = 0;
  for (; c + 16 <= width; c += 16) {
    const __m128i s = Load(samples + c);
    StorePixels(s, s, s, out + 3 * c);
  }
  MonoRowPlain(samples + c, width - c, out + 3 * c);
}

// pshufb masks that take plane k of 16 pixels out of 48 bytes:
// kSplit[reversed][q][k] picks from bytes 16q .. 16q + 15.
struct SplitMasks {
  alignas(16) std::uint8_t mask[2][3][3][16];
};
constexpr SplitMasks MakeSplitMasks() {
  SplitMasks m{};
  for (int reversed = 0; reversed < 2; ++reversed) {
    for (int q = 0; q < 3; ++q) {
      for (int k = 0; k < 3; ++k) {
        for (int j = 0; j < 16; ++j) {
          const int byte = 3 * (reversed ? 15 - j : j) + k;
          m.mask[reversed][q][k][j] = byte / 16 == q ? static_cast<std::uint8_t>(byte % 16) : 0x80;
        }
      }
    }
  }
  return m;
}
constexpr SplitMasks kSplit = MakeSplitMasks();

ORVEX_SSSE3 inline __m128i SplitPlane(__m128i a, __m128i b, __m128i c, int reversed, int k) {
  auto mask = [&](int q) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(kSplit.mask[reversed][q][k]));
  };
  return _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, mask(0)), _mm_shuffle_epi8(b, mask(1))),
                      _mm_shuffle_epi8(c, mask(2)));
}

ORVEX_SSSE3 void SplitRowSsse3(const std::uint8_t* pixels, int width, bool reversed,
                               std::uint8_t* p0, std::uint8_t* p1, std::uint8_t* p2) {
  const int rev = reversed ? 1 : 0;
  int c = 0;
  for (; c + 16 <= width; c += 16) {
    // Plane columns c .. c + 15 come from pixels c .. c + 15, or reversed from
    // pixels width - 16 - c .. width - 1 - c.
    const std::uint8_t* src = pixels + 3 * (reversed ? width - 16 - c : c);
    const __m128i a = Load(src), b = Load(src + 16), d = Load(src + 32);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p0 + c), SplitPlane(a, b, d, rev, 0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p1 + c), SplitPlane(a, b, d, rev, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p2 + c), SplitPlane(a, b, d, rev, 2));
  }
  for (; c < width; ++c) {
    const std::uint8_t* px = pixels + 3 * (reversed ? width - 1 - c : c);
    p0[c] = px[0];
    p1[c] = px[1];
    p2[c] = px[2];
  }
}

// floor((a + b + c + d) / 4) of 16 bytes each, through 16-bit lanes.
ORVEX_SSSE3 inline __m128i Mean4(__m128i a, __m128i b, __m128i c, __m128i d) {
  const __m128i zero = _mm_setzero_si128();
  auto sum = [&](auto unpack) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(unpack(a, zero), unpack(b, zero)),
                                        _mm_add_epi16(unpack(c, zero), unpack(d, zero))),
                          2);
  };
  return _mm_packus_epi16(sum([](__m128i x, __m128i z) { return _mm_unpacklo_epi8(x, z); }),
                          sum([](__m128i x, __m128i z) { return _mm_unpackhi_epi8(x, z); }));
}

ORVEX_SSSE3 void GreenRowSsse3(const std::uint8_t* up, const std::uint8_t* cur,
                               const std::uint8_t* down, int width, int first, std::uint8_t* out) {
  if (up == nullptr || down == nullptr || width < 3) {
    std::copy(cur, cur + width, out);
    return;
  }
  // Blocks of 16 columns from column 1 (reading cur from column 0 to 17);
  // the lattice takes every other byte of the means.
  const __m128i lattice = _mm_set1_epi16(first == 1 ? 0x00FF : static_cast<short>(0xFF00));
  out[0] = cur[0];
  int c = 1;
  for (; c + 16 <= width - 2; c += 16) {
    const __m128i mean = Mean4(Load(up + c), Load(cur + c - 1), Load(cur + c + 1), Load(down + c));
    const __m128i keep = _mm_andnot_si128(lattice, Load(cur + c));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + c),
                     _mm_or_si128(keep, _mm_and_si128(lattice, mean)));
  }
  std::copy(cur + c, cur + width, out + c);
  GreenColumns(up, cur, down, c + ((c - first) & 1), width - 2, out);
}

constexpr Kernels kSsse3{"ssse3",       BayerRowSsse3, MonoRowSsse3,
                         SplitRowSsse3, GreenRowSsse3, ToneRowPlain};

#define ORVEX_AVX2 __attribute__((target("avx2")))

ORVEX_AVX2 inline __m256i Load32(const std::uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

ORVEX_AVX2 inline __m256i Broadcast(const std::uint8_t* sixteen) {
  return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(sixteen)));
}

// A 256-entry byte table for vpshufb, which looks up 16 entries at a time:
// chunk k holds entries 16k .. 16k + 15 XORed with chunk k - 1 (in each half
// of the table), so that the lookups of all chunks an index has passed XOR
// together to its own entry.
struct ShuffleTable {
  __m256i chunk[16];
};

ORVEX_AVX2 inline ShuffleTable MakeShuffleTable(const std::uint8_t* table) {
  ShuffleTable t;
  __m256i previous = _mm256_setzero_si256();
  for (int k = 0; k < 16; ++k) {
    const __m256i entries = _mm256_broadcastsi128_si256(Load(table + 16 * k));
    t.chunk[k] = k % 8 == 0 ? entries : _mm256_xor_si256(entries, previous);
    previous = entries;
  }
  return t;
}

// table[x] for 32 bytes. vpshufb gives 0 for an index with its top bit set,
// so an index that a saturating subtraction of 16k takes below zero drops out
// of chunk k and every later one. Indices 128 .. 255 count as negative for the
// lower half of the table and are flipped into 0 .. 127 for the upper half.
ORVEX_AVX2 inline __m256i Lookup(const ShuffleTable& t, __m256i x) {
  const __m256i upper = _mm256_xor_si256(x, _mm256_set1_epi8(static_cast<char>(0x80)));
  // Two accumulators keep the XOR chain short.
  __m256i even =
      _mm256_xor_si256(_mm256_shuffle_epi8(t.chunk[0], x), _mm256_shuffle_epi8(t.chunk[8], upper));
  __m256i odd = _mm256_setzero_si256();
#pragma GCC unroll 7
  for (int k = 1; k < 8; ++k) {
    const __m256i offset = _mm256_set1_epi8(static_cast<char>(16 * k));
    const __m256i part =
        _mm256_xor_si256(_mm256_shuffle_epi8(t.chunk[k], _mm256_subs_epi8(x, offset)),
                         _mm256_shuffle_epi8(t.chunk[8 + k], _mm256_subs_epi8(upper, offset)));
    if (k % 2 == 0) {
      even = _mm256_xor_si256(even, part);
    } else {
      odd = _mm256_xor_si256(odd, part);
    }
  }
  return _mm256_xor_si256(even, odd);
}

// g + s (v - g) / 65536 truncated toward zero, in 16-bit lanes: with
// s = 65536 s_hi + s_lo, the magnitude is s_hi |d| + (s_lo |d|) >> 16 and
// takes the sign of d = v - g.
ORVEX_AVX2 inline __m256i Saturate16(__m256i v, __m256i g, __m256i s_hi, __m256i s_lo) {
  const __m256i d = _mm256_sub_epi16(v, g);
  const __m256i a = _mm256_abs_epi16(d);
  const __m256i magnitude =
      _mm256_add_epi16(_mm256_mullo_epi16(a, s_hi), _mm256_mulhi_epu16(a, s_lo));
  return _mm256_add_epi16(g, _mm256_sign_epi16(magnitude, d));
}

// 32 bytes of v after saturation against g, clamped to 0..255.
ORVEX_AVX2 inline __m256i Saturate(__m256i v, __m256i g, __m256i s_hi, __m256i s_lo) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i lo =
      Saturate16(_mm256_unpacklo_epi8(v, zero), _mm256_unpacklo_epi8(g, zero), s_hi, s_lo);
  const __m256i hi =
      Saturate16(_mm256_unpackhi_epi8(v, zero), _mm256_unpackhi_epi8(g, zero), s_hi, s_lo);
  return _mm256_packus_epi16(lo, hi);
}

// 32 pixels from three 32-byte planes: each 128-bit half interleaves its 16
// pixels (vpshufb stays within a half).
ORVEX_AVX2 inline void StorePixels32(__m256i p0, __m256i p1, __m256i p2, std::uint8_t* out) {
  for (int q = 0; q < 3; ++q) {
    const __m256i v =
        _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(p0, Broadcast(kInterleave.mask[q][0])),
                                        _mm256_shuffle_epi8(p1, Broadcast(kInterleave.mask[q][1]))),
                        _mm256_shuffle_epi8(p2, Broadcast(kInterleave.mask[q][2])));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * q), _mm256_castsi256_si128(v));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 48 + 16 * q), _mm256_extracti128_si256(v, 1));
  }
}

// Called before AVX code hands over to code built without it. GCC leaves the
// vzeroupper out before a call to a function of this file it sees does not
// touch the vectors' upper halves, and the SSE instructions run after that,
// in the callee and in the caller after the return, are slowed down by the
// halves left dirty.
ORVEX_AVX2 inline void LeaveAvx() {
  _mm256_zeroupper();
}

ORVEX_AVX2 void SplitRowAvx2(const std::uint8_t* pixels, int width, bool reversed, std::uint8_t* p0,
                             std::uint8_t* p1, std::uint8_t* p2) {
  const int rev = reversed ? 1 : 0;
  int c = 0;
  for (; c + 32 <= width; c += 32) {
    // The lower half takes plane columns c .. c + 15, the upper half
    // c + 16 .. c + 31, each from its own 16 pixels.
    const std::uint8_t* low = pixels + 3 * (reversed ? width - 16 - c : c);
    const std::uint8_t* high = pixels + 3 * (reversed ? width - 32 - c : c + 16);
    __m256i y[3];
    for (int q = 0; q < 3; ++q) {
      y[q] = _mm256_inserti128_si256(_mm256_castsi128_si256(Load(low + 16 * q)),
                                     Load(high + 16 * q), 1);
    }
    std::uint8_t* planes[3] = {p0, p1, p2};
    for (int k = 0; k < 3; ++k) {
      const __m256i v = _mm256_or_si256(
          _mm256_or_si256(_mm256_shuffle_epi8(y[0], Broadcast(kSplit.mask[rev][0][k])),
                          _mm256_shuffle_epi8(y[1], Broadcast(kSplit.mask[rev][1][k]))),
          _mm256_shuffle_epi8(y[2], Broadcast(kSplit.mask[rev][2][k])));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(planes[k] + c), v);
    }
  }
  if (c < width) {
    // The rest: the columns from c on are the first width - c pixels (or, reversed, the last).
    LeaveAvx();
    SplitRowSsse3(reversed ? pixels : pixels + 3 * c, width - c, reversed, p0 + c, p1 + c, p2 + c);
  }
}

ORVEX_AVX2 inline __m256i Even32(__m256i v) {
  return _mm256_and_si256(v, _mm256_set1_epi16(0x00FF));
}
ORVEX_AVX2 inline __m256i Odd32(__m256i v) {
  return _mm256_srli_epi16(v, 8);
}
ORVEX_AVX2 inline __m256i Join32(__m256i even, __m256i odd) {
  return _mm256_or_si256(even, _mm256_slli_epi16(odd, 8));
}

// BayerRowSsse3 with 32 pixels a block.
ORVEX_AVX2 void BayerRowAvx2(const std::uint8_t* up, const std::uint8_t* mid,
                             const std::uint8_t* down, int width, bool red_row, bool swap,
                             std::uint8_t* out) {
  // Blocks of 32 pixels from column 2; a block at c reads columns c - 2 ..
  // c + 33.
  int c = 2;
  const int end = width - 34;
  BayerColumns(up, mid, down, 1, 2, red_row, swap, out);
  for (; c <= end; c += 32) {
    const __m256i m0 = Load32(mid + c);
    const __m256i left_odd = Odd32(Load32(mid + c - 2));     // mid[c + 2i - 1]
    const __m256i right_even = Even32(Load32(mid + c + 2));  // mid[c + 2i + 2]
    const __m256i u0 = Load32(up + c);
    const __m256i d0 = Load32(down + c);
    const __m256i mid_even = Even32(m0);
    const __m256i mid_odd = Odd32(m0);
    const __m256i vert_even = _mm256_add_epi16(Even32(u0), Even32(d0));
    const __m256i vert_odd = _mm256_add_epi16(Odd32(u0), Odd32(d0));
    __m256i blue, green, red;
    if (red_row) {
      // Even columns are red sites, odd columns green sites.
      const __m256i vert_left_odd =
          _mm256_add_epi16(Odd32(Load32(up + c - 2)), Odd32(Load32(down + c - 2)));
      const __m256i green_even =
          _mm256_srli_epi16(_mm256_add_epi16(vert_even, _mm256_add_epi16(left_odd, mid_odd)), 2);
      const __m256i blue_even = _mm256_srli_epi16(_mm256_add_epi16(vert_left_odd, vert_odd), 2);
      const __m256i red_odd = _mm256_srli_epi16(_mm256_add_epi16(mid_even, right_even), 1);
      const __m256i blue_odd = _mm256_srli_epi16(vert_odd, 1);
      blue = Join32(blue_even, blue_odd);
      green = Join32(green_even, mid_odd);
      red = Join32(mid_even, red_odd);
    } else {
      // Even columns are green sites, odd columns blue sites.
      const __m256i vert_right_even =
          _mm256_add_epi16(Even32(Load32(up + c + 2)), Even32(Load32(down + c + 2)));
      const __m256i blue_even = _mm256_srli_epi16(_mm256_add_epi16(left_odd, mid_odd), 1);
      const __m256i red_even = _mm256_srli_epi16(vert_even, 1);
      const __m256i green_odd =
          _mm256_srli_epi16(_mm256_add_epi16(vert_odd, _mm256_add_epi16(mid_even, right_even)), 2);
      const __m256i red_odd = _mm256_srli_epi16(_mm256_add_epi16(vert_even, vert_right_even), 2);
      blue = Join32(blue_even, mid_odd);
      green = Join32(mid_even, green_odd);
      red = Join32(red_even, red_odd);
    }
    if (swap) {
      StorePixels32(red, green, blue, out + 3 * c);
    } else {
      StorePixels32(blue, green, red, out + 3 * c);
    }
  }
  LeaveAvx();
  BayerColumns(up, mid, down, c, width - 1, red_row, swap, out);
}

ORVEX_AVX2 void MonoRowAvx2(const std::uint8_t* samples, int width, std::uint8_t* out) {
  int c = 0;
  for (; c + 32 <= width; c += 32) {
    const __m256i s = Load32(samples + c);
    StorePixels32(s, s, s, out + 3 * c);
  }
  LeaveAvx();
  MonoRowSsse3(samples + c, width - c, out + 3 * c);
}

ORVEX_AVX2 inline __m256i Mean4x32(__m256i a, __m256i b, __m256i c, __m256i d) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i lo = _mm256_add_epi16(
      _mm256_add_epi16(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero)),
      _mm256_add_epi16(_mm256_unpacklo_epi8(c, zero), _mm256_unpacklo_epi8(d, zero)));
  const __m256i hi = _mm256_add_epi16(
      _mm256_add_epi16(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero)),
      _mm256_add_epi16(_mm256_unpackhi_epi8(c, zero), _mm256_unpackhi_epi8(d, zero)));
  return _mm256_packus_epi16(_mm256_srli_epi16(lo, 2), _mm256_srli_epi16(hi, 2));
}

// GreenRowSsse3 with 32 columns a block.
ORVEX_AVX2 void GreenRowAvx2(const std::uint8_t* up, const std::uint8_t* cur,
                             const std::uint8_t* down, int width, int first, std::uint8_t* out) {
  if (up == nullptr || down == nullptr || width < 3) {
    std::copy(cur, cur + width, out);
    return;
  }
  const __m256i lattice = _mm256_set1_epi16(first == 1 ? 0x00FF : static_cast<short>(0xFF00));
  out[0] = cur[0];
  int c = 1;
  for (; c + 32 <= width - 2; c += 32) {
    const __m256i mean =
        Mean4x32(Load32(up + c), Load32(cur + c - 1), Load32(cur + c + 1), Load32(down + c));
    const __m256i keep = _mm256_andnot_si256(lattice, Load32(cur + c));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + c),
                        _mm256_or_si256(keep, _mm256_and_si256(lattice, mean)));
  }
  LeaveAvx();
  std::copy(cur + c, cur + width, out + c);
  GreenColumns(up, cur, down, c + ((c - first) & 1), width - 2, out);
}

// One table over n bytes (a multiple of 32), with the saturation step first
// when `green` is given. One table at a time keeps its chunks in registers.
ORVEX_AVX2 void LookupPlane(const ShuffleTable& table, const std::uint8_t* in,
                            const std::uint8_t* green, int saturation, int n, std::uint8_t* out) {
  const __m256i s_hi = _mm256_set1_epi16(static_cast<short>(saturation >> 16));
  const __m256i s_lo = _mm256_set1_epi16(static_cast<short>(saturation & 0xFFFF));
  for (int i = 0; i < n; i += 32) {
    __m256i x = Load32(in + i);
    if (green != nullptr) {
      x = Saturate(x, Load32(green + i), s_hi, s_lo);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), Lookup(table, x));
  }
}

ORVEX_AVX2 void ToneRowAvx2(const std::uint8_t* blue, const std::uint8_t* green,
                            const std::uint8_t* red, int width, const std::uint8_t* tb,
                            const std::uint8_t* tg, const std::uint8_t* tr, int saturation,
                            std::uint8_t* out) {
  const ShuffleTable table_b = MakeShuffleTable(tb);
  const ShuffleTable table_g = MakeShuffleTable(tg);
  const ShuffleTable table_r = MakeShuffleTable(tr);
  // b' = b and r' = r at saturation 1.0.
  const bool saturate = saturation != kNeutralSaturation;
  // Blocks that stay in the first-level cache: each plane through its table,
  // then the three planes interleaved into pixels.
  constexpr int kBlock = 512;
  alignas(32) std::uint8_t looked_up[3][kBlock];
  int c = 0;
  while (width - c >= 32) {
    const int n = std::min(kBlock, (width - c) / 32 * 32);
    const std::uint8_t* against = saturate ? green + c : nullptr;
    LookupPlane(table_b, blue + c, against, saturation, n, looked_up[0]);
    LookupPlane(table_g, green + c, nullptr, saturation, n, looked_up[1]);
    LookupPlane(table_r, red + c, against, saturation, n, looked_up[2]);
    for (int i = 0; i < n; i += 32) {
      StorePixels32(Load32(looked_up[0] + i), Load32(looked_up[1] + i), Load32(looked_up[2] + i),
                    out + 3 * (c + i));
    }
    c += n;
  }
  LeaveAvx();
  ToneRowPlain(blue + c, green + c, red + c, width - c, tb, tg, tr, saturation, out + 3 * c);
}

constexpr Kernels kAvx2{"avx2", BayerRowAvx2, MonoRowAvx2, SplitRowAvx2, GreenRowAvx2, ToneRowAvx2};

#endif  // ORVEX_PIPELINE_X86

std::vector<const Kernels*> DetectKernels() {
  std::vector<const Kernels*> all{&kPlain};
#if ORVEX_PIPELINE_X86
  __builtin_cpu_init();
  if (__builtin_cpu_supports("ssse3")) {
    all.push_back(&kSsse3);
  }
  if (__builtin_cpu_supports("avx2")) {
    all.push_back(&kAvx2);
  }
#endif
  return all;
}

const std::vector<const Kernels*>& Detected() {
  static const std::vector<const Kernels*> kernels = DetectKernels();
  return kernels;
}

}  // namespace

const Kernels& PlainKernels() {
  return kPlain;
}

std::span<const Kernels* const> AvailableKernels() {
  return Detected();
}

const Kernels& BestKernels() {
  return *Detected().back();
}

}  // namespace drivers::pipeline_kernels
