// CxImage: a 24-bit picture from three 8-bit channel pictures of a colour
// space, and an optional alpha channel.
#include "imaging/algorithms/algorithm_support.h"

namespace {

using ToRgb = RGBQUAD (*)(RGBQUAD);

ToRgb ConverterFor(long colorspace) {
  switch (colorspace) {
    case 1:
      return CxImage::HSLtoRGB;
    case 2:
      return CxImage::YUVtoRGB;
    case 3:
      return CxImage::YIQtoRGB;
    case 4:
      return CxImage::XYZtoRGB;
    default:
      return imaging::Unchanged;
  }
}

// Brings a channel to the size of the first one (nearest pixel, in place).
bool FitChannel(CxImage& channel, long w, long h) {
  if (static_cast<long>(channel.GetWidth()) == w && static_cast<long>(channel.GetHeight()) == h) {
    return true;
  }
  return channel.Resample(w, h, 1) && channel.GetBpp() == 8;
}

}  // namespace

bool CxImage::Combine(CxImage* r, CxImage* g, CxImage* b, CxImage* a, long colorspace) {
  using imaging::IsEightBit;
  if (!IsEightBit(r) || !IsEightBit(g) || !IsEightBit(b) || (a != nullptr && !IsEightBit(a))) {
    return false;
  }
  const long w = static_cast<long>(r->GetWidth());
  const long h = static_cast<long>(r->GetHeight());
  // Built apart and taken over at the end: this picture may be one of the
  // channels, and a failure leaves it as it was.
  CxImage result;
  result.CopyInfo(*this);
  if (result.Create(static_cast<DWORD>(w), static_cast<DWORD>(h), 24, CXIMAGE_FORMAT_UNKNOWN) ==
      nullptr) {
    SetLastError(result.GetLastError());
    return false;
  }
  if (!FitChannel(*g, w, h) || !FitChannel(*b, w, h) || (a != nullptr && !FitChannel(*a, w, h))) {
    return false;
  }
  if (a != nullptr && !result.AlphaCreate()) {
    return false;
  }
  const ToRgb convert = ConverterFor(colorspace);
  for (long y = 0; y < h; ++y) {
    SetProgress(100 * y / h);
    const BYTE* first = r->GetBits(static_cast<DWORD>(y));
    const BYTE* second = g->GetBits(static_cast<DWORD>(y));
    const BYTE* third = b->GetBits(static_cast<DWORD>(y));
    BYTE* out = result.GetBits(static_cast<DWORD>(y));
    for (long x = 0; x < w; ++x) {
      const RGBQUAD c = convert(RGBQUAD{third[x], second[x], first[x], 0});
      out[x * 3] = c.rgbBlue;
      out[x * 3 + 1] = c.rgbGreen;
      out[x * 3 + 2] = c.rgbRed;
    }
    if (a != nullptr) {
      const BYTE* alpha = a->GetBits(static_cast<DWORD>(y));
      std::copy(alpha, alpha + w, result.AlphaGetPointer(0, y));
    }
  }
  Transfer(result);
  return true;
}
