// The Fourier transforms: the one-dimensional reference transforms, FFT2's
// preparation, gain and pictures, and the fast transform FFT2 runs, checked
// line by line against the direct sum in long double and as FFT2 against FFT2
// on the reference transforms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "algorithm_pictures.h"
#include "imagekit/ximage.h"
#include "imaging/algorithms/fourier_2d.h"
#include "imaging/algorithms/fourier_fast.h"

namespace {

using algorithms_test::Levels;
using algorithms_test::LevelsOf;
using algorithms_test::SamePicture;

TEST(OneDimensional, LengthFourByHand) {
  // Forward: exp(-2 pi i jk / 4), divided by 4.
  double x[4] = {1, 2, 3, 4};
  double y[4] = {0, 0, 0, 0};
  ASSERT_TRUE(CxImage::FFT(1, 2, x, y));
  const double want_x[4] = {2.5, -0.5, -0.5, -0.5};
  const double want_y[4] = {0.0, 0.5, 0.0, -0.5};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(x[i], want_x[i], 1e-12) << i;
    EXPECT_NEAR(y[i], want_y[i], 1e-12) << i;
  }
  // The inverse carries no factor.
  ASSERT_TRUE(CxImage::FFT(-1, 2, x, y));
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(x[i], i + 1.0, 1e-12);
    EXPECT_NEAR(y[i], 0.0, 1e-12);
  }
}

TEST(OneDimensional, RadixTwoEqualsTheDirectSum) {
  // The direct sum's angles use 2 pi in single precision: the two agree to
  // about 1e-6 of the size of the result.
  std::mt19937 gen(11);
  std::uniform_real_distribution<double> value(-128.0, 127.0);
  for (int dir : {1, -1}) {
    double fx[8], fy[8], dx[8], dy[8], sx[8], sy[8];
    double size = 0.0;
    for (int i = 0; i < 8; ++i) {
      fx[i] = dx[i] = value(gen);
      fy[i] = dy[i] = value(gen);
      size += std::abs(fx[i]) + std::abs(fy[i]);
    }
    if (dir == 1) {
      size /= 8;
    }
    CxImage::FFT(dir, 3, fx, fy);
    CxImage::DFT(dir, 8, dx, dy, sx, sy);
    for (int i = 0; i < 8; ++i) {
      EXPECT_NEAR(fx[i], dx[i], 1e-6 * size) << dir << " " << i;
      EXPECT_NEAR(fy[i], dy[i], 1e-6 * size) << dir << " " << i;
    }
  }
}

TEST(OneDimensional, PowersOfTwo) {
  for (long n : {1L, 2L, 256L, 1L << 31}) {
    EXPECT_TRUE(CxImage::IsPowerof2(n)) << n;
  }
  for (long n : {0L, 3L, 640L, -4L, (1L << 31) + 1}) {
    EXPECT_FALSE(CxImage::IsPowerof2(n)) << n;
  }
}

