// Building a picture by mapping every destination pixel back to a source
// position: rotation, skew and the rotated crop share it.
#pragma once

#include <algorithm>
#include <cmath>

#include "imagekit/ops/ops_common.h"
#include "imagekit/ops/remap_rows.h"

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

// Nearest pixel of a palette picture: the index itself; outside, the
// background index or the palette entry nearest the overflow colour.
inline void SamplePaletteIndex(const CxImage& src, CxImage& out, long x, long y, float sx, float sy,
                               OverflowMethod overflow, const RGBQUAD* repl, BYTE* alpha_row) {
  const long ix = static_cast<long>(std::floor(sx + 0.5f));
  const long iy = static_cast<long>(std::floor(sy + 0.5f));
  BYTE a = 255;
  if (ix >= 0 && iy >= 0 && ix < static_cast<long>(src.GetWidth()) &&
      iy < static_cast<long>(src.GetHeight())) {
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
}

// Source positions by destination pixel: map(x, y, &sx, &sy) for each pixel
// of a row's run, as a row map Remap takes.
template <class Map>
auto EachPixel(Map map) {
  return [map](long y, long left, long count, float* xs, float* ys) {
    for (long i = 0; i < count; ++i) {
      map(left + i, y, &xs[i], &ys[i]);
    }
  };
}

// Fills out (nw x nh, already free of pixels) from src: row_map(y, left,
// count, xs, ys) gives the source positions (kit coordinates) of destination
// pixels left .. left + count - 1 of row y. The destination is made in tiles,
// so that the source pixels a tile reads lie close together whatever the
// turn. progress_owner receives the progress and its escape flag stops the
// work (false returned, out incomplete).
template <class RowMap>
bool Remap(CxImage& progress_owner, const CxImage& original, CxImage& out, long nw, long nh,
           RowMap row_map, InterpolationMethod method, OverflowMethod overflow,
           const RGBQUAD* repl) {
  constexpr long kTileRows = 32;
  constexpr long kTileColumns = 256;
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
  const bool quick = !with_alpha && !keep_palette &&
                     (method == IM_BILINEAR || method == IM_NEAREST_NEIGHBOUR) &&
                     (overflow == OM_BACKGROUND || overflow == OM_COLOR);
  const Picture24 picture(src, overflow, repl);
  float xs[kTileColumns];
  float ys[kTileColumns];
  long rest[kTileColumns];
  for (long bottom = 0; bottom < nh; bottom += kTileRows) {
    if (!RowStep(progress_owner, bottom, nh)) {
      return false;
    }
    const long top = std::min(nh, bottom + kTileRows);
    for (long left = 0; left < nw; left += kTileColumns) {
      const long count = std::min(nw - left, kTileColumns);
      for (long y = bottom; y < top; ++y) {
        row_map(y, left, count, xs, ys);
        BYTE* row = out.GetBits(static_cast<DWORD>(y));
        BYTE* alpha_row = with_alpha ? out.AlphaGetPointer(0, y) : nullptr;
        if (keep_palette) {
          for (long i = 0; i < count; ++i) {
            SamplePaletteIndex(src, out, left + i, y, xs[i], ys[i], overflow, repl, alpha_row);
          }
          continue;
        }
        long general = count;
        if (quick) {
          BYTE* run = row + left * 3;
          general = method == IM_BILINEAR ? SampleBilinearRow(picture, xs, ys, count, run, rest)
                                          : SampleNearestRow(picture, xs, ys, count, run, rest);
        } else {
          for (long i = 0; i < count; ++i) {
            rest[i] = i;
          }
        }
        for (long k = 0; k < general; ++k) {
          const long i = rest[k];
          const long x = left + i;
          const RGBQUAD c = src.GetPixelColorInterpolated(xs[i], ys[i], method, overflow, repl);
          row[x * 3] = c.rgbBlue;
          row[x * 3 + 1] = c.rgbGreen;
          row[x * 3 + 2] = c.rgbRed;
          if (alpha_row != nullptr) {
            alpha_row[x] = c.rgbReserved;
          }
        }
      }
    }
  }
  return true;
}

}  // namespace cximage_ops
