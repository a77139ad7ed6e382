// CxImage: rotation by any angle, skew and the rotated crop. Each destination
// pixel centre is mapped back into the source and sampled there (remap.h).
#include <cmath>
#include <numbers>

#include "imagekit/ops/remap.h"

namespace {

// A quarter-turn count when angle (degrees) is a multiple of 90 within
// rounding noise, else -1.
int RightAngleTurns(double angle) {
  // fmod keeps the sign of the angle, so a negative remainder is lifted into the range from 0 to
  // 360: -90 becomes 270 and gives three turns.
  double a = std::fmod(angle, 360.0);
  if (a < 0.0) {
    a += 360.0;
  }
  const double turns = std::round(a / 90.0);
  if (std::fabs(a - turns * 90.0) > 1e-4) {
    return -1;
  }
  // An angle just under 360 rounds to four quarters, and the remainder by 4 folds that back to no
  // turn.
  return static_cast<int>(turns) % 4;
}

}  // namespace

bool CxImage::Rotate2(float angle, CxImage* iDst, InterpolationMethod method,
                      OverflowMethod overflow, const RGBQUAD* replColor, bool optimizeRightAngles,
                      bool keepSize) {
  if (!IsValid() || !std::isfinite(angle)) {
    return false;
  }
  if (optimizeRightAngles) {
    const int turns = RightAngleTurns(angle);
    if (turns >= 0) {
      // The turn is done on a copy, so a failed or escaped turn leaves both this image and iDst as
      // they were.
      CxImage result(*this, true, false, true);
      bool ok = true;
      switch (turns) {
        case 1:
          ok = result.RotateLeft();
          break;
        case 2:
          ok = result.Mirror() && result.Flip();
          break;
        case 3:
          ok = result.RotateRight();
          break;
        default:
          break;
      }
      // Mirror and Flip run to the end without reading the escape flag, so it is read here before
      // the result is handed over.
      if (!ok || GetEscape() != 0) {
        return false;
      }
      (iDst != nullptr ? *iDst : *this).Transfer(result);
      return true;
    }
  }
  const double rad = static_cast<double>(angle) * std::numbers::pi / 180.0;
  const double cs = std::cos(rad);
  const double sn = std::sin(rad);
  const long w = static_cast<long>(GetWidth());
  const long h = static_cast<long>(GetHeight());
  long nw = w;
  long nh = h;
  if (!keepSize) {
    // The new size is the bounding box of the turned picture. For 100 x 50 at 45 degrees the width
    // is 70.7 + 35.4, which rounds to 106; the lower limit of 1 keeps a very thin picture from
    // vanishing.
    nw = static_cast<long>(std::floor(std::fabs(w * cs) + std::fabs(h * sn) + 0.5));
    nh = static_cast<long>(std::floor(std::fabs(w * sn) + std::fabs(h * cs) + 0.5));
    nw = std::max(nw, 1L);
    nh = std::max(nh, 1L);
  }
  // Centres are measured between pixel centres, hence the minus 1: a row of 4 pixels, numbered 0
  // to 3, has its centre at 1.5. Source and destination centres coincide, so the picture turns
  // about its middle even when the size changes.
  const double scx = (w - 1) * 0.5;
  const double scy = (h - 1) * 0.5;
  const double dcx = (nw - 1) * 0.5;
  const double dcy = (nh - 1) * 0.5;
  // Counter-clockwise turn of the picture = clockwise turn of the sampling
  // position (kit rows grow upwards, as in the usual maths convention).
  const cximage_ops::TurnMap turn{cs, sn, dcx, dcy, scx, scy};
  auto row_map = [&turn](long y, long left, long count, float* xs, float* ys) {
    cximage_ops::TurnRow(turn, y, left, count, xs, ys);
  };
  CxImage result;
  if (!cximage_ops::Remap(*this, *this, result, nw, nh, row_map, method, overflow, replColor)) {
    return false;
  }
  (iDst != nullptr ? *iDst : *this).Transfer(result);
  return true;
}

bool CxImage::Skew(float xgain, float ygain, long xpivot, long ypivot, bool interpolate) {
  if (!IsValid() || !std::isfinite(xgain) || !std::isfinite(ygain)) {
    return false;
  }
  const long w = static_cast<long>(GetWidth());
  const long h = static_cast<long>(GetHeight());
  // The map gives the source position for a destination pixel, so the pivot row and column keep
  // their place. With xgain 0.5 and ypivot 10, row 14 samples 2 pixels further right and its
  // content therefore moves 2 pixels left.
  auto map = [&](long x, long y, float* sx, float* sy) {
    *sx = static_cast<float>(x + static_cast<double>(xgain) * (y - ypivot));
    *sy = static_cast<float>(y + static_cast<double>(ygain) * (x - xpivot));
  };
  CxImage result;
  if (!cximage_ops::Remap(*this, *this, result, w, h, cximage_ops::EachPixel(map),
                          interpolate ? IM_BILINEAR : IM_NEAREST_NEIGHBOUR, OM_BACKGROUND,
                          nullptr)) {
    return false;
  }
  Transfer(result);
  return true;
}

bool CxImage::CropRotatedRectangle(long topx, long topy, long width, long height, float angle,
                                   CxImage* iDst) {
  if (!IsValid() || width < 1 || height < 1 || !std::isfinite(angle) ||
      width > static_cast<long>(CXIMAGE_MAX_DIMENSION) ||
      height > static_cast<long>(CXIMAGE_MAX_DIMENSION)) {
    return false;
  }
  // The angle is in radians here, while Rotate2 takes degrees.
  const double cs = std::cos(static_cast<double>(angle));
  const double sn = std::sin(static_cast<double>(angle));
  const long h = static_cast<long>(GetHeight());
  // Positions from the top; the kit's rows are turned at the end.
  auto map = [&](long u, long kit_v, float* sx, float* sy) {
    // Rows are counted from the top for the geometry: with height 10, kit row 0 is v = 9. The
    // source row is turned back the same way by h - 1 - py.
    const long v = height - 1 - kit_v;
    const double px = topx + u * cs - v * sn;
    const double py = topy + u * sn + v * cs;
    *sx = static_cast<float>(px);
    *sy = static_cast<float>((h - 1) - py);
  };
  CxImage result;
  if (!cximage_ops::Remap(*this, *this, result, width, height, cximage_ops::EachPixel(map),
                          IM_BILINEAR, OM_BACKGROUND, nullptr)) {
    return false;
  }
  (iDst != nullptr ? *iDst : *this).Transfer(result);
  return true;
}
