// CxImage: splitting a picture into grey channel pictures of a colour space.
// Each requested channel is built in a picture of its own and handed to the
// caller only when all of them are complete, so a failure changes nothing.
#include <array>

#include "imaging/algorithms/algorithm_support.h"

namespace {

constexpr size_t kMaxChannels = 4;
using Channels = std::array<BYTE, kMaxChannels>;

// The channel values of one colour: up to four bytes.
template <class Convert>
bool SplitChannels(const CxImage& src, std::array<CxImage*, kMaxChannels> outputs,
                   Convert convert) {
  if (!src.IsValid()) {
    return false;
  }
  bool any = false;
  for (CxImage* out : outputs) {
    any |= out != nullptr;
  }
  if (!any) {
    return false;
  }
  const long w = static_cast<long>(src.GetWidth());
  const long h = static_cast<long>(src.GetHeight());
  std::array<CxImage, kMaxChannels> planes;
  for (size_t c = 0; c < kMaxChannels; ++c) {
    if (outputs[c] != nullptr &&
        planes[c].Create(static_cast<DWORD>(w), static_cast<DWORD>(h), 8) == nullptr) {
      return false;
    }
  }
  std::array<BYTE*, kMaxChannels> rows{};
  for (long y = 0; y < h; ++y) {
    for (size_t c = 0; c < kMaxChannels; ++c) {
      rows[c] = outputs[c] != nullptr ? planes[c].GetBits(static_cast<DWORD>(y)) : nullptr;
    }
    const BYTE* bgr = src.GetBpp() == 24 ? src.GetBits(static_cast<DWORD>(y)) : nullptr;
    for (long x = 0; x < w; ++x) {
      const RGBQUAD colour = bgr != nullptr ? RGBQUAD{bgr[x * 3], bgr[x * 3 + 1], bgr[x * 3 + 2], 0}
                                            : src.BlindGetPixelColor(x, y, true);
      const Channels values = convert(colour);
      for (size_t c = 0; c < kMaxChannels; ++c) {
        if (rows[c] != nullptr) {
          rows[c][x] = values[c];
        }
      }
    }
  }
  for (size_t c = 0; c < kMaxChannels; ++c) {
    if (outputs[c] != nullptr) {
      planes[c].SetGrayPalette();
      outputs[c]->Transfer(planes[c]);
    }
  }
  return true;
}

// Three channels of a converted colour: red, green and blue bytes.
template <RGBQUAD (*Convert)(RGBQUAD)>
Channels ThreeOf(RGBQUAD colour) {
  const RGBQUAD c = Convert(colour);
  return {c.rgbRed, c.rgbGreen, c.rgbBlue, 0};
}

Channels CmykOf(RGBQUAD c) {
  const int grey = (601 * c.rgbGreen + 306 * c.rgbRed + 117 * c.rgbBlue) >> 10;
  return {static_cast<BYTE>(255 - c.rgbRed), static_cast<BYTE>(255 - c.rgbGreen),
          static_cast<BYTE>(255 - c.rgbBlue), static_cast<BYTE>(grey)};
}

}  // namespace

bool CxImage::SplitRGB(CxImage* r, CxImage* g, CxImage* b) {
  return SplitChannels(*this, {r, g, b, nullptr}, ThreeOf<imaging::Unchanged>);
}

bool CxImage::SplitYUV(CxImage* y, CxImage* u, CxImage* v) {
  return SplitChannels(*this, {y, u, v, nullptr}, ThreeOf<RGBtoYUV>);
}

bool CxImage::SplitHSL(CxImage* h, CxImage* s, CxImage* l) {
  return SplitChannels(*this, {h, s, l, nullptr}, ThreeOf<RGBtoHSL>);
}

bool CxImage::SplitYIQ(CxImage* y, CxImage* i, CxImage* q) {
  return SplitChannels(*this, {y, i, q, nullptr}, ThreeOf<RGBtoYIQ>);
}

bool CxImage::SplitXYZ(CxImage* x, CxImage* y, CxImage* z) {
  return SplitChannels(*this, {x, y, z, nullptr}, ThreeOf<RGBtoXYZ>);
}

bool CxImage::SplitCMYK(CxImage* c, CxImage* m, CxImage* y, CxImage* k) {
  return SplitChannels(*this, {c, m, y, k}, CmykOf);
}
