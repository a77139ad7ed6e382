// CxImage: the selection mask and the statistics over the picture.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "imagekit/ximage.h"

namespace {

// Grows box (half-open) to hold the pixel rectangle [x0, x1] x [y0, y1].
void GrowBox(RECT& box, bool empty, long x0, long y0, long x1, long y1) {
  // An empty box is replaced, not united. Its stored value is {0, 0, 0, 0}, and a union with that
  // would drag the origin in: pixel (5, 7) must give left 5, bottom 7, right 6, top 8, not a box
  // that starts at 0, 0.
  if (empty) {
    box = {static_cast<LONG>(x0), static_cast<LONG>(y1 + 1), static_cast<LONG>(x1 + 1),
           static_cast<LONG>(y0)};
    return;
  }
  // The corners passed in are inclusive while right and top are exclusive, hence the + 1 on the
  // upper sides only. The box only widens here, so it bounds the selection and need not fit it
  // tightly.
  box.left = std::min<LONG>(box.left, x0);
  box.bottom = std::min<LONG>(box.bottom, y0);
  box.right = std::max<LONG>(box.right, x1 + 1);
  box.top = std::max<LONG>(box.top, y1 + 1);
}

// The grey level Mean averages: (r 299 + g 587 + b 114) / 1000.
unsigned GreyOf(unsigned r, unsigned g, unsigned b) {
  // The weights add up to 1000, so white stays 255. The division truncates: pure red gives 76245 /
  // 1000 = 76.
  return (r * 299 + g * 587 + b * 114) / 1000;
}

// Mean over the whole picture, row by row. The levels are whole numbers, so
// their sum is exact in integers as it is in the double Mean keeps.
float WholeMean(const CxImage& image) {
  const long w = static_cast<long>(image.GetWidth());
  const long h = static_cast<long>(image.GetHeight());
  // The grey of each palette entry is worked out once, so the pixel loops below only look it up.
  // Entries past the end of the palette stay 0.
  unsigned palette_grey[256] = {};
  for (DWORD i = 0; i < image.GetNumColors() && i < 256; ++i) {
    const RGBQUAD c = image.GetPaletteColor(static_cast<BYTE>(i));
    palette_grey[i] = GreyOf(c.rgbRed, c.rgbGreen, c.rgbBlue);
  }
  std::uint64_t sum = 0;
  for (long y = 0; y < h; ++y) {
    const BYTE* row = image.GetBits(static_cast<DWORD>(y));
    std::uint32_t row_sum = 0;  // at most 32768 x 255
    if (image.GetBpp() == 24) {
      for (long x = 0; x < w; ++x) {
        // A 24-bit pixel is stored blue, green, red, so red is the byte at offset 2.
        row_sum += GreyOf(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
      }
    } else if (image.GetBpp() == 8) {
      for (long x = 0; x < w; ++x) {
        row_sum += palette_grey[row[x]];
      }
    } else {
      for (long x = 0; x < w; ++x) {
        row_sum += palette_grey[image.BlindGetPixelIndex(x, y)];
      }
    }
    sum += row_sum;
  }
  // The product is formed in 64 bits and the division in double; the result is narrowed to float
  // only at the end.
  return static_cast<float>(static_cast<double>(sum) /
                            static_cast<double>(static_cast<std::uint64_t>(w) * h));
}

}  // namespace

bool CxImage::SelectionCreate() {
  if (!IsValid()) {
    return false;
  }
  // A mask of zeros is not the same as no mask. With zeros SelectionIsInside is false everywhere;
  // with an empty vector it is true for the whole picture. An existing mask is wiped here too.
  selection_.assign(static_cast<size_t>(GetWidth()) * GetHeight(), 0);
  selection_box_ = {0, 0, 0, 0};
  return true;
}

bool CxImage::SelectionDelete() {
  // The empty vector is what marks "no mask" for the other methods, so the mask must be emptied,
  // not filled with zeros.
  selection_.clear();
  selection_.shrink_to_fit();
  selection_box_ = {0, 0, 0, 0};
  return true;
}

bool CxImage::SelectionClear(BYTE level) {
  if (selection_.empty()) {
    // Without a mask one is created first. It is already zero, so level 0 is done; any other level
    // calls this method again, which now finds a mask and fills it.
    return SelectionCreate() && (level == 0 || SelectionClear(level));
  }
  std::fill(selection_.begin(), selection_.end(), level);
  if (level == 0) {
    selection_box_ = {0, 0, 0, 0};
  } else {
    selection_box_ = {0, static_cast<LONG>(GetHeight()), static_cast<LONG>(GetWidth()), 0};
  }
  return true;
}

bool CxImage::SelectionIsInside(long x, long y) const {
  if (!IsInside(x, y)) {
    return false;
  }
  // Without a mask every pixel of the picture counts as inside. SelectionGet answers 0 in that
  // same state, so the two can't replace each other.
  return selection_.empty() || selection_[static_cast<size_t>(y) * GetWidth() + x] != 0;
}

BYTE CxImage::SelectionGet(long x, long y) const {
  if (selection_.empty() || !IsInside(x, y)) {
    return 0;
  }
  return selection_[static_cast<size_t>(y) * GetWidth() + x];
}

bool CxImage::SelectionGetBox(RECT& box) const {
  if (selection_.empty()) {
    // The box is usable even when the result is false: it then covers the whole picture. A mask
    // with nothing selected returns true with a box of zeros.
    box = {0, static_cast<LONG>(GetHeight()), static_cast<LONG>(GetWidth()), 0};
    return false;
  }
  box = selection_box_;
  return true;
}

bool CxImage::SelectionAddRect(RECT r, BYTE level) {
  if (!IsValid()) {
    return false;
  }
  if (selection_.empty() && !SelectionCreate()) {
    return false;
  }
  const long w = static_cast<long>(GetWidth());
  const long h = static_cast<long>(GetHeight());
  // The corners may come in either order, and both edges are included. In a picture 10 wide, left
  // 12 and right 8 become x0 = 8 and x1 = 9: two columns are filled and the box ends at 10.
  const long x0 = std::max<long>(0, std::min(r.left, r.right));
  const long x1 = std::min<long>(w - 1, std::max(r.left, r.right));
  const long y0 = std::max<long>(0, std::min(r.top, r.bottom));
  const long y1 = std::min<long>(h - 1, std::max(r.top, r.bottom));
  if (x0 > x1 || y0 > y1) {
    return false;
  }
  const bool empty = selection_box_.right <= selection_box_.left;
  for (long y = y0; y <= y1; ++y) {
    std::fill_n(selection_.begin() + static_cast<std::ptrdiff_t>(y * w + x0), x1 - x0 + 1, level);
  }
  // The box grows for level 0 as well, so it can hold pixels that are not selected; Mean therefore
  // tests each pixel again.
  GrowBox(selection_box_, empty, x0, y0, x1, y1);
  return true;
}

bool CxImage::SelectionAddPixel(long x, long y, BYTE level) {
  // The position is tested before a mask is created, so a pixel outside the picture leaves the "no
  // mask" state as it was.
  if (!IsInside(x, y)) {
    return false;
  }
  if (selection_.empty() && !SelectionCreate()) {
    return false;
  }
  const bool empty = selection_box_.right <= selection_box_.left;
  selection_[static_cast<size_t>(y) * GetWidth() + x] = level;
  GrowBox(selection_box_, empty, x, y, x, y);
  return true;
}

bool CxImage::SelectionAddPolygon(const POINT* points, long npoints, BYTE level) {
  if (!IsValid() || points == nullptr || npoints < 3) {
    return false;
  }
  if (selection_.empty() && !SelectionCreate()) {
    return false;
  }
  const long w = static_cast<long>(GetWidth());
  const long h = static_cast<long>(GetHeight());
  long min_y = points[0].y, max_y = points[0].y;
  for (long i = 1; i < npoints; ++i) {
    min_y = std::min<long>(min_y, points[i].y);
    max_y = std::max<long>(max_y, points[i].y);
  }
  // Only rows inside the picture are scanned, which keeps the mask index in range for polygons
  // that reach past the edge.
  min_y = std::max(min_y, 0L);
  max_y = std::min(max_y, h - 1);
  const bool empty = selection_box_.right <= selection_box_.left;
  bool any = false;
  // The bounds start inside out, so the first pixel set replaces all four of them.
  long bx0 = w, bx1 = -1, by0 = h, by1 = -1;
  std::vector<double> crossings;
  for (long y = min_y; y <= max_y; ++y) {
    // Scan the row at its centre line; the outline itself is added below.
    const double sy = y + 0.5;
    crossings.clear();
    for (long i = 0; i < npoints; ++i) {
      const POINT a = points[i];
      const POINT b = points[(i + 1) % npoints];
      // Vertices have whole-number y and the scan line lies at y + 0.5, so it never meets a
      // vertex. An edge from y 2 to y 5 is crossed in rows 2, 3 and 4. Horizontal edges never pass
      // the test, so the division below has no zero divisor.
      if ((a.y <= sy && b.y > sy) || (b.y <= sy && a.y > sy)) {
        crossings.push_back(a.x + (sy - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y));
      }
    }
    std::sort(crossings.begin(), crossings.end());
    // The outline is closed, so crossings come in pairs, and the pixels between the first and
    // second, third and fourth and so on are inside. Where the polygon overlaps itself, a doubly
    // covered area stays out.
    for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
      // A pixel is filled when its centre lies between the two crossings. Crossings at 2.0 and 6.0
      // give ceil(1.5) = 2 to floor(5.5) = 5; column 6 comes from the outline pass.
      const long x0 = std::max(0L, static_cast<long>(std::ceil(crossings[k] - 0.5)));
      const long x1 = std::min(w - 1, static_cast<long>(std::floor(crossings[k + 1] - 0.5)));
      for (long x = x0; x <= x1; ++x) {
        selection_[static_cast<size_t>(y) * w + x] = level;
      }
      if (x0 <= x1) {
        any = true;
        bx0 = std::min(bx0, x0);
        bx1 = std::max(bx1, x1);
        by0 = std::min(by0, y);
        by1 = std::max(by1, y);
      }
    }
  }
  // The outline belongs to the selection too, so thin polygons are not lost.
  for (long i = 0; i < npoints; ++i) {
    const POINT a = points[i];
    const POINT b = points[(i + 1) % npoints];
    // The longer axis sets the number of steps, so neither coordinate moves more than one pixel at
    // a time and the line has no gaps. From (0, 0) to (4, 2) there are 4 steps, with y going 0, 0,
    // 1, 1, 2. Two equal points give 0 steps and one pixel.
    const long steps =
        std::max(std::abs(static_cast<long>(b.x) - a.x), std::abs(static_cast<long>(b.y) - a.y));
    for (long s = 0; s <= steps; ++s) {
      const long x = a.x + (steps == 0 ? 0 : (b.x - a.x) * s / steps);
      const long y = a.y + (steps == 0 ? 0 : (b.y - a.y) * s / steps);
      if (IsInside(x, y)) {
        selection_[static_cast<size_t>(y) * w + x] = level;
        any = true;
        bx0 = std::min(bx0, x);
        bx1 = std::max(bx1, x);
        by0 = std::min(by0, y);
        by1 = std::max(by1, y);
      }
    }
  }
  if (!any) {
    return false;
  }
  GrowBox(selection_box_, empty, bx0, by0, bx1, by1);
  return true;
}

