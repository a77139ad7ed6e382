/*
 * Converts between picture pixels, window points, scroll positions and print sizes without keeping
 * state. WindowToImage and ImageToWindow both take their centring offsets from ComputeImageRect,
 * so they agree on where the picture lies. Results are cut toward zero, not rounded.
 */
#include "imaging/core/view_geometry.h"

#include <cstdint>

namespace imaging {
namespace {

// 1/96 as the single-precision constant printing has always used.
constexpr float kPerScreenInch = 0.010416667f;

}  // namespace

int Zoomed(int size, float zoom) {
  return static_cast<int>(static_cast<double>(size) * zoom);
}

ImageRect ComputeImageRect(ViewSize client, int w, int h, float zoom) {
  ImageRect rect;
  // The offsets use the exact product: a picture of 101 at zoom 1 in 600
  // leaves 249.5, which truncates to 249.
  const double free_x = (client.width - static_cast<double>(w) * zoom) * 0.5;
  const double free_y = (client.height - static_cast<double>(h) * zoom) * 0.5;
  rect.left = free_x >= 0 ? static_cast<int>(free_x) : 0;
  rect.top = free_y >= 0 ? static_cast<int>(free_y) : 0;
  // The far edges add the truncated size to the truncated offset: 101 at zoom 0.5 in 600 gives
  // left 274 and right 50 + 274 = 324.
  rect.right = Zoomed(w, zoom) + rect.left;
  rect.bottom = Zoomed(h, zoom) + rect.top;
  return rect;
}

ViewPoint WindowToImage(ViewPoint point, ViewPoint scroll, ViewSize client, int w, int h,
                        float zoom, bool stretch) {
  if (stretch) {
    if (client.width <= 0 || client.height <= 0)
      return {};
    return {static_cast<int>(static_cast<double>(point.x) * w / client.width),
            static_cast<int>(static_cast<double>(point.y) * h / client.height)};
  }
  // The zoom must not be 0. For a width of 100 at zoom 2 in 400, left is 100, so window x 150
  // without scrolling falls on pixel 25. Window x 99 gives 0 although it lies outside, so a hit is
  // tested against the rectangle.
  const ImageRect rect = ComputeImageRect(client, w, h, zoom);
  return {static_cast<int>((scroll.x + point.x - rect.left) / static_cast<double>(zoom)),
          static_cast<int>((scroll.y + point.y - rect.top) / static_cast<double>(zoom))};
}

ViewPoint ImageToWindow(ViewPoint image_point, ViewPoint scroll, ViewSize client, int w, int h,
                        float zoom, bool stretch) {
  if (stretch) {
    if (w <= 0 || h <= 0)
      return {};
    return {static_cast<int>(static_cast<double>(image_point.x) * client.width / w),
            static_cast<int>(static_cast<double>(image_point.y) * client.height / h)};
  }
  const ImageRect rect = ComputeImageRect(client, w, h, zoom);
  // In the same example pixel 25 goes back to 150, its left edge, even when it was found from 151.
  return {static_cast<int>(image_point.x * static_cast<double>(zoom) - scroll.x + rect.left),
          static_cast<int>(image_point.y * static_cast<double>(zoom) - scroll.y + rect.top)};
}

ViewPoint RestoreScroll(ViewPoint old_position, ViewSize old_total, ViewSize new_total,
                        ViewSize window) {
  // The old totals are divisors below.
  if (old_total.width == 0 || old_total.height == 0)
    return old_position;
  auto keep = [](int position, int old_size, int new_size, int window_size) {
    if (new_size <= window_size)
      return 0;
    // Widened before multiplying, since the product can exceed an int. Position 100 of 1000
    // becomes 200 of 2000.
    return static_cast<int>(std::int64_t{new_size} * position / old_size);
  };
  return {keep(old_position.x, old_total.width, new_total.width, window.width),
          keep(old_position.y, old_total.height, new_total.height, window.height)};
}

ViewSize PrintedSize(int w, int h, int dpi_x, int dpi_y, float zoom) {
  // This constant lies just above 1/96, so 960 pixels at 600 dpi and zoom 1 truncate to 6000, not
  // 5999.
  const double per_inch = kPerScreenInch;
  return {static_cast<int>(static_cast<double>(w) * dpi_x * zoom * per_inch),
          static_cast<int>(static_cast<double>(h) * dpi_y * zoom * per_inch)};
}

}  // namespace imaging
