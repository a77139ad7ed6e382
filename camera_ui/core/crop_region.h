// The crop of "Video Cut": a rectangle of the image, in top-down image pixels,
// that the preview shows (and a recording stores) instead of the whole image;
// and where the preview's drawing surface sits in its window.
#pragma once

#include <cstdint>
#include <span>

namespace camera_ui {

struct CropRect {
  int left = 0;
  int top = 0;
  int right = 0;   // exclusive
  int bottom = 0;  // exclusive

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsEmpty() const { return Width() <= 0 || Height() <= 0; }
  bool operator==(const CropRect&) const = default;
};

inline CropRect WholeImage(int width, int height) {
  return {0, 0, width, height};
}

// Copies the crop of a bottom-up RGB24 frame of image_width x image_height into
// a bottom-up buffer of crop width x crop height pixels: destination row
// (crop height - 1 - i) takes source row (image height - 1 - top - i).
void CopyCropRegion(const CropRect& crop, std::span<const std::uint8_t> source, int image_width,
                    int image_height, std::span<std::uint8_t> destination);

// The crop that a selection on the drawing surface asks for. The selection is
// in surface pixels (any corner order); it is clamped to the surface and
// scaled to image pixels by image width / surface width. The width is then
// widened to a multiple of 4 and the height to a multiple of 2, moving the
// left (top) edge first and the right (bottom) edge when the left (top) one
// is at the image edge; where both edges are at the image's edges the crop
// shrinks to the lower multiple instead (an image too small for any keeps
// the selection as it is). An empty selection gives nothing.
struct SurfaceSelection {
  int left, top, right, bottom;
};
bool CropFromSelection(const SurfaceSelection& selection, int surface_width, int surface_height,
                       int image_width, int image_height, CropRect& crop);

// Where the drawing surface goes in a window of window_width x
// window_height: centred, as large as fits, with the crop's aspect ratio.
struct SurfacePlace {
  int x, y, width, height;
};
SurfacePlace FitDisplayRect(int window_width, int window_height, int crop_width, int crop_height);

}  // namespace camera_ui