// The fast line transform against the direct sum in long double, relative to
// the largest coefficient: lengths summed directly, lengths with a prime
// factor above the largest direct radix (one Rader stage, Rader inside Rader
// as 1019 -> 509 -> 127, a large prime after small ones), both directions,
// four lines and fewer, along rows and down columns.
TEST(LinePlan, EveryLengthMatchesTheLongDoubleSumTo1e12) {
  using imaging::LinePlan;
  static_assert(LinePlan::kLargestDirectRadix < 37);
  // Powers of two, even and odd ones (ending in a radix 2), small and large
  // primes, their products.
  const size_t lengths[] = {1,   2,    3,    5,    8,    16,   31,   37,   97,   2 * 37, 3 * 41,
                            512, 1009, 1013, 1019, 1024, 1943, 2018, 2048, 2591, 2592};
  std::mt19937 gen(5);
  std::uniform_real_distribution<double> value(-128.0, 127.0);
  int variant = 0;
  for (size_t n : lengths) {
    for (int dir : {1, -1}) {
      ++variant;
      const size_t lanes = variant % 3 == 0 ? 3 : LinePlan::kLanes;
      const bool down_columns = variant % 2 == 0;
      // Point k of line l: along rows at l * n + k, down columns at k * lanes + l.
      const std::ptrdiff_t point_stride = down_columns ? static_cast<std::ptrdiff_t>(lanes) : 1;
      const std::ptrdiff_t lane_stride = down_columns ? 1 : static_cast<std::ptrdiff_t>(n);
      std::vector<double> re(n * lanes), im(n * lanes);
      for (size_t i = 0; i < re.size(); ++i) {
        re[i] = value(gen);
        im[i] = value(gen);
      }
      const std::vector<double> in_re = re, in_im = im;
      LinePlan plan(n, dir);
      plan.Transform(re.data(), im.data(), point_stride, lane_stride, lanes);

      // exp(-+2 pi i m / n), the forward direction scaled by 1 / n.
      const long double sign = dir == 1 ? -1.0L : 1.0L;
      std::vector<long double> cos_m(n), sin_m(n);
      for (size_t m = 0; m < n; ++m) {
        const long double angle = 2.0L * std::numbers::pi_v<long double> * m / n;
        cos_m[m] = std::cos(angle);
        sin_m[m] = sign * std::sin(angle);
      }
      const long double scale = dir == 1 ? 1.0L / n : 1.0L;
      double largest = 0.0, worst = 0.0;
      // Every line: a full batch is moved in and out through transpositions,
      // which could swap or drop lanes.
      for (size_t l = 0; l < lanes; ++l) {
        const auto at = [&](size_t k) { return k * point_stride + l * lane_stride; };
        for (size_t k = 0; k < n; ++k) {
          long double sum_re = 0, sum_im = 0;
          size_t m = 0;
          for (size_t j = 0; j < n; ++j) {
            const long double x = in_re[at(j)], y = in_im[at(j)];
            sum_re += x * cos_m[m] - y * sin_m[m];
            sum_im += x * sin_m[m] + y * cos_m[m];
            m += k;
            m -= m >= n ? n : 0;
          }
          const double want_re = static_cast<double>(sum_re * scale);
          const double want_im = static_cast<double>(sum_im * scale);
          largest = std::max(largest, std::hypot(want_re, want_im));
          worst = std::max(worst, std::hypot(re[at(k)] - want_re, im[at(k)] - want_im));
        }
      }
      EXPECT_LE(worst, 1e-12 * largest) << "length " << n << " dir " << dir << " lanes " << lanes
                                        << (down_columns ? " down columns" : " along rows");
    }
  }
}

CxImage Grey(long w, long h, int level) {
  return Levels(w, h, std::vector<int>(static_cast<size_t>(w * h), level), 8);
}

// A picture with shading and noise, 8-bit grey.
CxImage Photo(long w, long h, unsigned seed) {
  std::mt19937 gen(seed);
  std::vector<int> levels(static_cast<size_t>(w * h));
  for (long y = 0; y < h; ++y) {
    for (long x = 0; x < w; ++x) {
      const double shade = 128 + 60 * std::sin(x * 0.3) * std::cos(y * 0.2) + 30.0 * x / w;
      levels[static_cast<size_t>(y * w + x)] =
          std::clamp(static_cast<int>(shade) + static_cast<int>(gen() % 21) - 10, 0, 255);
    }
  }
  return Levels(w, h, levels, 8);
}

TEST(Fft2, UniformMiddleGreyIsZero) {
  // Forced from 3 x 3 to 4 x 4: an 8-bit grey picture stays 8-bit grey when
  // resampled, and the missing imaginary part is the number 0 too.
  CxImage owner;
  CxImage real = Grey(3, 3, 128);
  ASSERT_TRUE(owner.FFT2(&real, nullptr, nullptr, nullptr, 1, true, false));
  ASSERT_EQ(real.GetWidth(), 4u);
  EXPECT_EQ(real.GetBpp(), 8);
  EXPECT_EQ(LevelsOf(real, true), std::vector<int>(16, 128));

  CxImage magnitude = Grey(6, 5, 128);
  CxImage phase = Grey(6, 5, 128);
  ASSERT_TRUE(owner.FFT2(&magnitude, &phase, nullptr, nullptr, 1, false, true));
  EXPECT_EQ(LevelsOf(magnitude, true), std::vector<int>(30, 0));
  EXPECT_EQ(LevelsOf(phase, true), std::vector<int>(30, 128));
}

TEST(Fft2, ForcedSizesAreRaisedToPowersOfTwo) {
  CxImage owner;
  CxImage real = Photo(640, 480, 1);
  CxImage imag = Grey(640, 480, 128);
  ASSERT_TRUE(owner.FFT2(&real, &imag, nullptr, nullptr, 1, true, true));
  EXPECT_EQ(real.GetWidth(), 1024u);
  EXPECT_EQ(real.GetHeight(), 512u);
  EXPECT_EQ(imag.GetWidth(), 1024u);
  EXPECT_EQ(owner.GetProgress(), 100);
}

