// The mixed-radix transform behind the two-dimensional FFT. Notation of a
// stage with radix p: `before` (L) is the product of the radices already done,
// `after` (r) = n / (L p). Going in, entry q L + k (q < p r, k < L) holds the
// length-L transform of the points q, q + p r, q + 2 p r ... at frequency k;
// coming out, entry q L p + s L + k (q < r, s < p) holds the length-L p one.
// Each entry is kLanes values, one per line of the batch.
#include "imaging/algorithms/fourier_fast.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <numbers>
#include <utility>

namespace imaging {
namespace {

constexpr size_t B = LinePlan::kLanes;
// How many points ahead the strided walks over a grid ask for memory.
constexpr std::ptrdiff_t kFetchAhead = 8;

std::vector<size_t> Radices(size_t n) {
  std::vector<size_t> radices;
  while (n % 4 == 0) {
    radices.push_back(4);
    n /= 4;
  }
  if (n % 2 == 0) {
    radices.push_back(2);
    n /= 2;
  }
  for (size_t p = 3; p * p <= n; p += 2) {
    while (n % p == 0) {
      radices.push_back(p);
      n /= p;
    }
  }
  if (n > 1) {
    radices.push_back(n);
  }
  return radices;
}

// exp(sign 2 pi i m / n) for 0 <= m < n.
void Root(size_t m, size_t n, double sign, double& re, double& im) {
  const double angle = 2.0 * std::numbers::pi * static_cast<double>(m) / static_cast<double>(n);
  re = std::cos(angle);
  im = sign * std::sin(angle);
}

// The distinct prime factors of n.
std::vector<size_t> PrimeFactors(size_t n) {
  std::vector<size_t> primes;
  for (size_t p = 2; p * p <= n; ++p) {
    if (n % p == 0) {
      primes.push_back(p);
      while (n % p == 0) {
        n /= p;
      }
    }
  }
  if (n > 1) {
    primes.push_back(n);
  }
  return primes;
}

size_t PowerMod(size_t base, size_t exponent, size_t p) {
  std::uint64_t result = 1;
  std::uint64_t b = base % p;
  while (exponent > 0) {
    if (exponent & 1) {
      result = result * b % p;
    }
    b = b * b % p;
    exponent >>= 1;
  }
  return static_cast<size_t>(result);
}

// The smallest generator of the multiplicative group modulo the prime p.
size_t PrimitiveRoot(size_t p) {
  const std::vector<size_t> factors = PrimeFactors(p - 1);
  for (size_t g = 2;; ++g) {
    if (std::all_of(factors.begin(), factors.end(),
                    [&](size_t f) { return PowerMod(g, (p - 1) / f, p) != 1; })) {
      return g;
    }
  }
}

}  // namespace

// Rader's transform of a prime length p: with g a generator modulo p, output
// g^-m is input 0 plus the cyclic convolution of the inputs g^j (j < p - 1)
// with the roots of the exponents g^-d, at m. The convolution runs through
// `plan` (length p - 1, unscaled) as forward transform, product with the
// kernel's transform, and forward transform of the conjugate (conjugated back
// when the outputs are written).
struct LinePlan::RaderStage {
  LinePlan plan;
  std::vector<size_t> gathered;   // g^j mod p for j < p - 1
  std::vector<size_t> scattered;  // g^-m mod p for m < p - 1
  std::vector<double> kernel_re;  // the kernel's transform, divided by p - 1
  std::vector<double> kernel_im;

