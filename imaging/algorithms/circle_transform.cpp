// CxImage: radial distortions about the picture's centre (Pinch, Punch,
// Twirl, Cylinder, Bathroom). Each pixel of the work area takes the pixel at a
// source position computed from its distance and angle to the centre.
#include <cmath>

#include "imaging/algorithms/algorithm_support.h"

namespace {

constexpr double kOneOverTwoPi = 0.15915494580678602;
constexpr long kBathroomTile = 32;

// Every source position lies within the picture's size of it (the radii stay
// below rmax), so it fits a POINT.
POINT At(long x, long y) {
  return {static_cast<LONG>(x), static_cast<LONG>(y)};
}

struct CircleGeometry {
  int type;
  long xmid;
  long ymid;
  double rmax;
  double coefficient;
  long xend;  // the work area's end column and end row
  long yend;
};

POINT SourceOf(const CircleGeometry& g, long x, long y) {
  if (g.type > 3) {
    return At(x + (x % kBathroomTile) - 16, y);
  }
  const double nx = static_cast<double>(g.xmid - x);
  const double ny = static_cast<double>(g.ymid - y);
  const double r = std::sqrt(nx * nx + ny * ny);
  if (r >= g.rmax) {
    return At(-1, -1);
  }
  double angle = std::atan2(ny, nx);
  if (g.type == 3) {
    return At(imaging::TruncToLong(std::fabs(angle * static_cast<double>(g.xend) * kOneOverTwoPi)),
              imaging::TruncToLong(std::fabs(static_cast<double>(g.yend) * r / g.rmax)));
  }
  double radius = 1.0;
  switch (g.type) {
    case 0:
      radius = r * r / g.rmax;
      break;
    case 1:
      radius = std::sqrt(r * g.rmax);
      break;
    case 2:
      radius = r;
      angle += r / g.coefficient;
      break;
    default:  // negative types
      break;
  }
  // Both offsets point back towards the centre, so an unchanged radius and
  // angle give the pixel itself.
  return At(g.xmid - imaging::TruncToLong(radius * std::cos(angle)),
            g.ymid - imaging::TruncToLong(radius * std::sin(angle)));
}

}  // namespace

bool CxImage::CircleTransform(int type, long rmax, float Koeff) {
  if (!IsValid()) {
    return false;
  }
  const imaging::WorkArea area = imaging::GetWorkArea(*this);
  CircleGeometry g{type,
                   static_cast<long>(GetWidth() / 2),
                   static_cast<long>(GetHeight() / 2),
                   static_cast<double>(rmax),
                   Koeff == 0.0f ? 1.0 : static_cast<double>(Koeff),
                   area.right,
                   area.top};
  if (rmax == 0) {
    const double dx = static_cast<double>(g.xmid - area.left);
    const double dy = static_cast<double>(g.ymid - area.bottom);
    g.rmax = static_cast<double>(imaging::TruncToLong(std::sqrt(dx * dx + dy * dy)));
  }
  const bool palette = GetBpp() <= 8;
  const bool alpha = AlphaIsValid();
  return imaging::EffectIntoCopy(
      *this, [&](CxImage& tmp, long y, const std::vector<long>& columns) {
        for (long x : columns) {
          const POINT s = SourceOf(g, x, y);
          if (palette) {
            tmp.BlindSetPixelIndex(x, y, GetPixelIndex(s.x, s.y));
          } else {
            tmp.BlindSetPixelColor(x, y, GetPixelColor(s.x, s.y, false), false);
          }
          if (alpha) {
            tmp.AlphaSet(x, y, AlphaGet(s.x, s.y));
          }
        }
      });
}