bool CxImage::SelectionCopy(const CxImage& from) {
  // The mask is indexed by y * width + x, so it only fits a picture of the same size. On failure
  // the mask already held here is kept.
  if (from.selection_.empty() || !IsValid() || from.GetWidth() != GetWidth() ||
      from.GetHeight() != GetHeight()) {
    return false;
  }
  selection_ = from.selection_;
  selection_box_ = from.selection_box_;
  return true;
}

BYTE* CxImage::SelectionGetPointer(long x, long y) {
  if (selection_.empty() || !IsInside(x, y)) {
    return nullptr;
  }
  // The pointer refers to the vector's storage and is no longer valid once the mask is deleted or
  // replaced. Writing through it does not grow selection_box_, and Mean looks only inside that
  // box.
  return selection_.data() + static_cast<size_t>(y) * GetWidth() + x;
}

float CxImage::Mean() const {
  if (!IsValid()) {
    return 0.0f;
  }
  if (!SelectionIsValid()) {
    return WholeMean(*this);
  }
  RECT box;
  SelectionGetBox(box);
  double sum = 0.0;
  std::uint64_t count = 0;
  for (long y = box.bottom; y < box.top; ++y) {
    for (long x = box.left; x < box.right; ++x) {
      // The box is only a bound, so each pixel is checked against the mask. Any level other than 0
      // counts the pixel fully; the level is no weight.
      if (!SelectionIsInside(x, y)) {
        continue;
      }
      const RGBQUAD c = BlindGetPixelColor(x, y, false);
      // The level is cut to a whole number before it is added, as GreyOf does, so both ways of
      // computing the mean use the same grey scale.
      sum += (c.rgbRed * 299 + c.rgbGreen * 587 + c.rgbBlue * 114) / 1000;
      ++count;
    }
  }
  return count == 0 ? 0.0f : static_cast<float>(sum / static_cast<double>(count));
}
