// CxImage: the alpha plane and palette alpha.
#include <algorithm>
#include <cstring>
#include <utility>

#include "imagekit/ximage.h"

// The plane holds one byte for each pixel, row after row without padding, so pixel (x, y) sits at
// y * width + x. A new plane starts at 255, which leaves the picture opaque, and a plane that
// exists keeps its levels, so calling this again is harmless.
bool CxImage::AlphaCreate() {
  if (!IsValid()) {
    return false;
  }
  if (alpha_.empty()) {
    alpha_.assign(static_cast<size_t>(GetWidth()) * GetHeight(), 255);
  }
  return true;
}

void CxImage::AlphaDelete() {
  // clear() alone would keep the memory; shrink_to_fit() asks for it back. An empty alpha_ is what
  // the other methods here take as having no plane.
  alpha_.clear();
  alpha_.shrink_to_fit();
}

void CxImage::AlphaClear() {
  // The plane stays, now with every level at 0. Without a plane the range is empty and nothing is
  // created.
  std::fill(alpha_.begin(), alpha_.end(), BYTE{0});
}

BYTE CxImage::AlphaGet(long x, long y) const {
  if (alpha_.empty() || !IsInside(x, y)) {
    // The result 0 covers a missing plane and a position outside as well as a stored level of 0.
    return 0;
  }
  return alpha_[static_cast<size_t>(y) * GetWidth() + x];
}

void CxImage::AlphaSet(long x, long y, BYTE level) {
  if (alpha_.empty() || !IsInside(x, y)) {
    return;
  }
  alpha_[static_cast<size_t>(y) * GetWidth() + x] = level;
}

void CxImage::AlphaSet(BYTE level) {
  // Unlike the setter for one pixel, this one makes the plane when there is none.
  if (AlphaCreate()) {
    std::fill(alpha_.begin(), alpha_.end(), level);
  }
}

bool CxImage::AlphaSet(const CxImage& from) {
  if (!IsValid() || !from.IsValid() || from.GetWidth() != GetWidth() ||
      from.GetHeight() != GetHeight()) {
    return false;
  }
  // This can't fail here, since IsValid() was checked above. The plane must exist before
  // alpha_.data() is used below.
  AlphaCreate();
  const long w = static_cast<long>(GetWidth());
  const long h = static_cast<long>(GetHeight());
  // In a grey palette the three channels are equal, so blue alone is the level. The index can't
  // serve as the level, because a grey palette may be in any order. Other pictures go through the
  // weighted grey of GetPixelGray.
  const bool indexed_grey = from.GetBpp() == 8 && from.IsGrayScale();
  for (long y = 0; y < h; ++y) {
    BYTE* dst = alpha_.data() + static_cast<size_t>(y) * w;
    for (long x = 0; x < w; ++x) {
      dst[x] = indexed_grey ? from.GetPaletteColor(from.BlindGetPixelIndex(x, y)).rgbBlue
                            : from.GetPixelGray(x, y);
    }
  }
  return true;
}

void CxImage::AlphaInvert() {
  for (BYTE& a : alpha_) {
    a = static_cast<BYTE>(255 - a);
  }
}

