// CxImage: the Repair operation, a smoothing that follows the level lines of
// each channel (curvature flow), so edges keep their place while the noise
// along them goes.
#include <array>

#include "imaging/algorithms/algorithm_support.h"

bool CxImage::RepairChannel(CxImage* ch, float radius) {
  if (!imaging::IsEightBit(ch)) {
    return false;
  }
  CxImage tmp(*ch, true, false, false);
  if (!tmp.IsValid()) {
    return false;
  }
  const long w = static_cast<long>(ch->GetWidth()) - 1;
  const long h = static_cast<long>(ch->GetHeight()) - 1;
  const double r = radius;
  // Every value reads the channel itself, never what was written, so rows may
  // be visited in any order; the one-pixel border stays as it was.
  for (long y = 1; y < h; ++y) {
    const BYTE* below = ch->GetBits(static_cast<DWORD>(y - 1));
    const BYTE* row = ch->GetBits(static_cast<DWORD>(y));
    const BYTE* above = ch->GetBits(static_cast<DWORD>(y + 1));
    BYTE* out = tmp.GetBits(static_cast<DWORD>(y));
    for (long x = 1; x < w; ++x) {
      const double p = row[x];
      const double ix = (row[x + 1] - row[x - 1]) * 0.5;
      const double iy = (above[x] - below[x]) * 0.5;
      const double ixx = row[x + 1] - 2.0 * p + row[x - 1];
      const double iyy = above[x] - 2.0 * p + below[x];
      const double ixy = (above[x + 1] + below[x - 1] - above[x - 1] - below[x + 1]) * 0.25;
      const double num = (1.0 + iy * iy) * ixx - ix * iy * ixy + (1.0 + ix * ix) * iyy;
      const double den = 1.0 + ix * ix + iy * iy;
      out[x] = imaging::TruncToByte(p + r * num / den);
    }
  }
  ch->Transfer(tmp);
  return true;
}

bool CxImage::Repair(float radius, long niterations, long colorspace) {
  if (!IsValid()) {
    return false;
  }
  std::array<CxImage, 3> channels;
  bool split = false;
  switch (colorspace) {
    case 1:
      split = SplitHSL(&channels[0], &channels[1], &channels[2]);
      break;
    case 2:
      split = SplitYUV(&channels[0], &channels[1], &channels[2]);
      break;
    case 3:
      split = SplitYIQ(&channels[0], &channels[1], &channels[2]);
      break;
    case 4:
      split = SplitXYZ(&channels[0], &channels[1], &channels[2]);
      break;
    default:
      split = SplitRGB(&channels[0], &channels[1], &channels[2]);
      break;
  }
  if (!split) {
    return false;
  }
  for (long i = 0; i < niterations; ++i) {
    for (CxImage& channel : channels) {
      RepairChannel(&channel, radius);
    }
  }
  CxImage alpha;
  const bool with_alpha = AlphaIsValid() && AlphaSplit(&alpha);
  return Combine(&channels[0], &channels[1], &channels[2], with_alpha ? &alpha : nullptr,
                 colorspace);
}
