// CxImage: cutting a rectangle out of the picture.
#include <algorithm>
#include <cstring>

#include "imagekit/ops/ops_common.h"

// Cuts the rectangle into a separate picture, row by row with any alpha and selection, and hands
// it over by Transfer only at the end, so a failed or stopped crop leaves the pixels of source and
// destination as they were. right and bottom are exclusive.
bool CxImage::Crop(long left, long top, long right, long bottom, CxImage* iDst) {
  if (!IsValid()) {
    return false;
  }
  const long w = static_cast<long>(GetWidth());
  const long h = static_cast<long>(GetHeight());
  left = std::clamp(left, 0L, w);
  right = std::clamp(right, 0L, w);
  top = std::clamp(top, 0L, h);
  bottom = std::clamp(bottom, 0L, h);
  // Clamping collapses a rectangle wholly outside: with w = 100, left 120 and right 150 both
  // become 100.
  if (right <= left || bottom <= top) {
    SetLastError("CxImage::Crop: empty rectangle");
    return false;
  }
  const long nw = right - left;
  const long nh = bottom - top;
  // top and bottom count from the upper edge, rows from the lower: h = 10, top = 2, bottom = 5
  // gives y0 = 5 and copies rows 5 to 7.
  const long y0 = h - bottom;  // first kit row of the rectangle
  CxImage out;
  out.CopyInfo(*this);
  if (out.Create(static_cast<DWORD>(nw), static_cast<DWORD>(nh), GetBpp(), GetType()) == nullptr) {
    SetLastError(out.GetLastError());
    return false;
  }
  out.CopyInfo(*this);
  const DWORD bpp = GetBpp();
  if (bpp <= 8) {
    out.SetPalette(GetPalette(), GetNumColors());
  }
  if (AlphaIsValid()) {
    out.AlphaCreate();
  }
  if (SelectionIsValid()) {
    out.SelectionCreate();
  }
  for (long y = 0; y < nh; ++y) {
    if (!cximage_ops::RowStep(*this, y, nh)) {
      return false;
    }
    const long sy = y0 + y;
    if (bpp >= 8) {
      const long bytes = static_cast<long>(bpp / 8);
      std::memcpy(out.GetBits(static_cast<DWORD>(y)),
                  GetBits(static_cast<DWORD>(sy)) + left * bytes, static_cast<size_t>(nw * bytes));
    } else {
      // Below 8 bits a pixel, left may fall inside a byte, so pixels move singly.
      for (long x = 0; x < nw; ++x) {
        out.BlindSetPixelIndex(x, y, BlindGetPixelIndex(left + x, sy));
      }
    }
    if (AlphaIsValid()) {
      std::memcpy(out.AlphaGetPointer(0, y), AlphaGetPointer(left, sy), static_cast<size_t>(nw));
    }
    if (SelectionIsValid()) {
      std::memcpy(out.SelectionGetPointer(0, y), SelectionGetPointer(left, sy),
                  static_cast<size_t>(nw));
    }
  }
  if (out.SelectionIsValid()) {
    out.SelectionRebuildBox();
  }
  (iDst != nullptr ? *iDst : *this).Transfer(out);
  return true;
}

bool CxImage::Crop(const RECT& rect, CxImage* iDst) {
  return Crop(rect.left, rect.top, rect.right, rect.bottom, iDst);
}
