/*
 * Carries out the direct picture commands on kit images, without any window code. Cropping turns a
 * selection into either a rotated rectangle or a box in rows counted from the top, and the ellipse
 * transform looks up a source point for every result pixel. The other functions chain kit calls
 * whose order matters, and stop at the first one that fails.
 */
#include "imaging/core/direct_operations.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "imagekit/xmemfile.h"

namespace imaging {
namespace {

// Start value for the search below: a corner with a larger y is never picked, and if all four are
// like that there is no crop.
constexpr long kNoPoint = 999999;

}  // namespace

// Corners (10,0), (20,10), (10,20), (0,10) give top 0, N (20,10) and P (0,10): both sides are 14
// (14.14 truncated) and the angle is atan2(10, 10), about 0.785 radians. With top 3, N is
// points[4], so the fifth point must be filled in; CropToSelection checks for a count of 5 first.
std::optional<RotatedCrop> RotatedCropOf(const SelectionPolygon& selection) {
  long best_x = kNoPoint;
  long best_y = kNoPoint;
  int top = -1;
  for (int i = 0; i < 4; ++i) {
    const POINT& p = selection.points[static_cast<std::size_t>(i)];
    if (p.y < best_y || (p.y == best_y && p.x <= best_x)) {
      best_x = p.x;
      best_y = p.y;
      top = i;
    }
  }
  if (top < 0)
    return std::nullopt;
  const POINT& t = selection.points[static_cast<std::size_t>(top)];
  const POINT& n = selection.points[static_cast<std::size_t>(top + 1)];
  const POINT& p = selection.points[static_cast<std::size_t>(top == 0 ? 3 : top - 1)];
  const auto length = [](const POINT& a, const POINT& b) {
    const double dx = static_cast<double>(a.x) - b.x;
    const double dy = static_cast<double>(a.y) - b.y;
    return static_cast<long>(std::sqrt(dx * dx + dy * dy));
  };
  return RotatedCrop{t.x, t.y, length(t, n), length(t, p),
                     static_cast<float>(std::atan2(static_cast<double>(n.y) - t.y,
                                                   static_cast<double>(n.x) - t.x))};
}

// With height 100, kit top 80 and bottom 30 become rows 20 and 70, so the flipped box again has
// top below bottom in value.
RECT CropBoxFromSelection(const RECT& kit_box, long height) {
  const auto h = static_cast<LONG>(height);
  return RECT{kit_box.left, h - kit_box.top, kit_box.right, h - kit_box.bottom};
}

bool CropToSelection(CxImage& image, const SelectionPolygon& selection, bool& cropped) {
  cropped = false;
  if (selection.rectangle && selection.count == 5) {
    const std::optional<RotatedCrop> crop = RotatedCropOf(selection);
    if (!crop)
      return true;
    cropped = true;
    return image.CropRotatedRectangle(crop->top_x, crop->top_y, crop->width, crop->height,
                                      crop->angle, nullptr);
  }
  RECT box{};
  // No selection box means nothing to cut, which counts as success with cropped still false.
  if (!image.SelectionGetBox(box))
    return true;
  cropped = true;
  return image.Crop(CropBoxFromSelection(box, static_cast<long>(image.GetHeight())), nullptr);
}

// The larger component grows to the radius and the other keeps the ratio: (3, 4) has r 5 and k
// 1.25, giving (3.75, 5). Dividing by the larger one avoids a zero divisor once (0, 0) is out of
// the way.
void MapCircleToSquare(float& u, float& v) {
  if (u == 0.0f && v == 0.0f)
    return;
  const float r = std::sqrt(u * u + v * v);
  const float k = std::fabs(v) >= std::fabs(u) ? std::fabs(r / v) : std::fabs(r / u);
  u *= k;
  v *= k;
}

bool EllipseTransform(const CxImage& image, CxImage& result) {
  if (!image.IsValid()) {
    result.SetLastError("Ellipse transform: no picture");
    return false;
  }
  CxImage squeezed(image, false, false, true);
  const DWORD w = image.GetWidth();
  const DWORD h = image.GetHeight();
  const float cx = static_cast<float>(w) * 0.5f;
  const float cy = static_cast<float>(h) * 0.5f;
  // Scaling x by this makes the inscribed ellipse a circle of radius h / 2. For 200 x 100 it is
  // 0.5, so a horizontal offset of 100 becomes 50; dividing by it below returns to picture pixels.
  const float a = static_cast<float>(h) / static_cast<float>(w);
  for (DWORD y = 0; y < h; ++y) {
    for (DWORD x = 0; x < w; ++x) {
      float u = (static_cast<float>(x) - cx) * a;
      float v = static_cast<float>(y) - cy;
      MapCircleToSquare(u, v);
      // A point outside the ellipse maps beyond the picture's edge, where OM_BACKGROUND supplies
      // the colour.
      const RGBQUAD colour =
          image.GetPixelColorInterpolated(u / a + cx, v + cy, IM_BILINEAR, OM_BACKGROUND, nullptr);
      squeezed.SetPixelColor(static_cast<long>(x), static_cast<long>(y), colour, false);
    }
  }
  result.Transfer(squeezed);
  return true;
}

bool CreateFromLightness(CxImage& image) {
  if (!image.IsValid())
    return false;
  CxImage lightness(image, true, false, false);
  // The negative turns dark levels into high alpha values: black 0 becomes 255, opaque. All this
  // happens on a copy, so the picture's own colours stay.
  if (!lightness.IncreaseBpp(8) || !lightness.Negative() || !lightness.GrayScale()) {
    // The error belongs to the copy; the caller looks at image.
    image.SetLastError(lightness.GetLastError());
    return false;
  }
  return image.AlphaSet(lightness);
}

bool ApplyPalette(CxImage& image, std::span<const RGBQUAD> palette, int mode) {
  const auto n = static_cast<DWORD>(palette.size());
  switch (static_cast<PaletteApply>(mode)) {
    case PaletteApply::kMaintainIndexes:
      image.SetPalette(palette.data(), n);
      return true;
    case PaletteApply::kNearestColour:
    case PaletteApply::kErrorDiffusion: {
      // Read before IncreaseBpp changes the depth, so that the picture can return to it.
      const DWORD bits = image.GetBpp();
      // DecreaseBpp reads an entry for every index of the depth.
      std::vector<RGBQUAD> full(std::size_t{1} << std::min<DWORD>(bits, 8), RGBQUAD{0, 0, 0, 0});
      // A 4-bit picture has 16 slots: a palette of 10 leaves the last 6 black, and one of 256
      // gives only its first 16.
      std::copy_n(palette.begin(), std::min(palette.size(), full.size()), full.begin());
      return image.IncreaseBpp(24) &&
             image.DecreaseBpp(bits,
                               static_cast<PaletteApply>(mode) == PaletteApply::kErrorDiffusion,
                               full.data(), 0);
    }
  }
  return true;
}

bool StripAlpha(CxImage& image) {
  // Must come before AlphaStrip, which blends with this colour.
  image.SetTransColor(RGBQUAD{255, 255, 255, 0});
  return image.AlphaStrip();
}

bool JpegRoundTrip(const CxImage& image, int quality, int format_choice, CxImage& result,
                   std::int64_t& encoded_size) {
  result.Copy(image, true, true, true);
  if (!result.IsGrayScale() && !result.IncreaseBpp(24))
    return false;
  result.SetTransIndex(-1);
  // Clamped before the cast, since 300 would otherwise wrap to 44.
  result.SetJpegQuality(static_cast<BYTE>(std::clamp(quality, 0, 255)));
  const DWORD format = format_choice == 0   ? CXIMAGE_FORMAT_JPG
                       : format_choice == 1 ? CXIMAGE_FORMAT_JPC
                                            : CXIMAGE_FORMAT_UNKNOWN;
  CxMemFile memory;
  memory.Open();
  bool done = result.Encode(&memory, format);
  if (done) {
    // Encoding leaves the position at the end of the data; decoding has to start from the
    // beginning.
    memory.Seek(0, SEEK_SET);
    done = result.Decode(&memory, format);
  }
  encoded_size = memory.Size();
  return done;
}

}  // namespace imaging
