/*
 * Turns captured YUYV, BGR and RGB frames into bottom-up BGR ones. YUYV rows go through
 * YuyvRowToBgr, which takes the SSSE3 code where the processor has it and the scalar code
 * elsewhere; the SSSE3 code itself hands the last pixels of a row to the scalar function. Both
 * follow the same fixed-point steps, so a change to a constant, a rounding or a saturation on one
 * side has to be matched on the other.
 */
#include "video_device/pixel_conversion.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VIDEO_DEVICE_X86 1
#endif

namespace video_device {
namespace {

// BT.601 studio range to full-range RGB:
//   R = 1.164383 (Y - 16) + 1.596027 (V - 128)
//   G = 1.164383 (Y - 16) - 0.391762 (U - 128) - 0.812968 (V - 128)
//   B = 1.164383 (Y - 16) + 2.017232 (U - 128)
// evaluated in 16-bit fixed point with 6 fraction bits, the way the vector
// unit does it 8 pixels at a time: each product is a high half of a 16 x 16
// bit multiplication, sums saturate at the 16-bit limits. The scalar code
// repeats every step so both give the same bytes.
constexpr int kFractionBits = 6;
constexpr int kRound = 1 << (kFractionBits - 1);

// Scales by 2^14 and rounds: 1.164383 becomes 19077. An input shifted left by 8, times this, with
// 16 bits dropped, keeps 8 + 14 - 16 = 6 fraction bits, which is kFractionBits.
constexpr std::uint16_t Coefficient(double c) {
  return static_cast<std::uint16_t>(c * 16384.0 + 0.5);
}
constexpr std::uint16_t kYScale = Coefficient(1.164383);  // on Y << 8, unsigned
constexpr std::int16_t kYOffset = 1192;                   // 16 x 1.164383 x 64
constexpr std::int16_t kVToR = Coefficient(1.596027);     // on (V - 128) << 8
constexpr std::int16_t kUToG = Coefficient(0.391762);
constexpr std::int16_t kVToG = Coefficient(0.812968);
// 2.017232 x 16384 is 33050, too large for a signed 16-bit lane, so the whole unit is added
// separately as (U - 128) x 64.
constexpr std::int16_t kUToBMinus1 = Coefficient(1.017232);  // 2.017232 = 1 + this
static_assert(kYScale > 0 && kVToR > 0 && kUToBMinus1 > 0);

std::int16_t Saturate16(int v) {
  return static_cast<std::int16_t>(std::clamp(v, -32768, 32767));
}
// High half of a signed 16 x 16 multiplication (floor of product / 65536).
int MulHigh(int a, int b) {
  return (a * b) >> 16;
}
// Adding half a unit before the shift rounds to nearest. Y = 235 without colour arrives as 16320,
// and (16320 + 32) >> 6 gives 255.
std::uint8_t ToByte(std::int16_t fixed) {
  const int v = Saturate16(fixed + kRound) >> kFractionBits;
  return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

struct ChromaTerms {
  std::int16_t r, g, b;
};

ChromaTerms Chroma(int u_byte, int v_byte) {
  const int u = (u_byte - 128) * 256;
  const int v = (v_byte - 128) * 256;
  const int r = MulHigh(v, kVToR);
  // The high halves are negated, not the inputs: the shift rounds down, so negating an input first
  // could differ by one from the vector code's subtraction.
  const int g = -MulHigh(u, kUToG) - MulHigh(v, kVToG);
  // For U = 228 the product gives 6510 and the whole unit 6400; 12910 / 64 is about 201.7, which
  // is 100 x 2.017232.
  const int b = MulHigh(u, kUToBMinus1) + (u_byte - 128) * 64;
  return {static_cast<std::int16_t>(r), static_cast<std::int16_t>(g), static_cast<std::int16_t>(b)};
}

void PutPixel(int y_byte, const ChromaTerms& c, std::uint8_t* out) {
  // Y << 8 reaches 65280, hence the unsigned scale. The result runs from -1192 for Y = 0 to 17810
  // for Y = 255; with the largest blue term, 16395, the sum passes 32767, so the saturation below
  // does take effect.
  const int y = static_cast<int>((static_cast<unsigned>(y_byte << 8) * kYScale) >> 16) - kYOffset;
  // The vector code adds the two G products one after the other, each
  // saturating; they never reach the limits, so one sum is the same.
  out[0] = ToByte(Saturate16(y + c.b));
  out[1] = ToByte(Saturate16(y + c.g));
  out[2] = ToByte(Saturate16(y + c.r));
}

#if VIDEO_DEVICE_X86

// pshufb masks that gather channel `channel` (0 blue, 1 green, 2 red) of 16
// pixels into output register `part` (bytes 16 part .. 16 part + 15) of 48
// interleaved bytes.
constexpr std::array<std::int8_t, 16> InterleaveMask(int part, int channel) {
  std::array<std::int8_t, 16> mask{};
  for (int i = 0; i < 16; ++i) {
    const int k = 16 * part + i;
    // pshufb writes zero where the mask's top bit is set, as in -128, so the three shuffled
    // channels can be joined with OR. For part 1 and blue, byte 2 is k = 18 and takes pixel 6.
    mask[i] = (k % 3 == channel) ? static_cast<std::int8_t>(k / 3) : std::int8_t{-128};
  }
  return mask;
}

// The load is the unaligned one because an array of bytes has no 16-byte alignment guarantee.
__attribute__((target("ssse3"))) __m128i Load(const std::array<std::int8_t, 16>& m) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(m.data()));
}

struct VectorConstants {
  __m128i y_mask, u_dup, v_dup, c128, y_scale, y_offset, v_to_r, u_to_g, v_to_g, u_to_b, round;
  __m128i mask[3][3];  // [part][channel]
};

__attribute__((target("ssse3"))) VectorConstants MakeVectorConstants() {
  VectorConstants k;
  k.y_mask = _mm_set1_epi16(0x00FF);
  // U sits at bytes 1, 5, 9 and 13 and V two bytes later. Each is copied into two neighbouring
  // 16-bit lanes because both pixels of a pair share it, and -1 clears the lane's high byte.
  k.u_dup = _mm_setr_epi8(1, -1, 1, -1, 5, -1, 5, -1, 9, -1, 9, -1, 13, -1, 13, -1);
  k.v_dup = _mm_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1);
  k.c128 = _mm_set1_epi16(128);
  k.y_scale = _mm_set1_epi16(static_cast<short>(kYScale));
  k.y_offset = _mm_set1_epi16(kYOffset);
  k.v_to_r = _mm_set1_epi16(kVToR);
  k.u_to_g = _mm_set1_epi16(kUToG);
  k.v_to_g = _mm_set1_epi16(kVToG);
  k.u_to_b = _mm_set1_epi16(kUToBMinus1);
  k.round = _mm_set1_epi16(kRound);
  for (int part = 0; part < 3; ++part) {
    for (int channel = 0; channel < 3; ++channel)
      k.mask[part][channel] = Load(InterleaveMask(part, channel));
  }
  return k;
}

