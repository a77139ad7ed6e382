#include "drivers/common/image_pipeline_kernels.h"

#include <array>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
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

void GreenRowPlain(const std::uint8_t* __restrict up, const std::uint8_t* __restrict cur,
                   const std::uint8_t* __restrict down, int width, int first,
                   std::uint8_t* __restrict green) {
  for (int c = 0; c < width; ++c) {
    green[c] = cur[3 * c + 1];
  }
  if (up == nullptr || down == nullptr) {
    return;
  }
  for (int c = first; c <= width - 3; c += 2) {
    green[c] = static_cast<std::uint8_t>(
        (up[3 * c + 1] + cur[3 * c - 2] + cur[3 * c + 4] + down[3 * c + 1]) >> 2);
  }
}

void ToneRowPlain(const std::uint8_t* __restrict work, const std::uint8_t* __restrict green,
                  int width, const std::uint8_t* __restrict tb, const std::uint8_t* __restrict tg,
                  const std::uint8_t* __restrict tr, int saturation, std::uint8_t* __restrict out) {
  if (saturation == kNeutralSaturation) {
    // b' = g + (b - g) = b: only the tables.
    for (int c = 0; c < width; ++c) {
      out[3 * c] = tb[work[3 * c]];
      out[3 * c + 1] = tg[green[c]];
      out[3 * c + 2] = tr[work[3 * c + 2]];
    }
    return;
  }
  for (int c = 0; c < width; ++c) {
    const int g = green[c];
    const int b = ClampToByte(g + saturation * (work[3 * c] - g) / 65536);
    const int r = ClampToByte(g + saturation * (work[3 * c + 2] - g) / 65536);
    out[3 * c] = tb[b];
    out[3 * c + 1] = tg[g];
    out[3 * c + 2] = tr[r];
  }
}

constexpr Kernels kPlain{"plain", BayerRowPlain, MonoRowPlain, GreenRowPlain, ToneRowPlain};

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

constexpr Kernels kSsse3{"ssse3", BayerRowSsse3, MonoRowSsse3, GreenRowPlain, ToneRowPlain};

#endif  // ORVEX_PIPELINE_X86

std::vector<const Kernels*> DetectKernels() {
  std::vector<const Kernels*> all{&kPlain};
#if ORVEX_PIPELINE_X86
  __builtin_cpu_init();
  if (__builtin_cpu_supports("ssse3")) {
    all.push_back(&kSsse3);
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
