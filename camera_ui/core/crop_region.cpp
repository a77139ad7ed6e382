/*
 * Converts between the drawing surface and the image without keeping any state. A selection is
 * ordered, clamped to the surface, scaled to image pixels and aligned to give a crop, which the
 * copy then cuts row by row out of a bottom-up frame. The fit goes the other way, from a crop size
 * to a centred place in the window. Crops count rows from the top, so the copy alone has to flip
 * them.
 */
#include "camera_ui/core/crop_region.h"

#include <algorithm>
#include <cstring>

namespace camera_ui {
namespace {

// Widens [low, high) inside [0, limit) until its length is a multiple of
// `multiple`: low moves down first, high up once low is at 0. When neither can
// move, the range shrinks to the lower multiple (when that is not empty).
void AlignRange(int& low, int& high, int limit, int multiple) {
  // With limit 8 and multiple 4, [1, 6) becomes [0, 6), then [0, 7), then [0, 8).
  while ((high - low) % multiple != 0) {
    if (low > 0) {
      --low;
    } else if (high < limit) {
      ++high;
    } else {
      // [0, 6) with limit 6 and multiple 4 shrinks to [0, 4). The return is needed even when
      // nothing changes, or the loop would never end.
      const int aligned = (high - low) / multiple * multiple;
      if (aligned > 0)
        high = low + aligned;
      return;
    }
  }
}

}  // namespace

void CopyCropRegion(const CropRect& crop, std::span<const std::uint8_t> source, int image_width,
                    int image_height, std::span<std::uint8_t> destination) {
  const int width = crop.Width();
  const int height = crop.Height();
  if (width <= 0 || height <= 0)
    return;
  const std::size_t row_bytes = static_cast<std::size_t>(width) * 3;
  const std::size_t source_stride = static_cast<std::size_t>(image_width) * 3;
  for (int i = 0; i < height; ++i) {
    // Top-down row r is stored at image_height - 1 - r: in an image 4 rows high with top 1, the
    // first crop row is read from stored row 2.
    const std::size_t from =
        static_cast<std::size_t>(image_height - 1 - crop.top - i) * source_stride +
        static_cast<std::size_t>(crop.left) * 3;
    const std::size_t to = static_cast<std::size_t>(height - 1 - i) * row_bytes;
    // A row that would overrun either buffer ends the copy; the rows already written stay.
    if (from + row_bytes > source.size() || to + row_bytes > destination.size())
      return;
    std::memcpy(destination.data() + to, source.data() + from, row_bytes);
  }
}

bool CropFromSelection(const SurfaceSelection& selection, int surface_width, int surface_height,
                       int image_width, int image_height, CropRect& crop) {
  if (surface_width <= 0 || surface_height <= 0)
    return false;
  int left = std::clamp(std::min(selection.left, selection.right), 0, surface_width);
  int right = std::clamp(std::max(selection.left, selection.right), 0, surface_width);
  int top = std::clamp(std::min(selection.top, selection.bottom), 0, surface_height);
  int bottom = std::clamp(std::max(selection.top, selection.bottom), 0, surface_height);
  if (right - left <= 0 || bottom - top <= 0)
    return false;
  // One factor for both axes: the surface has the image's aspect ratio.
  const float t = static_cast<float>(image_width) / static_cast<float>(surface_width);
  CropRect scaled{std::max(0, static_cast<int>(t * left)), std::max(0, static_cast<int>(t * top)),
                  std::min(image_width, static_cast<int>(t * right)),
                  std::min(image_height, static_cast<int>(t * bottom))};
  // Truncation can empty a thin selection: at half scale, 2 to 3 becomes 1 to 1.
  if (scaled.IsEmpty())
    return false;
  AlignRange(scaled.left, scaled.right, image_width, 4);
  AlignRange(scaled.top, scaled.bottom, image_height, 2);
  // Written only on success, so the caller's crop survives a refused selection.
  crop = scaled;
  return true;
}

SurfacePlace FitDisplayRect(int window_width, int window_height, int crop_width, int crop_height) {
  if (window_width <= 0 || window_height <= 0 || crop_width <= 0 || crop_height <= 0)
    return {0, 0, 0, 0};
  // The larger ratio belongs to the axis that limits the size: an 800 x 600 crop in a 400 x 400
  // window gives scale 2, so 400 x 300 placed at y = 50.
  const float scale = std::max(static_cast<float>(crop_width) / static_cast<float>(window_width),
                               static_cast<float>(crop_height) / static_cast<float>(window_height));
  const int width = static_cast<int>(static_cast<float>(crop_width) / scale);
  const int height = static_cast<int>(static_cast<float>(crop_height) / scale);
  return {(window_width - width) / 2, (window_height - height) / 2, width, height};
}

}  // namespace camera_ui