TEST(Fft2, ForwardThenInverseGivesTheInputBack) {
  // Two points of +-64: every coefficient (and gain 0.25 of a 4 x 4 picture)
  // is a whole number, so the 8-bit pictures lose nothing on the way.
  std::vector<int> levels(16, 128);
  levels[0] = 192;
  levels[6] = 64;
  CxImage real = Levels(4, 4, levels, 8);
  CxImage imag = Grey(4, 4, 128);
  CxImage owner;
  ASSERT_TRUE(owner.FFT2(&real, &imag, nullptr, nullptr, 1, false, false));
  EXPECT_NE(LevelsOf(real, true), levels);
  ASSERT_TRUE(owner.FFT2(&real, &imag, nullptr, nullptr, -1, false, false));
  EXPECT_EQ(LevelsOf(real, true), levels);
  EXPECT_EQ(LevelsOf(imag, true), std::vector<int>(16, 128));
}

TEST(Fft2, GainAndMagnitudePictures) {
  // 32 x 32 gives gain 2; with magnitude 8. A single point of +10 in the
  // middle has modulus 10 / 1024 everywhere.
  std::vector<int> levels(32 * 32, 128);
  levels[0] = 138;
  CxImage plain = Levels(32, 32, levels, 8);
  CxImage owner;
  ASSERT_TRUE(owner.FFT2(&plain, nullptr, nullptr, nullptr, 1, false, false));
  const double z = 10.0 / 1024;
  EXPECT_EQ(plain.GetPixelIndex(0, 0), static_cast<int>(128 + 2 * z));
  CxImage magnitude = Levels(32, 32, levels, 8);
  CxImage phase = Grey(32, 32, 128);
  ASSERT_TRUE(owner.FFT2(&magnitude, &phase, nullptr, nullptr, 1, false, true));
  const int expected = std::clamp(static_cast<int>(8 * (3 + std::log(z))), 0, 255);
  EXPECT_EQ(magnitude.GetPixelIndex(5, 7), expected);
  EXPECT_EQ(phase.GetPixelIndex(0, 0), 128);
}

TEST(Fft2, DestinationsAndSources) {
  const CxImage source = Photo(8, 8, 2);
  CxImage real(source);
  const CxImage blank = Grey(8, 8, 128);
  CxImage imag(blank);
  CxImage dst_real = Grey(1, 1, 0), dst_imag;
  CxImage owner;
  ASSERT_TRUE(owner.FFT2(&real, &imag, &dst_real, &dst_imag, 1, false, false));
  EXPECT_TRUE(SamePicture(real, source));
  EXPECT_TRUE(SamePicture(imag, blank));
  EXPECT_EQ(dst_real.GetWidth(), 8u);
  EXPECT_EQ(dst_imag.GetWidth(), 8u);
  // A colour source is taken by its grey levels.
  CxImage colour(source);
  ASSERT_TRUE(colour.IncreaseBpp(24));
  CxImage from_colour;
  ASSERT_TRUE(owner.FFT2(&colour, nullptr, &from_colour, nullptr, 1, false, false));
  EXPECT_TRUE(SamePicture(from_colour, dst_real));
  // A destination without its source is transformed from its own pixels; an
  // empty one has none to give.
  CxImage imag_only(source);
  CxImage real_out(source);
  ASSERT_TRUE(owner.FFT2(nullptr, &imag_only, &real_out, nullptr, 1, false, false));
  EXPECT_EQ(real_out.GetWidth(), 8u);
  CxImage empty_out;
  EXPECT_FALSE(owner.FFT2(nullptr, &imag_only, &empty_out, nullptr, 1, false, false));
}

TEST(Fft2, RefusalsChangeNothing) {
  CxImage owner;
  CxImage real = Photo(16, 16, 3);
  const CxImage before(real);
  EXPECT_FALSE(owner.FFT2(nullptr, nullptr, &real, nullptr, 1, true, true));
  CxImage empty;
  EXPECT_FALSE(owner.FFT2(&empty, &real, nullptr, nullptr, 1, true, true));
  EXPECT_FALSE(owner.FFT2(&real, &empty, nullptr, nullptr, 1, true, true));
  EXPECT_TRUE(SamePicture(real, before));
  // A grid beyond the memory the owner allows.
  owner.SetMaxMemory(16 * 16 * 16 - 1);
  EXPECT_FALSE(owner.FFT2(&real, nullptr, nullptr, nullptr, 1, true, true));
  EXPECT_NE(std::string(owner.GetLastError()), "");
  EXPECT_TRUE(SamePicture(real, before));
  // Escape set before the first line: no result.
  CxImage stopped;
  stopped.SetEscape(1);
  EXPECT_FALSE(stopped.FFT2(&real, nullptr, nullptr, nullptr, 1, true, true));
  EXPECT_TRUE(SamePicture(real, before));
}

