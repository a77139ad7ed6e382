// Small pictures for the algorithm tests, written and read row by row from the
// top (the kit stores rows from the bottom).
#pragma once

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "imagekit/ximage.h"

namespace algorithms_test {

struct Rgb {
  int r;
  int g;
  int b;
  bool operator==(const Rgb&) const = default;
};

inline RGBQUAD Quad(Rgb c) {
  return RGBQUAD{static_cast<BYTE>(c.b), static_cast<BYTE>(c.g), static_cast<BYTE>(c.r), 0};
}

inline Rgb RgbOf(RGBQUAD q) {
  return {q.rgbRed, q.rgbGreen, q.rgbBlue};
}

// A 24-bit picture of one colour.
inline CxImage Flat(long w, long h, Rgb c) {
  CxImage image(static_cast<DWORD>(w), static_cast<DWORD>(h), 24);
  for (long y = 0; y < h; ++y) {
    for (long x = 0; x < w; ++x) {
      image.SetPixelColor(x, y, Quad(c));
    }
  }
  return image;
}

// A picture from levels given row by row from the top: 24-bit grey, or an
// 8-bit grey-palette picture when bpp is 8.
inline CxImage Levels(long w, long h, const std::vector<int>& levels, DWORD bpp = 24) {
  CxImage image(static_cast<DWORD>(w), static_cast<DWORD>(h), bpp);
  for (long t = 0; t < h; ++t) {
    for (long x = 0; x < w; ++x) {
      const BYTE v = static_cast<BYTE>(levels[static_cast<size_t>(t * w + x)]);
      if (bpp == 8) {
        image.SetPixelIndex(x, h - 1 - t, v);
      } else {
        image.SetPixelColor(x, h - 1 - t, RGBQUAD{v, v, v, 0});
      }
    }
  }
  return image;
}

// Red levels (palette index for 1-, 4- and 8-bit pictures when indexes is
// set), row by row from the top.
inline std::vector<int> LevelsOf(const CxImage& image, bool indexes = false) {
  std::vector<int> out;
  const long h = static_cast<long>(image.GetHeight());
  for (long t = 0; t < h; ++t) {
    for (long x = 0; x < static_cast<long>(image.GetWidth()); ++x) {
      out.push_back(indexes ? image.GetPixelIndex(x, h - 1 - t)
                            : image.GetPixelColor(x, h - 1 - t, false).rgbRed);
    }
  }
  return out;
}

inline Rgb At(const CxImage& image, long x, long y) {
  return RgbOf(image.GetPixelColor(x, y, false));
}

// Every byte of the pixels, alpha and the palette equal.
inline bool SamePicture(const CxImage& a, const CxImage& b) {
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.GetBpp() != b.GetBpp() ||
      a.GetSize() != b.GetSize() || a.AlphaIsValid() != b.AlphaIsValid()) {
    return false;
  }
  const BYTE* da = a.GetDIB();
  const BYTE* db = b.GetDIB();
  if ((da == nullptr) != (db == nullptr) ||
      (da != nullptr && !std::equal(da, da + a.GetSize(), db))) {
    return false;
  }
  for (long y = 0; y < static_cast<long>(a.GetHeight()) && a.AlphaIsValid(); ++y) {
    for (long x = 0; x < static_cast<long>(a.GetWidth()); ++x) {
      if (a.AlphaGet(x, y) != b.AlphaGet(x, y)) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace algorithms_test
