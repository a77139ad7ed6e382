// CxImage: the noise effects (Add Noise, Jitter) and the contour effect.
#include <vector>

#include "imaging/algorithms/algorithm_support.h"
#include "imaging/algorithms/effect_random.h"

namespace {

using imaging::kEffectRandomScale;

// A value of the generator as an offset of truncate((v / 32767 - 0.5) span).
long RandomOffset(int value, double span) {
  // With a span of 20, a draw of 20000 gives about 2.2 and so 2, and a draw of 8000 gives about
  // -5.1 and so -5.
  return imaging::TruncToLong((value * kEffectRandomScale - 0.5) * span);
}

BYTE Shifted(BYTE channel, long offset) {
  return imaging::ClampToByte(channel + offset);
}

// Per channel the largest neighbour level found by a climbing search whose
// test compares the neighbour's excess over the centre with the level kept so
// far; visiting order (columns outer, rows inner) matters.
BYTE ContourLevel(const RGBQUAD (&around)[9], BYTE RGBQUAD::*channel, BYTE centre) {
  // Starting from 0 means a flat area keeps nothing and comes out as 255.
  int m = 0;
  for (const RGBQUAD& q : around) {
    // The excess is compared with a full level, so an early find is hard to displace. With a
    // centre of 100, visiting 150 and then 220 keeps 150, since 120 is not above 150, and returns
    // 105; visiting 220 first keeps 220 and returns 35.
    if (q.*channel - centre > m) {
      m = q.*channel;
    }
  }
  return static_cast<BYTE>(255 - m);
}

}  // namespace

// Works in place, since each new colour depends only on the pixel's own old one.
bool CxImage::Noise(long level) {
  if (!IsValid()) {
    return false;
  }
  const imaging::WorkArea area = imaging::GetWorkArea(*this);
  const double span = static_cast<double>(level);
  std::vector<long> columns;
  std::vector<int> draws;
  for (long y = area.bottom; y < area.top; ++y) {
    // Progress is measured from row 0, not from the area's bottom: an area of rows 50 to 99 starts
    // at 50.
    SetProgress(area.top > 0 ? 100 * y / area.top : 0);
    imaging::SelectedColumns(*this, area, y, columns);
    // Three draws for each selected pixel, taken a row at a time in red, green, blue order;
    // changing the count or order changes which draw reaches which channel.
    draws.resize(columns.size() * 3);
    imaging::DrawEffectRandom(draws);
    const int* r = draws.data();
    for (long x : columns) {
      RGBQUAD c = BlindGetPixelColor(x, y, false);
      c.rgbRed = Shifted(c.rgbRed, RandomOffset(r[0], span));
      c.rgbGreen = Shifted(c.rgbGreen, RandomOffset(r[1], span));
      c.rgbBlue = Shifted(c.rgbBlue, RandomOffset(r[2], span));
      r += 3;
      BlindSetPixelColor(x, y, c, false);
    }
  }
  return true;
}

bool CxImage::Jitter(long radius) {
  // Twice the radius, because RandomOffset centres the span on zero and so moves at most one
  // radius either way.
  const double span = 2.0 * static_cast<double>(radius);
  const bool palette = GetBpp() <= 8;
  const bool alpha = AlphaIsValid();
  std::vector<int> draws;
  return imaging::EffectIntoCopy(
      *this, [&](CxImage& tmp, long y, const std::vector<long>& columns) {
        draws.resize(columns.size() * 2);
        imaging::DrawEffectRandom(draws);
        const int* r = draws.data();
        for (long x : columns) {
          long nx = x + RandomOffset(r[0], span);
          long ny = y + RandomOffset(r[1], span);
          r += 2;
          // A source outside the picture is replaced by the pixel itself, which makes the
          // unchecked reads below valid.
          if (!IsInside(nx, ny)) {
            nx = x;
            ny = y;
          }
          // Copying the index keeps the exact palette entry, with no colour to match back.
          if (palette) {
            tmp.BlindSetPixelIndex(x, y, BlindGetPixelIndex(nx, ny));
          } else {
            tmp.BlindSetPixelColor(x, y, BlindGetPixelColor(nx, ny, false), false);
          }
          // Alpha comes from the same source pixel as the colour, so the two stay together.
          if (alpha) {
            tmp.AlphaSet(x, y, AlphaGet(nx, ny));
          }
        }
      });
}

bool CxImage::Contour() {
  return imaging::EffectIntoCopy(
      *this, [this](CxImage& tmp, long y, const std::vector<long>& columns) {
        for (long x : columns) {
          RGBQUAD around[9];
          int n = 0;
          // The offset j moves along x and k along y, so the centre, j = 0 and k = 0, lands at
          // index 4.
          for (long j = -1; j <= 1; ++j) {
            for (long k = -1; k <= 1; ++k) {
              around[n++] = GetPixelColor(x + j, y + k, false);
            }
          }
          const RGBQUAD p = around[4];
          // The channels are given in RGBQUAD's member order: blue, green, red, reserved.
          tmp.BlindSetPixelColor(x, y,
                                 RGBQUAD{ContourLevel(around, &RGBQUAD::rgbBlue, p.rgbBlue),
                                         ContourLevel(around, &RGBQUAD::rgbGreen, p.rgbGreen),
                                         ContourLevel(around, &RGBQUAD::rgbRed, p.rgbRed), 0},
                                 false);
        }
      });
}
