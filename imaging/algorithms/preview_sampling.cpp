#include "imaging/algorithms/preview_sampling.h"

#include <vector>

namespace imaging {
namespace {

// The source position of a reduced position, as nearest-pixel resampling
// picks it: the source pixel under the reduced pixel's centre.
long SourceOf(long reduced, long reduced_size, long source_size) {
  return static_cast<long>(((2 * static_cast<long long>(reduced) + 1) * source_size) /
                           (2 * static_cast<long long>(reduced_size)));
}

}  // namespace

CxImage SampleReducedWindow(const CxImage& source, long reduced_width, long reduced_height,
                            long left, long bottom, long width, long height) {
  CxImage window;
  if (!source.IsValid() || reduced_width <= 0 || reduced_height <= 0 || width <= 0 || height <= 0) {
    return window;
  }
  if (!window.Create(static_cast<DWORD>(width), static_cast<DWORD>(height), 24))
    return window;
  const bool alpha = source.AlphaIsValid() && window.AlphaCreate();
  if (alpha)
    window.AlphaSetMax(source.AlphaGetMax());
  const long source_width = static_cast<long>(source.GetWidth());
  const long source_height = static_cast<long>(source.GetHeight());
  std::vector<long> columns(static_cast<std::size_t>(width));
  for (long x = 0; x < width; ++x)
    columns[static_cast<std::size_t>(x)] = SourceOf(left + x, reduced_width, source_width);
  for (long y = 0; y < height; ++y) {
    const long sy = SourceOf(bottom + y, reduced_height, source_height);
    for (long x = 0; x < width; ++x) {
      const long sx = columns[static_cast<std::size_t>(x)];
      window.SetPixelColor(x, y, source.GetPixelColor(sx, sy, false));
      if (alpha)
        window.AlphaSet(x, y, source.AlphaGet(sx, sy));
    }
  }
  return window;
}

}  // namespace imaging
