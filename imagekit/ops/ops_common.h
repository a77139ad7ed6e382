// Helpers shared by the kit operations in this folder (not part of the kit's
// interface).
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "imagekit/ximage.h"

namespace cximage_ops {

// Writes the progress for row `done` of `total` and tells whether the operation
// may go on (false once the escape flag is set).
inline bool RowStep(CxImage& image, long done, long total) {
  image.SetProgress(total > 0 ? 100 * done / total : 0);
  return image.GetEscape() == 0;
}

inline BYTE ClampToByte(long v) {
  return static_cast<BYTE>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Rounds a float colour value to a byte (saturating, NaN gives 0).
inline BYTE RoundToByte(float v) {
  if (!(v > 0.0f)) {
    return 0;
  }
  if (v >= 255.0f) {
    return 255;
  }
  return static_cast<BYTE>(v + 0.5f);
}

// An 8-bit picture whose palette is the 256-level grey ramp: its indexes are
// its grey levels, so byte-wise operations can run on them directly.
inline bool IsGrayRamp(const CxImage& image) {
  if (!image.IsValid() || image.GetBpp() != 8 || image.GetNumColors() != 256) {
    return false;
  }
  const RGBQUAD* pal = image.GetPalette();
  for (int i = 0; i < 256; ++i) {
    if (pal[i].rgbRed != i || pal[i].rgbGreen != i || pal[i].rgbBlue != i) {
      return false;
    }
  }
  return true;
}

// Bytes per pixel for operations that work on bytes: 3 for 24 bits, 1 for a
// grey ramp; other palette pictures are first raised to 24 bits (returns 3),
// 0 when that fails.
inline int PrepareByteChannels(CxImage& image) {
  if (image.GetBpp() == 24) {
    return 3;
  }
  if (IsGrayRamp(image)) {
    return 1;
  }
  return image.IncreaseBpp(24) ? 3 : 0;
}

// The rows and columns an in-place operation touches: the selection's box when
// there is a selection (kit rows, bottom <= y < top), else the picture.
struct WorkArea {
  long left = 0;
  long bottom = 0;
  long right = 0;
  long top = 0;
};

inline WorkArea GetWorkArea(const CxImage& image) {
  RECT box;
  if (image.SelectionGetBox(box)) {
    return {box.left, box.bottom, box.right, box.top};
  }
  return {0, 0, static_cast<long>(image.GetWidth()), static_cast<long>(image.GetHeight())};
}

// The picture's rows (kit order) copied with `pad` pixels replicated on every
// side, so neighbourhood operations read without bounds checks. Row r of the
// copy is kit row r - pad, clamped.
class PaddedCopy {
 public:
  PaddedCopy(const CxImage& image, int channels, long pad)
      : channels_(channels),
        pad_(pad),
        width_(static_cast<long>(image.GetWidth())),
        height_(static_cast<long>(image.GetHeight())),
        stride_(static_cast<size_t>(width_ + 2 * pad) * channels) {
    data_.resize(stride_ * static_cast<size_t>(height_ + 2 * pad));
    for (long r = 0; r < height_ + 2 * pad; ++r) {
      const long y = std::clamp(r - pad, 0L, height_ - 1);
      const BYTE* src = image.GetBits(static_cast<DWORD>(y));
      BYTE* dst = data_.data() + stride_ * static_cast<size_t>(r);
      std::copy(src, src + width_ * channels, dst + pad * channels);
      for (long i = 0; i < pad; ++i) {
        std::copy(src, src + channels, dst + i * channels);
        std::copy(src + (width_ - 1) * channels, src + width_ * channels,
                  dst + (pad + width_ + i) * channels);
      }
    }
  }
  // The padded row of kit row y (y may reach pad rows beyond the picture);
  // element 0 is column -pad.
  const BYTE* Row(long y) const { return data_.data() + stride_ * static_cast<size_t>(y + pad_); }
  // Pointer to column x of kit row y.
  const BYTE* At(long x, long y) const { return Row(y) + (x + pad_) * channels_; }

 private:
  int channels_;
  long pad_;
  long width_;
  long height_;
  size_t stride_;
  std::vector<BYTE> data_;
};

// Copies the computed row `out` (columns [x0, x1)) into kit row y of the
// picture, only where the selection allows.
inline void StoreRow(CxImage& image, long y, long x0, long x1, int channels, const BYTE* out) {
  BYTE* dst = image.GetBits(static_cast<DWORD>(y));
  const BYTE* sel = image.SelectionIsValid() ? image.SelectionGetPointer(0, y) : nullptr;
  if (sel == nullptr) {
    std::copy(out + x0 * channels, out + x1 * channels, dst + x0 * channels);
    return;
  }
  for (long x = x0; x < x1; ++x) {
    if (sel[x] != 0) {
      for (int c = 0; c < channels; ++c) {
        dst[x * channels + c] = out[x * channels + c];
      }
    }
  }
}

}  // namespace cximage_ops
