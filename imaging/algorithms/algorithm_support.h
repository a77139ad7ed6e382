// Small helpers shared by the program's own image algorithms.
#pragma once

#include <cmath>
#include <vector>

#include "imagekit/ops/ops_common.h"
#include "imagekit/ximage.h"

namespace imaging {

using cximage_ops::ClampToByte;
using cximage_ops::GetWorkArea;
using cximage_ops::WorkArea;

// Truncates toward zero and clamps to 0..255; NaN gives 0.
inline BYTE TruncToByte(double v) {
  if (!(v > 0.0)) {
    return 0;
  }
  return v >= 255.0 ? 255 : static_cast<BYTE>(v);
}

// Truncates toward zero to an integer, saturating far outside the range
// (values come from user-given factors that may be huge).
inline long TruncToLong(double v) {
  constexpr double kLimit = 1e15;
  if (!(v == v)) {
    return 0;
  }
  return static_cast<long>(std::fmax(-kLimit, std::fmin(kLimit, v)));
}

// Writes the progress for the row and tells whether the operation may go on.
inline bool RowStep(CxImage& image, long done, long total) {
  return cximage_ops::RowStep(image, done, total);
}

// The selected columns of row y of the work area.
inline void SelectedColumns(const CxImage& image, const WorkArea& area, long y,
                            std::vector<long>& columns) {
  columns.clear();
  for (long x = area.left; x < area.right; ++x) {
    if (image.SelectionIsInside(x, y)) {
      columns.push_back(x);
    }
  }
}

// Runs an effect that reads the picture and writes a copy of it, which the
// picture then takes over: the work area's rows in order, row(copy, y,
// columns) with each row's selected columns. Progress is 100 y / height; the
// escape flag stops the effect at the start of a row (the rows done keep their
// new values) and makes the result false.
template <class RowEffect>
bool EffectIntoCopy(CxImage& image, RowEffect row) {
  if (!image.IsValid()) {
    return false;
  }
  CxImage copy(image, true, image.SelectionIsValid(), true);
  if (!copy.IsValid()) {
    return false;
  }
  const WorkArea area = GetWorkArea(image);
  const long h = static_cast<long>(image.GetHeight());
  std::vector<long> columns;
  bool finished = true;
  for (long y = area.bottom; y < area.top; ++y) {
    if (!RowStep(image, y, h)) {
      finished = false;
      break;
    }
    SelectedColumns(image, area, y, columns);
    row(copy, y, columns);
  }
  image.Transfer(copy);
  return finished;
}

// An 8-bit picture: what channel pictures must be.
// The colour as it is: the RGB space among the colour-space conversions.
inline RGBQUAD Unchanged(RGBQUAD c) {
  return c;
}

inline bool IsEightBit(const CxImage* image) {
  return image != nullptr && image->IsValid() && image->GetBpp() == 8;
}

}  // namespace imaging