// Blue, green and red of 8 pixels (16 bytes of YUYV) as 16-bit values 0..255.
struct Channels8 {
  __m128i b, g, r;
};

__attribute__((target("ssse3"))) inline Channels8 ConvertEight(__m128i yuyv,
                                                               const VectorConstants& k) {
  const __m128i y8 = _mm_and_si128(yuyv, k.y_mask);
  const __m128i u = _mm_sub_epi16(_mm_shuffle_epi8(yuyv, k.u_dup), k.c128);
  const __m128i v = _mm_sub_epi16(_mm_shuffle_epi8(yuyv, k.v_dup), k.c128);
  const __m128i y = _mm_sub_epi16(_mm_mulhi_epu16(_mm_slli_epi16(y8, 8), k.y_scale), k.y_offset);
  const __m128i u8 = _mm_slli_epi16(u, 8);
  const __m128i v8 = _mm_slli_epi16(v, 8);
  const __m128i r = _mm_adds_epi16(y, _mm_mulhi_epi16(v8, k.v_to_r));
  const __m128i g = _mm_subs_epi16(_mm_subs_epi16(y, _mm_mulhi_epi16(u8, k.u_to_g)),
                                   _mm_mulhi_epi16(v8, k.v_to_g));
  // Only the last addition can saturate, as y plus the product is at most 17810 + 8267 = 26077.
  // That makes the result equal to the scalar code's single clamp.
  const __m128i b = _mm_adds_epi16(_mm_adds_epi16(y, _mm_mulhi_epi16(u8, k.u_to_b)),
                                   _mm_slli_epi16(u, kFractionBits));
  auto scale = [&](__m128i x) { return _mm_srai_epi16(_mm_adds_epi16(x, k.round), kFractionBits); };
  return {scale(b), scale(g), scale(r)};
}

