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

// Bilinear sampling of a 24-bit picture without alpha, giving exactly what
// CxImage::GetPixelColorInterpolated gives with the background overflow:
// positions whose four neighbours lie inside are weighted here, positions whose
// four neighbours all lie outside take the replacement colour (the weights sum
// to one, so the general sampler rounds back to that colour too). Sample()
// returns false for the positions in between, which take the general path.
class QuickBilinear24 {
 public:
  QuickBilinear24(const CxImage& src, OverflowMethod overflow, const RGBQUAD* repl)
      : base_(src.GetBits(0)),
        stride_(src.GetEffWidth()),
        width_(static_cast<long>(src.GetWidth())),
        height_(static_cast<long>(src.GetHeight())) {
    const RGBQUAD bg = src.GetPixelColorWithOverflow(-1, -1, overflow, repl);
    background_[0] = bg.rgbBlue;
    background_[1] = bg.rgbGreen;
    background_[2] = bg.rgbRed;
  }

  bool Sample(float x, float y, BYTE* out) const {
    if (!(x > -1e7f && x < 1e7f && y > -1e7f && y < 1e7f)) {
      return false;
    }
    // floor() for the values that pass the test above.
    long x0 = static_cast<long>(x);
    long y0 = static_cast<long>(y);
    x0 -= static_cast<float>(x0) > x ? 1 : 0;
    y0 -= static_cast<float>(y0) > y ? 1 : 0;
    if (x0 >= 0 && y0 >= 0 && x0 + 1 < width_ && y0 + 1 < height_) {
      const float fx = static_cast<float>(x0);
      const float fy = static_cast<float>(y0);
      const float dx = x - fx;
      const float dy = y - fy;
      const BYTE* r0 = base_ + stride_ * static_cast<size_t>(y0) + x0 * 3;
      const BYTE* r1 = r0 + stride_;
      const float w00 = (1 - dx) * (1 - dy), w10 = dx * (1 - dy), w01 = (1 - dx) * dy,
                  w11 = dx * dy;
      for (int c = 0; c < 3; ++c) {
        out[c] = RoundToByte(r0[c] * w00 + r0[c + 3] * w10 + r1[c] * w01 + r1[c + 3] * w11);
      }
      return true;
    }
    if (x0 < -1 || y0 < -1 || x0 >= width_ || y0 >= height_) {
      out[0] = background_[0];
      out[1] = background_[1];
      out[2] = background_[2];
      return true;
    }
    return false;
  }

 private:
  const BYTE* base_;
  size_t stride_;
  long width_;
  long height_;
  BYTE background_[3];
};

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
  const QuickBilinear24 quick(src, overflow, repl);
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
      if (fast && quick.Sample(sx, sy, row + x * 3)) {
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
