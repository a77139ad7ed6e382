// Resampling checked pixel by pixel against the plain formulas: every output
// pixel of the filtered resampling is the kernel-weighted sum of the source
// pixels around its centre (the kernel widened by the reduction factor when
// shrinking), and the nearest-pixel resampling copies the pixel under each
// output centre. Noise pictures of odd sizes at every depth, so that a
// misplaced tap or a wrong weight shows as a wrong pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "imagekit/ximage.h"

namespace {

// Kinds of source picture: bits per pixel and whether an alpha plane comes
// with it (32 bits: 24 and alpha).
struct Depth {
  const char* name;
  DWORD bpp;
  bool alpha;
};

constexpr Depth kDepths[] = {
    {"palette4", 4, false}, {"palette8", 8, false}, {"grey8", 8, false},
    {"rgb24", 24, false},   {"rgba32", 24, true},
};

// Every pixel different from its neighbours (a small linear congruential
// sequence), and for palette pictures a palette of unrelated colours.
CxImage Noise(long w, long h, const Depth& depth) {
  std::uint32_t state = 12345u + static_cast<std::uint32_t>(w * 31 + h);
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return static_cast<BYTE>(state >> 24);
  };
  CxImage image(static_cast<DWORD>(w), static_cast<DWORD>(h), depth.bpp);
  if (depth.bpp <= 8) {
    const bool grey = std::string(depth.name) == "grey8";
    for (DWORD i = 0; i < image.GetNumColors(); ++i) {
      const BYTE v = static_cast<BYTE>(i);
      image.SetPaletteColor(static_cast<BYTE>(i), grey ? v : next(), grey ? v : next(),
                            grey ? v : next());
    }
  }
  if (depth.alpha) {
    image.AlphaCreate();
  }
  for (long y = 0; y < h; ++y) {
    for (long x = 0; x < w; ++x) {
      if (depth.bpp <= 8) {
        image.SetPixelIndex(x, y, static_cast<BYTE>(next() % image.GetNumColors()));
      } else {
        image.SetPixelColor(x, y, RGBQUAD{next(), next(), next(), 0});
      }
      if (depth.alpha) {
        image.AlphaSet(x, y, next());
      }
    }
  }
  return image;
}

double Kernel(InterpolationMethod method, double x) {
  x = std::fabs(x);
  switch (method) {
    case IM_BICUBIC2:  // Keys' cubic convolution, a = -0.5
      if (x < 1.0) {
        return 1.5 * x * x * x - 2.5 * x * x + 1.0;
      }
      return x < 2.0 ? -0.5 * x * x * x + 2.5 * x * x - 4.0 * x + 2.0 : 0.0;
    case IM_LANCZOS:
      if (x < 1e-9) {
        return 1.0;
      }
      return x < 3.0 ? 3.0 * std::sin(std::numbers::pi * x) * std::sin(std::numbers::pi * x / 3.0) /
                           (std::numbers::pi * std::numbers::pi * x * x)
                     : 0.0;
    default:  // triangle
      return std::max(0.0, 1.0 - x);
  }
}

double Radius(InterpolationMethod method) {
  return method == IM_BICUBIC2 ? 2.0 : (method == IM_LANCZOS ? 3.0 : 1.0);
}

// The source positions and normalised weights of output k along an axis of n
// pixels made into count.
std::vector<std::pair<long, double>> Taps(long k, long n, long count, InterpolationMethod method) {
  const double scale = static_cast<double>(n) / static_cast<double>(count);
  const double widen = std::max(1.0, scale);
  const double centre = (k + 0.5) * scale - 0.5;
  const double reach = Radius(method) * widen;
  std::vector<std::pair<long, double>> taps;
  double sum = 0.0;
  for (long i = static_cast<long>(std::ceil(centre - reach)); i <= centre + reach; ++i) {
    const double wv = Kernel(method, (i - centre) / widen);
    if (wv != 0.0) {
      taps.emplace_back(i, wv);
      sum += wv;
    }
  }
  for (auto& tap : taps) {
    tap.second /= sum;
  }
  return taps;
}

BYTE Rounded(double v) {
  return static_cast<BYTE>(std::clamp(std::floor(v + 0.5), 0.0, 255.0));
}

// The filtered resampling of source by the formula, 24 bits (and alpha when
// the source has it), outside pixels by the overflow method.
CxImage FilteredReference(const CxImage& source, long nw, long nh, InterpolationMethod method,
                          OverflowMethod overflow) {
  const long w = static_cast<long>(source.GetWidth());
  const long h = static_cast<long>(source.GetHeight());
  CxImage out(static_cast<DWORD>(nw), static_cast<DWORD>(nh), 24);
  if (source.AlphaIsValid()) {
    out.AlphaCreate();
  }
  for (long y = 0; y < nh; ++y) {
    const auto ty = Taps(y, h, nh, method);
    for (long x = 0; x < nw; ++x) {
      const auto tx = Taps(x, w, nw, method);
      double sum[4] = {0, 0, 0, 0};
      for (const auto& [j, wy] : ty) {
        for (const auto& [i, wx] : tx) {
          const RGBQUAD c = source.GetPixelColorWithOverflow(i, j, overflow);
          const double wv = wx * wy;
          sum[0] += wv * c.rgbBlue;
          sum[1] += wv * c.rgbGreen;
          sum[2] += wv * c.rgbRed;
          sum[3] += wv * c.rgbReserved;
        }
      }
      out.SetPixelColor(x, y, RGBQUAD{Rounded(sum[0]), Rounded(sum[1]), Rounded(sum[2]), 0});
      if (source.AlphaIsValid()) {
        out.AlphaSet(x, y, Rounded(sum[3]));
      }
    }
  }
  return out;
}

