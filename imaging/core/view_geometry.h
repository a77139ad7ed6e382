// The arithmetic of an image view: where the picture lies in the window at a
// zoom, which picture pixel a window point falls on, where the scroll bars go
// when the zoom changes, and how large a print comes out. Plain functions, so
// that the view's tests and the view agree to the pixel.
#pragma once

#include <cstdint>

namespace imaging {

struct ViewPoint {
  int x = 0;
  int y = 0;
  bool operator==(const ViewPoint&) const = default;
};

struct ViewSize {
  int width = 0;
  int height = 0;
  bool operator==(const ViewSize&) const = default;
};

// The picture's rectangle: left and top are the centring offsets (0 when the
// zoomed picture is larger than the window), right and bottom exclusive.
struct ImageRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  bool operator==(const ImageRect&) const = default;
};

// trunc(size x zoom).
int Zoomed(int size, float zoom);

// The picture of w x h at the zoom in a client area of the given size: an
// offset of (W - w z) / 2 truncated when that is not negative, else 0.
ImageRect ComputeImageRect(ViewSize client, int w, int h, float zoom);

// The picture pixel (origin top-left) under a client point, truncated toward
// zero and not clamped. Not stretched: (scroll + point - offset) / zoom.
// Stretched over the client area: point x w / W, point y h / H.
ViewPoint WindowToImage(ViewPoint point, ViewPoint scroll, ViewSize client, int w, int h,
                        float zoom, bool stretch);

// The client position of a picture point (the inverse of WindowToImage, for
// drawing outlines): point x zoom - scroll + offset, or scaled to the client
// area when stretched.
ViewPoint ImageToWindow(ViewPoint image_point, ViewPoint scroll, ViewSize client, int w, int h,
                        float zoom, bool stretch);

// Where a scroll position goes when the drawing's total size changes: in the
// same proportion (64-bit arithmetic) while the new total is larger than the
// window, else to 0. Nothing is kept when an old total was 0.
ViewPoint RestoreScroll(ViewPoint old_position, ViewSize old_total, ViewSize new_total,
                        ViewSize window);

// A printed picture: one picture pixel at zoom 1 is one 96-dpi screen pixel on
// the printer, trunc(size x dpi x zoom x 0.010416667f).
ViewSize PrintedSize(int w, int h, int dpi_x, int dpi_y, float zoom);

}  // namespace imaging
