// The picture work of the document's direct and new-document commands, apart
// from their windows: Crop, Ellipse transform, Create from lightness, the
// Palette command's three ways of applying a palette, alpha Strip and the
// JPEG compression round trip. The commands run them on the user-interface
// thread (imaging/widgets/direct_commands.cpp, imaging/widgets/new_document_commands.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "imagekit/ximage.h"
#include "imaging/core/selection_polygon.h"

namespace imaging {

// The rectangle a rotated-rectangle selection crops: its top corner T (the
// point of 0..3 with the smallest y; on equal y the one with the smaller or
// equal x, so the later of two identical points), width |T N|, height |T P|
// (N the point after T, P the one before), and the angle of T N.
struct RotatedCrop {
  long top_x = 0;
  long top_y = 0;
  long width = 0;
  long height = 0;
  float angle = 0;
};
std::optional<RotatedCrop> RotatedCropOf(const SelectionPolygon& selection);

// The selection box (kit rows, bottom <= y < top) as rows from the top of a
// picture of the given height, still half-open: rows h - top .. h - bottom - 1.
RECT CropBoxFromSelection(const RECT& kit_box, long height);

// Crop: a rotated rectangle of five points cuts that rectangle out; any other
// selection cuts the box of the picture's selection mask. Nothing cropped
// (cropped false) when there is nothing to cut. False with the kit's error
// when the kit refused.
bool CropToSelection(CxImage& image, const SelectionPolygon& selection, bool& cropped);

// Moves a point on a circle about the centre out along its ray to the square
// around that circle; (0, 0) stays.
void MapCircleToSquare(float& u, float& v);
// The whole picture squeezed into the ellipse inscribed in it; the corners
// take the kit's overflow colour. The result has the picture's size, format
// and alpha, and no selection.
bool EllipseTransform(const CxImage& image, CxImage& result);

// The alpha plane from the lightness: dark pixels opaque, light ones clear.
bool CreateFromLightness(CxImage& image);

// The Palette command's apply modes.
enum class PaletteApply { kMaintainIndexes = 1, kNearestColour = 2, kErrorDiffusion = 3 };
// Mode 1 sets the palette; 2 and 3 map every pixel to the nearest entry of
// it (3 with error diffusion), keeping the depth. Any other mode changes
// nothing.
bool ApplyPalette(CxImage& image, std::span<const RGBQUAD> palette, int mode);

// Alpha Strip: blended over white, then the alpha plane (or palette alpha) goes.
bool StripAlpha(CxImage& image);

// JPEG compression: a copy raised to 24 bits unless it is grey, without a
// transparent index, at the quality, encoded to memory as JPEG (choice 0) or
// a JPEG 2000 code stream (choice 1) and decoded back. encoded_size is the
// memory file's size. False with the kit's error in result.
bool JpegRoundTrip(const CxImage& image, int quality, int format_choice, CxImage& result,
                   std::int64_t& encoded_size);

}  // namespace imaging