struct Worst {
  int difference = 0;
  long x = -1, y = -1;
};

Worst WorstPixel(const CxImage& a, const CxImage& b) {
  Worst worst;
  for (long y = 0; y < static_cast<long>(a.GetHeight()); ++y) {
    for (long x = 0; x < static_cast<long>(a.GetWidth()); ++x) {
      const RGBQUAD p = a.GetPixelColor(x, y, false);
      const RGBQUAD q = b.GetPixelColor(x, y, false);
      int d = std::max({std::abs(p.rgbRed - q.rgbRed), std::abs(p.rgbGreen - q.rgbGreen),
                        std::abs(p.rgbBlue - q.rgbBlue)});
      if (a.AlphaIsValid()) {
        d = std::max(d, std::abs(a.AlphaGet(x, y) - b.AlphaGet(x, y)));
      }
      if (d > worst.difference) {
        worst = {d, x, y};
      }
    }
  }
  return worst;
}

struct Size {
  long w, h, nw, nh;
};

// Halving (odd and even), other reductions (small and large factors, one
// axis only), enlargements, and one axis growing while the other shrinks.
constexpr Size kSizes[] = {
    {40, 30, 20, 15}, {37, 29, 18, 14}, {61, 45, 7, 5}, {33, 21, 33, 8},
    {17, 9, 34, 18},  {19, 23, 40, 11}, {5, 3, 11, 7},  {23, 17, 9, 16},
};

TEST(KitResampleReference, FilteredResamplingFollowsTheKernelSum) {
  for (const Depth& depth : kDepths) {
    for (const Size& s : kSizes) {
      const CxImage source = Noise(s.w, s.h, depth);
      for (InterpolationMethod method : {IM_BILINEAR, IM_BICUBIC2, IM_LANCZOS}) {
        for (OverflowMethod overflow : {OM_REPEAT, OM_BACKGROUND, OM_MIRROR, OM_WRAP}) {
          CxImage made(source);
          made.SetBkgndColor(RGBQUAD{30, 200, 90, 0});
          const CxImage reference = FilteredReference(made, s.nw, s.nh, method, overflow);
          ASSERT_TRUE(made.Resample2(s.nw, s.nh, method, overflow));
          ASSERT_EQ(made.GetWidth(), static_cast<DWORD>(s.nw));
          ASSERT_EQ(made.GetHeight(), static_cast<DWORD>(s.nh));
          ASSERT_EQ(made.AlphaIsValid(), depth.alpha);
          const Worst worst = WorstPixel(made, reference);
          // One level for the rounding of sums made in floats.
          EXPECT_LE(worst.difference, 1) << depth.name << " " << s.w << "x" << s.h << " -> " << s.nw
                                         << "x" << s.nh << " method " << method << " overflow "
                                         << overflow << " at " << worst.x << "," << worst.y;
        }
      }
    }
  }
}

TEST(KitResampleReference, NearestPixelCopiesThePixelUnderEachCentre) {
  for (const Depth& depth : kDepths) {
    for (const Size& s : kSizes) {
      const CxImage source = Noise(s.w, s.h, depth);
      CxImage made(source);
      ASSERT_TRUE(made.Resample(s.nw, s.nh, 1));
      ASSERT_EQ(made.GetBpp(), source.GetBpp());
      ASSERT_EQ(made.AlphaIsValid(), depth.alpha);
      for (long y = 0; y < s.nh; ++y) {
        const long sy = (2 * y + 1) * s.h / (2 * s.nh);
        for (long x = 0; x < s.nw; ++x) {
          const long sx = (2 * x + 1) * s.w / (2 * s.nw);
          const RGBQUAD want = source.GetPixelColor(sx, sy, false);
          const RGBQUAD got = made.GetPixelColor(x, y, false);
          ASSERT_TRUE(want.rgbRed == got.rgbRed && want.rgbGreen == got.rgbGreen &&
                      want.rgbBlue == got.rgbBlue)
              << depth.name << " " << s.w << "x" << s.h << " -> " << s.nw << "x" << s.nh << " at "
              << x << "," << y;
          if (depth.bpp <= 8) {
            ASSERT_EQ(made.GetPixelIndex(x, y), source.GetPixelIndex(sx, sy));
          }
          if (depth.alpha) {
            ASSERT_EQ(made.AlphaGet(x, y), source.AlphaGet(sx, sy)) << x << "," << y;
          }
        }
      }
    }
  }
}

}  // namespace
