// CxImage: combining another picture into this one (the Mix command).
#include <algorithm>

#include "imagekit/ops/ops_common.h"

namespace {

// One channel of the operation; a is the source's weight for OpSrcBlend.
inline BYTE MixChannel(ImageOpType op, int d, int s, int a) {
  switch (op) {
    case OpAdd:
      return static_cast<BYTE>(std::min(d + s, 255));
    case OpAnd:
      return static_cast<BYTE>(d & s);
    case OpXor:
      return static_cast<BYTE>(d ^ s);
    case OpOr:
      return static_cast<BYTE>(d | s);
    case OpSrcCopy:
      return static_cast<BYTE>(s);
    case OpSub:
      return static_cast<BYTE>(std::max(d - s, 0));
    case OpScreen:
      // Multiplies the distances from white, so the result is never darker than d: d = 100 and s =
      // 200 give 255 - 155 * 55 / 255 = 222.
      return static_cast<BYTE>(255 - (255 - d) * (255 - s) / 255);
    case OpSrcBlend:
      // With s = 200, d = 100 and a = 128 this is (25600 + 12700) / 255 = 150.
      return static_cast<BYTE>((s * a + d * (255 - a)) / 255);
    case OpDstCopy:
    case OpMask:  // decided per pixel by the caller
    default:
      return static_cast<BYTE>(d);
  }
}

}  // namespace

// Returns false for an invalid picture, a failed conversion to 24 bits or an escape; after an
// escape the rows already mixed stay changed.
bool CxImage::Mix(const CxImage& src, ImageOpType op, long xOffset, long yOffset, bool mixAlpha) {
  if (!IsValid() || !src.IsValid()) {
    return false;
  }
  // Mixing a picture with itself: work from a copy of the source.
  const CxImage* source = &src;
  CxImage self_copy;
  if (&src == this) {
    self_copy.Copy(src);
    source = &self_copy;
  }
  if (GetBpp() != 24 && !IncreaseBpp(24)) {
    return false;
  }
  if (mixAlpha && !AlphaIsValid()) {
    AlphaCreate();
  }
  const long w = static_cast<long>(GetWidth());
  const long h = static_cast<long>(GetHeight());
  const long sw = static_cast<long>(source->GetWidth());
  const long sh = static_cast<long>(source->GetHeight());
  // Clips to the overlap, which keeps the source coordinates below in range. With w = 100, sw = 50
  // and xOffset = -20, columns 0 to 29 take source columns 20 to 49. No overlap leaves the loops
  // empty and still returns true.
  const long x0 = std::max(0L, xOffset);
  const long x1 = std::min(w, xOffset + sw);
  const long y0 = std::max(0L, yOffset);
  const long y1 = std::min(h, yOffset + sh);
  const bool src_alpha = source->AlphaIsValid();
  const int src_alpha_max = source->AlphaGetMax();
  for (long y = y0; y < y1; ++y) {
    if (!cximage_ops::RowStep(*this, y - y0, y1 - y0)) {
      return false;
    }
    BYTE* row = GetBits(static_cast<DWORD>(y));
    BYTE* alpha = AlphaIsValid() ? alpha_.data() + static_cast<size_t>(y) * w : nullptr;
    for (long x = x0; x < x1; ++x) {
      if (!SelectionIsInside(x, y)) {
        continue;
      }
      const RGBQUAD s = source->BlindGetPixelColor(x - xOffset, y - yOffset, false);
      const int sa_plane = src_alpha ? source->AlphaGet(x - xOffset, y - yOffset) : 255;
      // The weight joins the source's plane and its overall maximum; of the operations only
      // OpSrcBlend uses it.
      const int a = sa_plane * src_alpha_max / 255;
      BYTE* d = row + x * 3;
      if (op == OpMask) {
        // A black source pixel blackens the destination; any other colour leaves it as it was.
        if (s.rgbBlue == 0 && s.rgbGreen == 0 && s.rgbRed == 0) {
          d[0] = d[1] = d[2] = 0;
        }
      } else {
        d[0] = MixChannel(op, d[0], s.rgbBlue, a);
        d[1] = MixChannel(op, d[1], s.rgbGreen, a);
        d[2] = MixChannel(op, d[2], s.rgbRed, a);
      }
      if (mixAlpha && alpha != nullptr) {
        if (op == OpMask) {
          if (sa_plane == 0) {
            alpha[x] = 0;
          }
        } else {
          // Alpha goes through the same operation as the colours, with the unscaled plane value as
          // its source, or 255 when the source has no plane.
          alpha[x] = MixChannel(op, alpha[x], sa_plane, a);
        }
      }
    }
  }
  return true;
}