__attribute__((target("ssse3"))) void YuyvRowSsse3(const std::uint8_t* in, int width,
                                                   std::uint8_t* out) {
  // Built on the first call only. Building it already runs SSSE3 code, so this function may be
  // entered only after HasSsse3 returned true.
  static const VectorConstants k = MakeVectorConstants();
  int x = 0;
  // One round reads 32 bytes and writes 48, so the bound keeps both inside the row.
  for (; x + 16 <= width; x += 16, in += 32, out += 48) {
    const Channels8 lo = ConvertEight(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), k);
    const Channels8 hi =
        ConvertEight(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16)), k);
    // Packing with unsigned saturation clamps to 0..255, as ToByte does, and puts the first eight
    // pixels before the next eight.
    const __m128i b = _mm_packus_epi16(lo.b, hi.b);
    const __m128i g = _mm_packus_epi16(lo.g, hi.g);
    const __m128i r = _mm_packus_epi16(lo.r, hi.r);
    for (int part = 0; part < 3; ++part) {
      const __m128i bytes = _mm_or_si128(
          _mm_or_si128(_mm_shuffle_epi8(b, k.mask[part][0]), _mm_shuffle_epi8(g, k.mask[part][1])),
          _mm_shuffle_epi8(r, k.mask[part][2]));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * part), bytes);
    }
  }
  // The pointers have already moved on, and x is a multiple of 16, so the rest starts on a whole
  // pair. A width of 1366 leaves 6 pixels; a width below 16 is done entirely here.
  YuyvRowToBgrScalar(in, width - x, out);
}

bool HasSsse3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}

#endif  // VIDEO_DEVICE_X86

// With a height of 480, captured row 0 goes to output row 479 and row 479 to output row 0.
std::uint8_t* OutputRow(std::uint8_t* out, std::size_t out_stride, int height, int y) {
  return out + static_cast<std::size_t>(height - 1 - y) * out_stride;
}

}  // namespace

void YuyvRowToBgrScalar(const std::uint8_t* in, int width, std::uint8_t* out) {
  for (int x = 0; x < width; x += 2, in += 4, out += 6) {
    const ChromaTerms c = Chroma(in[1], in[3]);
    PutPixel(in[0], c, out);
    // An odd last pixel still needs in[3] for its colour, but its partner is not written: width 5
    // reads 12 bytes and writes 15.
    if (x + 1 < width)
      PutPixel(in[2], c, out + 3);
  }
}

bool YuyvUsesVectorUnit() {
#if VIDEO_DEVICE_X86
  return HasSsse3();
#else
  return false;
#endif
}

void YuyvRowToBgr(const std::uint8_t* in, int width, std::uint8_t* out) {
#if VIDEO_DEVICE_X86
  if (HasSsse3()) {
    YuyvRowSsse3(in, width, out);
    return;
  }
#endif
  YuyvRowToBgrScalar(in, width, out);
}

void ConvertYuyvToBgr(const std::uint8_t* in, std::size_t in_stride, int width, int height,
                      std::uint8_t* out, std::size_t out_stride) {
  for (int y = 0; y < height; ++y)
    YuyvRowToBgr(in + static_cast<std::size_t>(y) * in_stride, width,
                 OutputRow(out, out_stride, height, y));
}

void ConvertBgr24ToBgr(const std::uint8_t* in, std::size_t in_stride, int width, int height,
                       std::uint8_t* out, std::size_t out_stride) {
  // Only the pixel bytes are copied; padding at the end of an output row keeps its old content.
  const std::size_t row_bytes = static_cast<std::size_t>(width) * 3;
  for (int y = 0; y < height; ++y)
    std::memcpy(OutputRow(out, out_stride, height, y), in + static_cast<std::size_t>(y) * in_stride,
                row_bytes);
}

void ConvertRgb24ToBgr(const std::uint8_t* in, std::size_t in_stride, int width, int height,
                       std::uint8_t* out, std::size_t out_stride) {
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* from = in + static_cast<std::size_t>(y) * in_stride;
    std::uint8_t* to = OutputRow(out, out_stride, height, y);
    for (int x = 0; x < width; ++x, from += 3, to += 3) {
      // Source and output must not overlap: in place, this write would destroy the byte that to[2]
      // still needs.
      to[0] = from[2];
      to[1] = from[1];
      to[2] = from[0];
    }
  }
}

}  // namespace video_device
