// CxImage: mirror, flip and quarter turns. These move whole pixels, so every
// depth keeps its palette, and the alpha plane and selection move with them.
#include <algorithm>
#include <cstring>

#include "imagekit/ops/ops_common.h"

namespace {

// Copies pixel (sx, sy) of src to (dx, dy) of dst (same depth and palette).
inline void MovePixel(const CxImage& src, long sx, long sy, CxImage& dst, long dx, long dy,
                      DWORD bpp) {
  if (bpp == 24) {
    const BYTE* s = src.GetBits(static_cast<DWORD>(sy)) + sx * 3;
    BYTE* d = dst.GetBits(static_cast<DWORD>(dy)) + dx * 3;
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
  } else if (bpp == 8) {
    dst.GetBits(static_cast<DWORD>(dy))[dx] = src.GetBits(static_cast<DWORD>(sy))[sx];
  } else {
    dst.BlindSetPixelIndex(dx, dy, src.BlindGetPixelIndex(sx, sy));
  }
}

}  // namespace

void CxImage::SelectionRebuildBox() {
  selection_box_ = {0, 0, 0, 0};
  if (selection_.empty()) {
    return;
  }
  const long w = static_cast<long>(GetWidth());
  const long h = static_cast<long>(GetHeight());
  long left = w, right = -1, bottom = h, top = -1;
  for (long y = 0; y < h; ++y) {
    const BYTE* row = selection_.data() + static_cast<size_t>(y) * w;
    for (long x = 0; x < w; ++x) {
      if (row[x] != 0) {
        left = std::min(left, x);
        right = std::max(right, x);
        bottom = std::min(bottom, y);
        top = std::max(top, y);
      }
    }
  }
  if (right >= 0) {
    selection_box_ = {static_cast<LONG>(left), static_cast<LONG>(top + 1),
                      static_cast<LONG>(right + 1), static_cast<LONG>(bottom)};
  }
}

bool CxImage::Mirror() {
  if (!IsValid()) {
    return false;
  }
  const long w = static_cast<long>(GetWidth());
  const long h = static_cast<long>(GetHeight());
  const DWORD bpp = GetBpp();
  for (long y = 0; y < h; ++y) {
    // One pass over the memory: not worth stopping half way (the selection
    // box would no longer match the mask).
    SetProgress(100 * y / h);
    BYTE* row = GetBits(static_cast<DWORD>(y));
    if (bpp == 24) {
      for (long a = 0, b = w - 1; a < b; ++a, --b) {
        std::swap_ranges(row + a * 3, row + a * 3 + 3, row + b * 3);
      }
    } else if (bpp == 8) {
      std::reverse(row, row + w);
    } else {
      for (long a = 0, b = w - 1; a < b; ++a, --b) {
        const BYTE ia = BlindGetPixelIndex(a, y);
        BlindSetPixelIndex(a, y, BlindGetPixelIndex(b, y));
        BlindSetPixelIndex(b, y, ia);
      }
    }
    if (!alpha_.empty()) {
      BYTE* a = alpha_.data() + static_cast<size_t>(y) * w;
      std::reverse(a, a + w);
    }
    if (!selection_.empty()) {
      BYTE* s = selection_.data() + static_cast<size_t>(y) * w;
      std::reverse(s, s + w);
    }
  }
  if (!selection_.empty()) {
    const RECT b = selection_box_;
    selection_box_.left = static_cast<LONG>(w - b.right);
    selection_box_.right = static_cast<LONG>(w - b.left);
  }
  return true;
}

bool CxImage::Flip() {
  if (!IsValid()) {
    return false;
  }
  const long w = static_cast<long>(GetWidth());
  const long h = static_cast<long>(GetHeight());
  const size_t row_bytes = GetEffWidth();
  for (long a = 0, b = h - 1; a < b; ++a, --b) {
    // Swapping row pairs: stopping half way would leave a jumbled picture, so
    // the escape flag is not read here (this is one pass over the memory).
    std::swap_ranges(GetBits(static_cast<DWORD>(a)), GetBits(static_cast<DWORD>(a)) + row_bytes,
                     GetBits(static_cast<DWORD>(b)));
    if (!alpha_.empty()) {
      std::swap_ranges(alpha_.begin() + a * w, alpha_.begin() + (a + 1) * w,
                       alpha_.begin() + b * w);
    }
    if (!selection_.empty()) {
      std::swap_ranges(selection_.begin() + a * w, selection_.begin() + (a + 1) * w,
                       selection_.begin() + b * w);
    }
    SetProgress(100 * a / h * 2);
  }
  if (!selection_.empty()) {
    const RECT b = selection_box_;
    selection_box_.bottom = static_cast<LONG>(h - b.top);
    selection_box_.top = static_cast<LONG>(h - b.bottom);
  }
  return true;
}

namespace {

// Builds the quarter turn of src: left = counter-clockwise. Returns false when
// the escape flag stopped it (dst then is incomplete and must be dropped).
bool Turn(CxImage& src, CxImage& dst, bool left) {
  const long w = static_cast<long>(src.GetWidth());
  const long h = static_cast<long>(src.GetHeight());
  const DWORD bpp = src.GetBpp();
  CxImage out;
  out.CopyInfo(src);
  if (out.Create(static_cast<DWORD>(h), static_cast<DWORD>(w), bpp, src.GetType()) == nullptr) {
    src.SetLastError(out.GetLastError());
    return false;
  }
  out.CopyInfo(src);
  if (bpp <= 8) {
    out.SetPalette(src.GetPalette(), src.GetNumColors());
  }
  const bool alpha = src.AlphaIsValid();
  const bool selection = src.SelectionIsValid();
  if (alpha) {
    out.AlphaCreate();
  }
  if (selection) {
    out.SelectionCreate();
  }
  // Destination (x', y') of a w x h source: new width h, new height w.
  for (long ny = 0; ny < w; ++ny) {
    if (!cximage_ops::RowStep(src, ny, w)) {
      return false;
    }
    for (long nx = 0; nx < h; ++nx) {
      const long sx = left ? ny : w - 1 - ny;
      const long sy = left ? h - 1 - nx : nx;
      MovePixel(src, sx, sy, out, nx, ny, bpp);
      if (alpha) {
        *out.AlphaGetPointer(nx, ny) = *src.AlphaGetPointer(sx, sy);
      }
      if (selection) {
        *out.SelectionGetPointer(nx, ny) = *src.SelectionGetPointer(sx, sy);
      }
    }
  }
  dst.Transfer(out);
  return true;
}

}  // namespace

bool CxImage::RotateLeft(CxImage* iDst) {
  if (!IsValid()) {
    return false;
  }
  CxImage result;
  if (!Turn(*this, result, true)) {
    return false;
  }
  if (result.SelectionIsValid()) {
    result.SelectionRebuildBox();
  }
  (iDst != nullptr ? *iDst : *this).Transfer(result);
  return true;
}

bool CxImage::RotateRight(CxImage* iDst) {
  if (!IsValid()) {
    return false;
  }
  CxImage result;
  if (!Turn(*this, result, false)) {
    return false;
  }
  if (result.SelectionIsValid()) {
    result.SelectionRebuildBox();
  }
  (iDst != nullptr ? *iDst : *this).Transfer(result);
  return true;
}