// Blends the picture over info_.nTransColor and then drops its alpha. A pixel plane takes the
// first branch, which leaves a 24-bit picture without a palette, so the palette branch works only
// for pictures without a plane.
bool CxImage::AlphaStrip() {
  const bool palette_alpha = AlphaPaletteIsValid() && AlphaPaletteIsEnabled();
  if (!IsValid() || (!AlphaIsValid() && !palette_alpha)) {
    return false;
  }
  const RGBQUAD under = info_.nTransColor;
  const long max = info_.nAlphaMax;
  auto blend = [&](BYTE value, BYTE over, long a) {
    // At a = 255 the value stays and at a = 0 it becomes the colour below. With value 200 over 0
    // at a = 128 the result is 25600 / 255 = 100.
    return static_cast<BYTE>((value * a + over * (255 - a)) / 255);
  };
  if (AlphaIsValid()) {
    const long w = static_cast<long>(GetWidth());
    const long h = static_cast<long>(GetHeight());
    // A palette picture becomes 24-bit, since blending makes new colours.
    if (GetBpp() != 24) {
      CxImage rgb;
      rgb.CopyInfo(*this);
      if (rgb.Create(GetWidth(), GetHeight(), 24, GetType()) == nullptr) {
        SetLastError(rgb.GetLastError());
        return false;
      }
      for (long y = 0; y < h; ++y) {
        for (long x = 0; x < w; ++x) {
          rgb.BlindSetPixelColor(x, y, BlindGetPixelColor(x, y, false));
        }
      }
      // The plane and the selection move only after Create has succeeded, so the failure return
      // above leaves this picture whole.
      rgb.alpha_ = std::move(alpha_);
      rgb.selection_ = std::move(selection_);
      rgb.selection_box_ = selection_box_;
      rgb.info_.nTransIndex = -1;
      // Transfer brings in the state of rgb, so this object's own progress and escape values are
      // kept aside and put back.
      const long progress = GetProgress();
      const long escape = GetEscape();
      Transfer(rgb);
      SetProgress(progress);
      SetEscape(escape);
    }
    for (long y = 0; y < h; ++y) {
      BYTE* p = GetBits(static_cast<DWORD>(y));
      const BYTE* a = alpha_.data() + static_cast<size_t>(y) * w;
      for (long x = 0; x < w; ++x) {
        // nAlphaMax scales the whole plane: level 128 with a maximum of 128 gives 16384 / 255 =
        // 64.
        const long level = a[x] * max / 255;
        p[x * 3] = blend(p[x * 3], under.rgbBlue, level);
        p[x * 3 + 1] = blend(p[x * 3 + 1], under.rgbGreen, level);
        p[x * 3 + 2] = blend(p[x * 3 + 2], under.rgbRed, level);
      }
    }
    AlphaDelete();
  }
  if (palette_alpha && GetPalette() != nullptr) {
    RGBQUAD* pal = GetPalette();
    for (DWORD i = 0; i < GetNumColors(); ++i) {
      const long level = pal[i].rgbReserved * max / 255;
      // The last 0 clears the entry's alpha, after which AlphaPaletteIsValid() finds none and a
      // second strip returns false.
      pal[i] = {blend(pal[i].rgbBlue, under.rgbBlue, level),
                blend(pal[i].rgbGreen, under.rgbGreen, level),
                blend(pal[i].rgbRed, under.rgbRed, level), 0};
    }
    ClearNearestCache();
  }
  return true;
}

bool CxImage::AlphaSplit(CxImage* dest) const {
  if (dest == nullptr || !AlphaIsValid()) {
    return false;
  }
  CxImage grey;
  if (grey.Create(GetWidth(), GetHeight(), 8, CXIMAGE_FORMAT_UNKNOWN) == nullptr) {
    return false;
  }
  const DWORD w = GetWidth();
  for (DWORD y = 0; y < GetHeight(); ++y) {
    // Rows are copied one at a time because bitmap rows can be padded while those of the plane are
    // not.
    std::memcpy(grey.GetBits(y), alpha_.data() + static_cast<size_t>(y) * w, w);
  }
  dest->Transfer(grey);
  return true;
}

bool CxImage::AlphaCopy(const CxImage& from) {
  if (!from.AlphaIsValid() || !IsValid() || from.GetWidth() != GetWidth() ||
      from.GetHeight() != GetHeight()) {
    return false;
  }
  alpha_ = from.alpha_;
  // The maximum goes along with the levels, since AlphaStrip multiplies the two.
  info_.nAlphaMax = from.info_.nAlphaMax;
  return true;
}

BYTE* CxImage::AlphaGetPointer(long x, long y) {
  return const_cast<BYTE*>(std::as_const(*this).AlphaGetPointer(x, y));
}

// The rest of the row follows the returned byte directly. The pointer holds only until the plane
// is deleted or replaced.
const BYTE* CxImage::AlphaGetPointer(long x, long y) const {
  if (alpha_.empty() || !IsInside(x, y)) {
    return nullptr;
  }
  return alpha_.data() + static_cast<size_t>(y) * GetWidth() + x;
}

bool CxImage::AlphaPaletteIsValid() const {
  const RGBQUAD* pal = GetPalette();
  if (pal == nullptr) {
    return false;
  }
  for (DWORD i = 0; i < GetNumColors(); ++i) {
    if (pal[i].rgbReserved != 0) {
      return true;
    }
  }
  return false;
}
