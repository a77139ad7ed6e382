// CxImage: colour adjustments that map every channel value through a table:
// negative, RGB shift, gamma and the look-up tables themselves.
#include <array>
#include <cmath>

#include "imagekit/ops/ops_common.h"

namespace {

using Table = std::array<BYTE, 256>;

// Stands in for a missing channel table, so the loops in Lut need no null checks.
Table Identity() {
  Table t{};
  for (int i = 0; i < 256; ++i) {
    t[static_cast<size_t>(i)] = static_cast<BYTE>(i);
  }
  return t;
}

// Values stop at the ends instead of wrapping: with offset 100, level 200 becomes 255; with -50,
// level 20 becomes 0.
Table Offset(long offset) {
  Table t{};
  for (int i = 0; i < 256; ++i) {
    t[static_cast<size_t>(i)] = cximage_ops::ClampToByte(i + offset);
  }
  return t;
}

}  // namespace

bool CxImage::Lut(const BYTE* lutR, const BYTE* lutG, const BYTE* lutB, const BYTE* lutA) {
  if (!IsValid()) {
    return false;
  }
  // r, g and b may point into this table, so it must live as long as they are used.
  const Table id = Identity();
  const BYTE* r = lutR != nullptr ? lutR : id.data();
  const BYTE* g = lutG != nullptr ? lutG : id.data();
  const BYTE* b = lutB != nullptr ? lutB : id.data();
  const long w = static_cast<long>(GetWidth());
  const bool selection = SelectionIsValid();
  const cximage_ops::WorkArea area = cximage_ops::GetWorkArea(*this);

  if (GetBpp() <= 8) {
    // The palette is shared by every pixel, selected or not.
    RGBQUAD* pal = GetPalette();
    for (DWORD i = 0; i < GetNumColors(); ++i) {
      pal[i].rgbRed = r[pal[i].rgbRed];
      pal[i].rgbGreen = g[pal[i].rgbGreen];
      pal[i].rgbBlue = b[pal[i].rgbBlue];
    }
    // The palette was edited in place, so anything cached about its colours is out of date.
    ClearNearestCache();
  } else {
    for (long y = area.bottom; y < area.top; ++y) {
      // Pixels are changed in place, so stopping here leaves the rows already done changed.
      if (!cximage_ops::RowStep(*this, y - area.bottom, area.top - area.bottom)) {
        return false;
      }
      BYTE* row = GetBits(static_cast<DWORD>(y));
      // The selection holds one byte per pixel with no row padding: at width 100, row 3 starts at
      // byte 300.
      const BYTE* sel = selection ? selection_.data() + static_cast<size_t>(y) * w : nullptr;
      for (long x = area.left; x < area.right; ++x) {
        if (sel == nullptr || sel[x] != 0) {
          BYTE* p = row + x * 3;
          p[0] = b[p[0]];
          p[1] = g[p[1]];
          p[2] = r[p[2]];
        }
      }
    }
  }
  // Alpha is stored per pixel at any depth, so even for a palette picture this part keeps to the
  // selection.
  if (lutA != nullptr && AlphaIsValid()) {
    for (long y = area.bottom; y < area.top; ++y) {
      BYTE* a = alpha_.data() + static_cast<size_t>(y) * w;
      const BYTE* sel = selection ? selection_.data() + static_cast<size_t>(y) * w : nullptr;
      for (long x = area.left; x < area.right; ++x) {
        if (sel == nullptr || sel[x] != 0) {
          a[x] = lutA[a[x]];
        }
      }
    }
  }
  return true;
}

bool CxImage::Lut(const BYTE* lut) {
  if (lut == nullptr) {
    return false;
  }
  return Lut(lut, lut, lut, nullptr);
}

bool CxImage::Negative() {
  Table t{};
  for (int i = 0; i < 256; ++i) {
    t[static_cast<size_t>(i)] = static_cast<BYTE>(255 - i);
  }
  return Lut(t.data());
}

bool CxImage::ShiftRGB(long r, long g, long b) {
  const Table tr = Offset(r);
  const Table tg = Offset(g);
  const Table tb = Offset(b);
  return Lut(tr.data(), tg.data(), tb.data(), nullptr);
}

bool CxImage::Gamma(float gamma) {
  // Written as a negated comparison so that NaN is refused as well.
  if (!(gamma > 0.0f) || !std::isfinite(gamma)) {
    return false;
  }
  const double exponent = 1.0 / static_cast<double>(gamma);
  Table t{};
  for (int i = 0; i < 256; ++i) {
    // Adding 0.5 makes the later cast round to nearest. With gamma 2 the exponent is 0.5 and level
    // 64 becomes 128; 0 and 255 stay where they are.
    const double v = 255.0 * std::pow(i / 255.0, exponent) + 0.5;
    t[static_cast<size_t>(i)] = cximage_ops::ClampToByte(static_cast<long>(v));
  }
  return Lut(t.data());
}