TEST(TransformRowsAndColumns, ProgressSeesEveryBatchAndAStopEndsTheTransformThere) {
  // FFT2 stops on the escape flag through this progress: every batch of rows
  // is reported, then every batch of columns, and a false answer ends the
  // transform at once, in either pass, without a later batch being reported.
  using imaging::GridPass;
  constexpr size_t w = 37, h = 29;  // 10 batches of columns, 8 of rows
  struct Call {
    GridPass pass;
    size_t done;
    size_t total;
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> all;
  for (size_t y = 4; y < h + 4; y += 4) {
    all.push_back({GridPass::kRows, std::min(y, h), h});
  }
  for (size_t x = 4; x < w + 4; x += 4) {
    all.push_back({GridPass::kColumns, std::min(x, w), w});
  }
  ASSERT_EQ(all.size(), 18u);
  const struct {
    size_t stop_after;  // calls until the one answered false; 0: never stopped
  } cases[] = {{1}, {7}, {8}, {9}, {17}, {18}, {0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "stopped at call " << c.stop_after);
    std::vector<double> re(w * h, 1.0), im(w * h, 0.0);
    std::vector<Call> seen;
    const bool finished = imaging::TransformRowsAndColumns(
        re.data(), im.data(), w, h, w, 1, [&](GridPass pass, size_t done, size_t total) {
          seen.push_back({pass, done, total});
          return seen.size() != c.stop_after;
        });
    EXPECT_EQ(finished, c.stop_after == 0);
    const size_t expected = c.stop_after == 0 ? all.size() : c.stop_after;
    EXPECT_TRUE(std::equal(seen.begin(), seen.end(), all.begin(), all.begin() + expected) &&
                seen.size() == expected);
  }
}

// FFT2 on the fast transform against FFT2 on the radix-2 and direct
// transforms: every pixel within one level; the phase only where the
// reference's real part is not negligible (elsewhere the angle is noise).
// Every size runs forced and not, in both directions; the magnitude pictures
// alternate, so that each of those four runs sees both kinds over the sizes.
struct Outputs {
  std::vector<int> real;
  std::vector<int> imag;
  std::vector<std::complex<double>> grid;
};

Outputs Transform(const CxImage& a, const CxImage* b, long dir, bool force, bool magnitude,
                  imaging::LineTransform how) {
  CxImage real(a);
  CxImage imag = b != nullptr
                     ? *b
                     : Grey(static_cast<long>(a.GetWidth()), static_cast<long>(a.GetHeight()), 128);
  CxImage owner;
  Outputs run;
  auto inspect = [&run](size_t w, size_t h, const auto& at) {
    for (size_t y = 0; y < h; ++y) {
      for (size_t x = 0; x < w; ++x) {
        run.grid.push_back(at(x, y));
      }
    }
  };
  EXPECT_TRUE(imaging::FourierTransform2D(owner, &real, &imag, nullptr, nullptr, dir, force,
                                          magnitude, how, inspect));
  run.real = LevelsOf(real, true);
  run.imag = LevelsOf(imag, true);
  return run;
}

TEST(Fft2Agreement, FastTransformMatchesTheReferenceWithinOneLevel) {
  // 97 and 101, 74 = 2 x 37 and 123 = 3 x 41 go through Rader's stages.
  const std::pair<long, long> sizes[] = {{1, 1},   {2, 3},    {5, 7},    {13, 17},  {31, 29},
                                         {64, 48}, {97, 101}, {74, 123}, {256, 256}};
  unsigned seed = 1;
  for (auto [w, h] : sizes) {
    const CxImage a = Photo(w, h, seed++);
    const CxImage b = Photo(w, h, seed++);
    for (bool force : {false, true}) {
      for (long dir : {1L, -1L}) {
        {
          const bool magnitude = (seed / 2 + force + (dir == 1)) % 2 == 0;
          const CxImage* imag = (w + h + dir) % 2 == 0 ? &b : nullptr;
          const Outputs ref =
              Transform(a, imag, dir, force, magnitude, imaging::LineTransform::kReference);
          const Outputs fast =
              Transform(a, imag, dir, force, magnitude, imaging::LineTransform::kFast);
          ASSERT_EQ(ref.real.size(), fast.real.size());
          const std::string label = std::to_string(w) + "x" + std::to_string(h) +
                                    (force ? " forced" : "") + " dir " + std::to_string(dir) +
                                    (magnitude ? " magnitude" : "");
          for (size_t i = 0; i < ref.real.size(); ++i) {
            ASSERT_LE(std::abs(ref.real[i] - fast.real[i]), 1) << label << " real at " << i;
            const std::complex<double> z = ref.grid[i];
            if (magnitude && !(std::abs(z.real()) > 1e-9 * std::abs(z))) {
              continue;
            }
            ASSERT_LE(std::abs(ref.imag[i] - fast.imag[i]), 1) << label << " imag at " << i;
          }
        }
      }
    }
  }
}

}  // namespace
