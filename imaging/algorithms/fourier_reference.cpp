// CxImage: the one-dimensional transforms as the program has always computed
// them: radix-2 in place for powers of two, the direct sum otherwise. The
// two-dimensional transform runs a faster equivalent (fourier_fast.h); these
// stay the reference it is checked against.
#include <cmath>
#include <cstdint>
#include <utility>

#include "imagekit/ximage.h"

namespace {

// 2 pi as a single-precision constant: the direct transform's angles use it.
constexpr double kTwoPiSingle = 6.2831854820251465;

}  // namespace

bool CxImage::IsPowerof2(long x) {
  if (x < 1) {
    return false;
  }
  std::uint64_t power = 1;
  while (power < static_cast<std::uint64_t>(x)) {
    power <<= 1;
  }
  return power == static_cast<std::uint64_t>(x);
}

bool CxImage::FFT(int dir, int m, double* x, double* y) {
  const long n = 1L << m;
  // Bit-reversal reordering.
  long j = 0;
  for (long i = 0; i < n - 1; ++i) {
    if (i < j) {
      std::swap(x[i], x[j]);
      std::swap(y[i], y[j]);
    }
    long k = n >> 1;
    while (k <= j) {
      j -= k;
      k >>= 1;
    }
    j += k;
  }
  // Butterflies, the twiddle factor advanced by recurrence.
  double c1 = -1.0;
  double c2 = 0.0;
  long l2 = 1;
  for (int stage = 0; stage < m; ++stage) {
    const long l1 = l2;
    l2 <<= 1;
    double u1 = 1.0;
    double u2 = 0.0;
    for (long jj = 0; jj < l1; ++jj) {
      for (long i = jj; i < n; i += l2) {
        const long i1 = i + l1;
        const double t1 = u1 * x[i1] - u2 * y[i1];
        const double t2 = u1 * y[i1] + u2 * x[i1];
        x[i1] = x[i] - t1;
        y[i1] = y[i] - t2;
        x[i] += t1;
        y[i] += t2;
      }
      const double z = u1 * c1 - u2 * c2;
      u2 = u1 * c2 + u2 * c1;
      u1 = z;
    }
    c2 = std::sqrt((1.0 - c1) / 2.0);
    if (dir == 1) {
      c2 = -c2;
    }
    c1 = std::sqrt((1.0 + c1) / 2.0);
  }
  // The forward transform carries the 1 / n factor.
  if (dir == 1) {
    for (long i = 0; i < n; ++i) {
      x[i] /= static_cast<double>(n);
      y[i] /= static_cast<double>(n);
    }
  }
  return true;
}

bool CxImage::DFT(int dir, long m, double* x1, double* y1, double* x2, double* y2) {
  for (long i = 0; i < m; ++i) {
    x2[i] = 0.0;
    y2[i] = 0.0;
    const double arg = static_cast<double>(-dir * i) * kTwoPiSingle / static_cast<double>(m);
    for (long k = 0; k < m; ++k) {
      const double c = std::cos(static_cast<double>(k) * arg);
      const double s = std::sin(static_cast<double>(k) * arg);
      x2[i] += x1[k] * c - y1[k] * s;
      y2[i] += x1[k] * s + y1[k] * c;
    }
  }
  for (long i = 0; i < m; ++i) {
    if (dir == 1) {
      x1[i] = x2[i] / static_cast<double>(m);
      y1[i] = y2[i] / static_cast<double>(m);
    } else {
      x1[i] = x2[i];
      y1[i] = y2[i];
    }
  }
  return true;
}
