// Building a picture by mapping every destination pixel back to a source
// position: rotation, skew and the rotated crop share it.
#pragma once

#include <cmath>

#include "imagekit/ops/ops_common.h"

namespace cximage_ops {

// A source ready for sampling: palette pictures that are to be interpolated
// are looked at through a 24-bit copy.
struct SamplingSource {
  const CxImage* image = nullptr;
  CxImage converted;

  SamplingSource(const CxImage& src, InterpolationMethod method) {
    if (src.GetBpp() <= 8 && method != IM_NEAREST_NEIGHBOUR) {
      converted.Copy(src, true, false, true);
      converted.IncreaseBpp(24);
      image = &converted;
    } else {
      image = &src;
    }
  }
};

// The colour at (x, y) with bilinear weights, exactly as
// CxImage::GetPixelColorInterpolated computes it, for positions whose four
// neighbours lie inside a 24-bit picture without alpha. Returns false for any
// other position (the caller takes the general path).
inline bool FastBilinear24(const CxImage& src, float x, float y, BYTE* out) {
  const float fx = std::floor(x);
  const float fy = std::floor(y);
  if (!(fx >= 0.0f && fy >= 0.0f && fx + 1.0f < static_cast<float>(src.GetWidth()) &&
        fy + 1.0f < static_cast<float>(src.GetHeight()))) {
    return false;
  }
  const long x0 = static_cast<long>(fx);
  const long y0 = static_cast<long>(fy);
  const float dx = x - fx;
  const float dy = y - fy;
  const BYTE* r0 = src.GetBits(static_cast<DWORD>(y0)) + x0 * 3;
  const BYTE* r1 = src.GetBits(static_cast<DWORD>(y0 + 1)) + x0 * 3;
  const float w00 = (1 - dx) * (1 - dy), w10 = dx * (1 - dy), w01 = (1 - dx) * dy, w11 = dx * dy;
  for (int c = 0; c < 3; ++c) {
    out[c] = RoundToByte(r0[c] * w00 + r0[c + 3] * w10 + r1[c] * w01 + r1[c + 3] * w11);
  }
  return true;
}

// Fills out (nw x nh, already free of pixels) from src: map(x, y, &sx, &sy)
// gives the source position of destination pixel (x, y) in kit coordinates.
// progress_owner receives the progress and its escape flag stops the work
// (false returned, out incomplete).
template <class Map>
bool Remap(CxImage& progress_owner, const CxImage& original, CxImage& out, long nw, long nh,
           Map map, InterpolationMethod method, OverflowMethod overflow, const RGBQUAD* repl) {
  SamplingSource source(original, method);
  const CxImage& src = *source.image;
  const bool keep_palette = src.GetBpp() <= 8;
  const bool with_alpha = src.AlphaIsValid() || overflow == OM_TRANSPARENT;
  out.CopyInfo(original);
  if (out.Create(static_cast<DWORD>(nw), static_cast<DWORD>(nh), keep_palette ? src.GetBpp() : 24,
                 original.GetType()) == nullptr) {
    progress_owner.SetLastError(out.GetLastError());
    return false;
  }
  out.CopyInfo(original);
  if (keep_palette) {
    out.SetPalette(src.GetPalette(), src.GetNumColors());
  }
  if (with_alpha) {
    out.AlphaCreate();
  }
  const bool fast = !with_alpha && !keep_palette && method == IM_BILINEAR &&
                    (overflow == OM_BACKGROUND || overflow == OM_COLOR);
  const long w = static_cast<long>(src.GetWidth());
  const long h = static_cast<long>(src.GetHeight());
  for (long y = 0; y < nh; ++y) {
    if (!RowStep(progress_owner, y, nh)) {
      return false;
    }
    BYTE* row = out.GetBits(static_cast<DWORD>(y));
    BYTE* alpha_row = with_alpha ? out.AlphaGetPointer(0, y) : nullptr;
    for (long x = 0; x < nw; ++x) {
      float sx = 0.0f;
      float sy = 0.0f;
      map(x, y, &sx, &sy);
      if (keep_palette) {
        // Nearest pixel of a palette picture: the index itself.
        const long ix = static_cast<long>(std::floor(sx + 0.5f));
        const long iy = static_cast<long>(std::floor(sy + 0.5f));
        BYTE a = 255;
        if (ix >= 0 && iy >= 0 && ix < w && iy < h) {
          out.BlindSetPixelIndex(x, y, src.BlindGetPixelIndex(ix, iy));
          if (src.AlphaIsValid()) {
            a = src.AlphaGet(ix, iy);
          }
        } else {
          const RGBQUAD c = src.GetPixelColorWithOverflow(ix, iy, overflow, repl);
          const long bk = src.GetBkgndIndex();
          if ((overflow == OM_BACKGROUND || overflow == OM_COLOR) && repl == nullptr && bk >= 0 &&
              static_cast<DWORD>(bk) < src.GetNumColors()) {
            out.BlindSetPixelIndex(x, y, static_cast<BYTE>(bk));
          } else {
            out.BlindSetPixelIndex(x, y, out.GetNearestIndex(c));
          }
          a = c.rgbReserved;
        }
        if (alpha_row != nullptr) {
          alpha_row[x] = a;
        }
        continue;
      }
      if (fast && FastBilinear24(src, sx, sy, row + x * 3)) {
        continue;
      }
      const RGBQUAD c = src.GetPixelColorInterpolated(sx, sy, method, overflow, repl);
      row[x * 3] = c.rgbBlue;
      row[x * 3 + 1] = c.rgbGreen;
      row[x * 3 + 2] = c.rgbRed;
      if (alpha_row != nullptr) {
        alpha_row[x] = c.rgbReserved;
      }
    }
  }
  return true;
}

}  // namespace cximage_ops