  RaderStage(size_t p, double sign) : plan(p - 1, -1.0, 1.0) {
    const size_t m = p - 1;
    const size_t g = PrimitiveRoot(p);
    const size_t g_inverse = PowerMod(g, p - 2, p);
    gathered.resize(m);
    scattered.resize(m);
    size_t forward = 1;
    size_t backward = 1;
    for (size_t j = 0; j < m; ++j) {
      gathered[j] = forward;
      scattered[j] = backward;
      forward = forward * g % p;
      backward = backward * g_inverse % p;
    }
    // The kernel goes through the plan in lane 0 of its buffer.
    std::vector<double>& buffer = plan.a_;
    std::fill(buffer.begin(), buffer.end(), 0.0);
    for (size_t d = 0; d < m; ++d) {
      Root(scattered[d], p, sign, buffer[d * 2 * B], buffer[d * 2 * B + B]);
    }
    const double* transformed = plan.RunStages(plan.a_.data(), plan.b_.data());
    kernel_re.resize(m);
    kernel_im.resize(m);
    for (size_t d = 0; d < m; ++d) {
      kernel_re[d] = transformed[d * 2 * B] / static_cast<double>(m);
      kernel_im[d] = transformed[d * 2 * B + B] / static_cast<double>(m);
    }
  }
};

LinePlan::LinePlan(size_t n, int dir)
    : LinePlan(n, dir == 1 ? -1.0 : 1.0, dir == 1 ? 1.0 / static_cast<double>(n) : 1.0) {}

LinePlan::LinePlan(size_t n, double sign, double scale) : n_(n), sign_(sign), scale_(scale) {
  size_t before = 1;
  size_t widest_odd = 0;
  for (size_t p : Radices(n)) {
    Stage stage;
    stage.radix = p;
    stage.before = before;
    stage.after = n / (before * p);
    const size_t span = before * p;
    stage.twiddle_re.resize(before * (p - 1));
    stage.twiddle_im.resize(before * (p - 1));
    for (size_t k = 0; k < before; ++k) {
      for (size_t t = 1; t < p; ++t) {
        const size_t at = k * (p - 1) + t - 1;
        Root(t * k, span, sign_, stage.twiddle_re[at], stage.twiddle_im[at]);
      }
    }
    if (p > kLargestDirectRadix) {
      stage.rader = std::make_unique<RaderStage>(p, sign_);
    } else if (p > 4) {
      stage.root_re.resize(p);
      stage.root_im.resize(p);
      for (size_t m = 0; m < p; ++m) {
        Root(m, p, sign_, stage.root_re[m], stage.root_im[m]);
      }
      widest_odd = std::max(widest_odd, p);
    }
    stages_.push_back(std::move(stage));
    before *= p;
  }
  a_.assign(n * 2 * B, 0.0);
  b_.assign(n * 2 * B, 0.0);
  odd_.assign(widest_odd * 2 * B * 2, 0.0);
}

LinePlan::~LinePlan() = default;

namespace {

struct StageData {
  size_t before;
  size_t after;
  const double* twiddle_re;
  const double* twiddle_im;
};

// One value per line of the batch. The butterflies are written on whole lane
// vectors so they compile to vector instructions on every target; where the
// processor has AVX2 the stages run a copy built for it (same IEEE operations,
// same results, no fused multiply-adds).
typedef double Lanes __attribute__((vector_size(B * sizeof(double)), aligned(sizeof(double))));

#if defined(__x86_64__) && !defined(ORVEX_SANITIZE_ADDRESS) && !defined(ORVEX_SANITIZE_THREAD)
#define ORVEX_STAGE_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define ORVEX_STAGE_CLONES
#endif

#define ORVEX_LANES_INLINE inline __attribute__((always_inline))

struct Complex {
  Lanes re;
  Lanes im;
};
static_assert(sizeof(Complex) == 2 * B * sizeof(double));

// Entry e of a buffer: its real lanes, then its imaginary lanes. No bare lane
// vector is passed or returned, not even inline: its calling convention
// differs with and without AVX (GCC notes that on every build), while the
// struct goes through memory on both. Each half is copied on its own: a copy
// of the whole struct came out as 16-byte pieces through the stack, which
// made the whole transform four to five times slower.
ORVEX_LANES_INLINE Complex LoadAt(const double* buffer, size_t e) {
  Complex v;
  std::memcpy(&v.re, buffer + e * 2 * B, sizeof v.re);
  std::memcpy(&v.im, buffer + e * 2 * B + B, sizeof v.im);
  return v;
}

ORVEX_LANES_INLINE void StoreAt(double* buffer, size_t e, const Complex& v) {
  std::memcpy(buffer + e * 2 * B, &v.re, sizeof v.re);
  std::memcpy(buffer + e * 2 * B + B, &v.im, sizeof v.im);
}

ORVEX_LANES_INLINE Complex Twiddled(Complex a, double wr, double wi) {
  return {a.re * wr - a.im * wi, a.re * wi + a.im * wr};
}

ORVEX_LANES_INLINE Complex operator+(Complex a, Complex b) {
  return {a.re + b.re, a.im + b.im};
}

ORVEX_LANES_INLINE Complex operator-(Complex a, Complex b) {
  return {a.re - b.re, a.im - b.im};
}

ORVEX_STAGE_CLONES
void Radix2(const StageData& s, const double* in, double* out) {
  const size_t L = s.before;
  const size_t r = s.after;
  for (size_t q = 0; q < r; ++q) {
    for (size_t k = 0; k < L; ++k) {
      const Complex a = LoadAt(in, q * L + k);
      const Complex b = Twiddled(LoadAt(in, (q + r) * L + k), s.twiddle_re[k], s.twiddle_im[k]);
      const size_t o0 = q * L * 2 + k;
      StoreAt(out, o0, a + b);
      StoreAt(out, o0 + L, a - b);
    }
  }
}

ORVEX_STAGE_CLONES
void Radix3(const StageData& s, double sign, const double* in, double* out) {
  const size_t L = s.before;
  const size_t r = s.after;
  const double c = sign * std::sqrt(3.0) / 2.0;
  for (size_t q = 0; q < r; ++q) {
    for (size_t k = 0; k < L; ++k) {
      const Complex a0 = LoadAt(in, q * L + k);
      const Complex a1 =
          Twiddled(LoadAt(in, (q + r) * L + k), s.twiddle_re[k * 2], s.twiddle_im[k * 2]);
      const Complex a2 = Twiddled(LoadAt(in, (q + 2 * r) * L + k), s.twiddle_re[k * 2 + 1],
                                  s.twiddle_im[k * 2 + 1]);
      const Complex u = a1 + a2;
      const Complex v = a1 - a2;
      const Complex m{a0.re - 0.5 * u.re, a0.im - 0.5 * u.im};
      // m plus and minus (sign i sqrt(3) / 2) v.
      const Complex turn{-c * v.im, c * v.re};
      const size_t o0 = q * L * 3 + k;
      StoreAt(out, o0, a0 + u);
      StoreAt(out, o0 + L, m + turn);
      StoreAt(out, o0 + 2 * L, m - turn);
    }
  }
}

ORVEX_STAGE_CLONES
void Radix4(const StageData& s, double sign, const double* in, double* out) {
  const size_t L = s.before;
  const size_t r = s.after;
  for (size_t q = 0; q < r; ++q) {
    for (size_t k = 0; k < L; ++k) {
      const double* w_re = s.twiddle_re + k * 3;
      const double* w_im = s.twiddle_im + k * 3;
      const Complex a0 = LoadAt(in, q * L + k);
      const Complex a1 = Twiddled(LoadAt(in, (q + r) * L + k), w_re[0], w_im[0]);
      const Complex a2 = Twiddled(LoadAt(in, (q + 2 * r) * L + k), w_re[1], w_im[1]);
      const Complex a3 = Twiddled(LoadAt(in, (q + 3 * r) * L + k), w_re[2], w_im[2]);
      const Complex t0 = a0 + a2;
      const Complex t1 = a0 - a2;
      const Complex t2 = a1 + a3;
      const Complex t3 = a1 - a3;
      // (a0 - a2) plus and minus (sign i) (a1 - a3).
      const Complex turn{-sign * t3.im, sign * t3.re};
      const size_t o0 = q * L * 4 + k;
      StoreAt(out, o0, t0 + t2);
      StoreAt(out, o0 + L, t1 + turn);
      StoreAt(out, o0 + 2 * L, t0 - t2);
      StoreAt(out, o0 + 3 * L, t1 - turn);
    }
  }
}

// An odd prime radix p: the outputs s and p - s share the sums and
// differences of the inputs t and p - t.
ORVEX_STAGE_CLONES
void RadixOdd(const StageData& s, size_t p, const double* root_re, const double* root_im,
              double* work, const double* in, double* out) {
  const size_t L = s.before;
  const size_t r = s.after;
  const size_t half = p / 2;
  double* a = work;                     // the twiddled inputs, p entries
  double* sums = work + p * 2 * B;      // of inputs t and p - t, half entries
  double* diffs = sums + half * 2 * B;  // likewise their differences
  for (size_t q = 0; q < r; ++q) {
    for (size_t k = 0; k < L; ++k) {
      const Complex a0 = LoadAt(in, q * L + k);
      for (size_t t = 1; t < p; ++t) {
        const size_t w = k * (p - 1) + t - 1;
        StoreAt(a, t, Twiddled(LoadAt(in, (q + t * r) * L + k), s.twiddle_re[w], s.twiddle_im[w]));
      }
      Complex sum = a0;
      for (size_t t = 1; t <= half; ++t) {
        const Complex x = LoadAt(a, t);
        const Complex y = LoadAt(a, p - t);
        StoreAt(sums, t - 1, x + y);
        StoreAt(diffs, t - 1, x - y);
        sum = sum + (x + y);
      }
      const size_t out0 = q * L * p + k;
      StoreAt(out, out0, sum);
      for (size_t m = 1; m <= half; ++m) {
        Complex even = a0;
        Complex odd{Lanes{}, Lanes{}};
        size_t at = 0;
        for (size_t t = 1; t <= half; ++t) {
          at += m;
          at -= at >= p ? p : 0;
          const double c = root_re[at];
          const double sn = root_im[at];
          const Complex u = LoadAt(sums, t - 1);
          const Complex v = LoadAt(diffs, t - 1);
          even.re += c * u.re;
          even.im += c * u.im;
          odd.re -= sn * v.im;
          odd.im += sn * v.re;
        }
        StoreAt(out, out0 + m * L, even + odd);
        StoreAt(out, out0 + (p - m) * L, even - odd);
      }
    }
  }
}

// The inputs of a Rader butterfly in generator order, twiddled: entry j of
// `work` is input g^j, which lies at `first` + g^j * `step` entries.
ORVEX_STAGE_CLONES
void RaderGather(const size_t* gathered, size_t p, const double* first, size_t step,
                 const double* w_re, const double* w_im, double* work) {
  for (size_t j = 0; j + 1 < p; ++j) {
    const size_t t = gathered[j];
    StoreAt(work, j, Twiddled(LoadAt(first, t * step), w_re[t - 1], w_im[t - 1]));
  }
}

// The spectrum times the kernel's, conjugated for the transform back.
ORVEX_STAGE_CLONES
void RaderMultiply(const double* kernel_re, const double* kernel_im, size_t m, double* spectrum) {
  for (size_t j = 0; j < m; ++j) {
    const Complex z = LoadAt(spectrum, j);
    const Complex product = Twiddled(z, kernel_re[j], kernel_im[j]);
    StoreAt(spectrum, j, {product.re, -product.im});
  }
}

// Output g^-m of the butterfly, at `out` + g^-m * `step` entries: input 0
// (the entry at `first`) plus the conjugate of the convolution at m.
ORVEX_STAGE_CLONES
void RaderScatter(const size_t* scattered, size_t p, const double* convolved,
                  const double* first_entry, size_t step, double* out) {
  const Complex first = LoadAt(first_entry, 0);
  for (size_t m = 0; m + 1 < p; ++m) {
    const Complex c = LoadAt(convolved, m);
    StoreAt(out, scattered[m] * step, {first.re + c.re, first.im - c.im});
  }
}

// A full batch of lines that lie side by side (the column pass): entry k is
// the lanes' neighbouring values at point k, one vector from each array.
ORVEX_STAGE_CLONES
void GatherSideBySide(const double* re, const double* im, std::ptrdiff_t point_stride, size_t n,
                      double* out) {
  const auto count = static_cast<std::ptrdiff_t>(n);
  // Each point is on a new page, which the processor does not fetch ahead by
  // itself.
  for (std::ptrdiff_t k = 0; k < count; ++k) {
    if (k + kFetchAhead < count) {
      __builtin_prefetch(re + (k + kFetchAhead) * point_stride);
      __builtin_prefetch(im + (k + kFetchAhead) * point_stride);
    }
    Complex v;
    std::memcpy(&v.re, re + k * point_stride, sizeof v.re);
    std::memcpy(&v.im, im + k * point_stride, sizeof v.im);
    StoreAt(out, static_cast<size_t>(k), v);
  }
}

ORVEX_STAGE_CLONES
void ScatterSideBySide(const double* result, double scale, size_t n, double* re, double* im,
                       std::ptrdiff_t point_stride) {
  const auto count = static_cast<std::ptrdiff_t>(n);
  for (std::ptrdiff_t k = 0; k < count; ++k) {
    if (k + kFetchAhead < count) {
      __builtin_prefetch(re + (k + kFetchAhead) * point_stride, 1);
      __builtin_prefetch(im + (k + kFetchAhead) * point_stride, 1);
    }
    const Complex v = LoadAt(result, static_cast<size_t>(k));
    const Lanes scaled_re = v.re * scale;
    const Lanes scaled_im = v.im * scale;
    std::memcpy(re + k * point_stride, &scaled_re, sizeof scaled_re);
    std::memcpy(im + k * point_stride, &scaled_im, sizeof scaled_im);
  }
}

// Four rows of four values to four columns: row l's value j becomes lane l of
// vector j. Its own inverse.
struct Block {
  Lanes v[B];
};
static_assert(B == 4, "the transposition is written for four lanes");

ORVEX_LANES_INLINE Block Transposed(const Block& in) {
  const Lanes t0 = __builtin_shufflevector(in.v[0], in.v[1], 0, 4, 2, 6);
  const Lanes t1 = __builtin_shufflevector(in.v[0], in.v[1], 1, 5, 3, 7);
  const Lanes t2 = __builtin_shufflevector(in.v[2], in.v[3], 0, 4, 2, 6);
  const Lanes t3 = __builtin_shufflevector(in.v[2], in.v[3], 1, 5, 3, 7);
  return {{__builtin_shufflevector(t0, t2, 0, 1, 4, 5), __builtin_shufflevector(t1, t3, 0, 1, 4, 5),
           __builtin_shufflevector(t0, t2, 2, 3, 6, 7),
           __builtin_shufflevector(t1, t3, 2, 3, 6, 7)}};
}

// Block of points k .. k + 3 of the four lines of `values`.
ORVEX_LANES_INLINE Block LoadBlock(const double* values, std::ptrdiff_t lane_stride,
                                   std::ptrdiff_t k) {
  Block rows;
  for (size_t l = 0; l < B; ++l) {
    std::memcpy(&rows.v[l], values + static_cast<std::ptrdiff_t>(l) * lane_stride + k,
                sizeof rows.v[l]);
  }
  return Transposed(rows);
}

// A full batch of lines that lie one after another (the row pass): blocks of
// four points of the four lines are transposed into four entries.
ORVEX_STAGE_CLONES
void GatherAcross(const double* re, const double* im, std::ptrdiff_t lane_stride, size_t n,
                  double* out) {
  const auto count = static_cast<std::ptrdiff_t>(n);
  const auto step = static_cast<std::ptrdiff_t>(B);
  std::ptrdiff_t k = 0;
  for (; k + step <= count; k += step) {
    const Block block_re = LoadBlock(re, lane_stride, k);
    const Block block_im = LoadBlock(im, lane_stride, k);
    for (size_t j = 0; j < B; ++j) {
      StoreAt(out, static_cast<size_t>(k) + j, {block_re.v[j], block_im.v[j]});
    }
  }
  for (; k < count; ++k) {
    for (std::ptrdiff_t l = 0; l < step; ++l) {
      out[k * 2 * step + l] = re[l * lane_stride + k];
      out[k * 2 * step + step + l] = im[l * lane_stride + k];
    }
  }
}

ORVEX_LANES_INLINE void StoreBlock(const Block& columns, double scale, double* values,
                                   std::ptrdiff_t lane_stride, std::ptrdiff_t k) {
  const Block rows = Transposed(columns);
  for (size_t l = 0; l < B; ++l) {
    const Lanes scaled = rows.v[l] * scale;
    std::memcpy(values + static_cast<std::ptrdiff_t>(l) * lane_stride + k, &scaled, sizeof scaled);
  }
}

ORVEX_STAGE_CLONES
void ScatterAcross(const double* result, double scale, size_t n, double* re, double* im,
                   std::ptrdiff_t lane_stride) {
  const auto count = static_cast<std::ptrdiff_t>(n);
  const auto step = static_cast<std::ptrdiff_t>(B);
  std::ptrdiff_t k = 0;
  for (; k + step <= count; k += step) {
    Block block_re, block_im;
    for (size_t j = 0; j < B; ++j) {
      const Complex v = LoadAt(result, static_cast<size_t>(k) + j);
      block_re.v[j] = v.re;
      block_im.v[j] = v.im;
    }
    StoreBlock(block_re, scale, re, lane_stride, k);
    StoreBlock(block_im, scale, im, lane_stride, k);
  }
  for (; k < count; ++k) {
    for (std::ptrdiff_t l = 0; l < step; ++l) {
      re[l * lane_stride + k] = result[k * 2 * step + l] * scale;
      im[l * lane_stride + k] = result[k * 2 * step + step + l] * scale;
    }
  }
}

}  // namespace

void LinePlan::Gather(const double* re, const double* im, std::ptrdiff_t point_stride,
                      std::ptrdiff_t lane_stride, size_t lanes) {
  if (lanes == B && lane_stride == 1) {
    GatherSideBySide(re, im, point_stride, n_, a_.data());
    return;
  }
  if (lanes == B && point_stride == 1) {
    GatherAcross(re, im, lane_stride, n_, a_.data());
    return;
  }
  const auto n = static_cast<std::ptrdiff_t>(n_);
  const auto lane_count = static_cast<std::ptrdiff_t>(lanes);
  double* out = a_.data();
  if (lanes < B) {
    std::fill(a_.begin(), a_.end(), 0.0);
  }
  for (std::ptrdiff_t l = 0; l < lane_count; ++l) {
    for (std::ptrdiff_t k = 0; k < n; ++k) {
      out[k * 2 * B + l] = re[k * point_stride + l * lane_stride];
      out[k * 2 * B + B + l] = im[k * point_stride + l * lane_stride];
    }
  }
}

void LinePlan::Scatter(const double* result, double* re, double* im, std::ptrdiff_t point_stride,
                       std::ptrdiff_t lane_stride, size_t lanes) const {
  if (lanes == B && lane_stride == 1) {
    ScatterSideBySide(result, scale_, n_, re, im, point_stride);
    return;
  }
  if (lanes == B && point_stride == 1) {
    ScatterAcross(result, scale_, n_, re, im, lane_stride);
    return;
  }
  const auto n = static_cast<std::ptrdiff_t>(n_);
  const auto lane_count = static_cast<std::ptrdiff_t>(lanes);
  for (std::ptrdiff_t l = 0; l < lane_count; ++l) {
    for (std::ptrdiff_t k = 0; k < n; ++k) {
      re[k * point_stride + l * lane_stride] = result[k * 2 * B + l] * scale_;
      im[k * point_stride + l * lane_stride] = result[k * 2 * B + B + l] * scale_;
    }
  }
}

void LinePlan::RunStage(const Stage& stage, const double* in, double* out) {
  if (stage.rader) {
    RunRader(stage, in, out);
    return;
  }
  const StageData data{stage.before, stage.after, stage.twiddle_re.data(), stage.twiddle_im.data()};
  switch (stage.radix) {
    case 2:
      Radix2(data, in, out);
      break;
    case 3:
      Radix3(data, sign_, in, out);
      break;
    case 4:
      Radix4(data, sign_, in, out);
      break;
    default:
      RadixOdd(data, stage.radix, stage.root_re.data(), stage.root_im.data(), odd_.data(), in, out);
      break;
  }
}

void LinePlan::RunRader(const Stage& stage, const double* in, double* out) {
  RaderStage& rader = *stage.rader;  // its plan's buffers are worked in
  LinePlan& plan = rader.plan;
  const size_t p = stage.radix;
  const size_t L = stage.before;
  const size_t r = stage.after;
  double* const buffers[2] = {plan.a_.data(), plan.b_.data()};
  for (size_t q = 0; q < r; ++q) {
    for (size_t k = 0; k < L; ++k) {
      const double* w_re = stage.twiddle_re.data() + k * (p - 1);
      const double* w_im = stage.twiddle_im.data() + k * (p - 1);
      RaderGather(rader.gathered.data(), p, in + (q * L + k) * 2 * B, r * L, w_re, w_im,
                  buffers[0]);
      double* spectrum = plan.RunStages(buffers[0], buffers[1]);
      const Complex first = LoadAt(in, q * L + k);
      StoreAt(out, q * L * p + k, first + LoadAt(spectrum, 0));
      RaderMultiply(rader.kernel_re.data(), rader.kernel_im.data(), p - 1, spectrum);
      double* convolved =
          plan.RunStages(spectrum, spectrum == buffers[0] ? buffers[1] : buffers[0]);
      RaderScatter(rader.scattered.data(), p, convolved, in + (q * L + k) * 2 * B, L,
                   out + (q * L * p + k) * 2 * B);
    }
  }
}

double* LinePlan::RunStages(double* first, double* second) {
  for (const Stage& stage : stages_) {
    RunStage(stage, first, second);
    std::swap(first, second);
  }
  return first;
}

void LinePlan::Transform(double* re, double* im, std::ptrdiff_t point_stride,
                         std::ptrdiff_t lane_stride, size_t lanes) {
  Gather(re, im, point_stride, lane_stride, lanes);
  const double* result = RunStages(a_.data(), b_.data());
  Scatter(result, re, im, point_stride, lane_stride, lanes);
}

size_t PaddedStride(size_t w) {
  // Rows whose length is a multiple of a large power of two would put the
  // points of a column in the same cache sets.
  constexpr size_t kAlias = 32;
  return w >= 2 * kAlias && w % kAlias == 0 ? w + LinePlan::kLanes : w;
}

bool TransformRowsAndColumns(double* re, double* im, size_t w, size_t h, size_t stride, int dir,
                             const GridProgress& progress) {
  LinePlan rows(w, dir);
  const auto row_stride = static_cast<std::ptrdiff_t>(stride);
  for (size_t y = 0; y < h; y += LinePlan::kLanes) {
    const size_t lanes = std::min(LinePlan::kLanes, h - y);
    rows.Transform(re + y * stride, im + y * stride, 1, row_stride, lanes);
    if (progress && !progress(GridPass::kRows, y + lanes, h)) {
      return false;
    }
  }
  LinePlan columns(h, dir);
  for (size_t x = 0; x < w; x += LinePlan::kLanes) {
    const size_t lanes = std::min(LinePlan::kLanes, w - x);
    columns.Transform(re + x, im + x, row_stride, 1, lanes);
    if (progress && !progress(GridPass::kColumns, x + lanes, w)) {
      return false;
    }
  }
  return true;
}

}  // namespace imaging
