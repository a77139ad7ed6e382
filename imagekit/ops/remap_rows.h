// The quick samplers of a remap (rotation, skew, rotated crop) for 24-bit
// pictures without alpha and a background colour outside: a row of source
// positions at a time, with vector instructions where the processor has
// them. Each gives exactly what CxImage::GetPixelColorInterpolated gives for
// the positions it decides; the others are left to it.
#pragma once

#include <cstddef>

#include "imagekit/ximage.h"

namespace cximage_ops {

struct Picture24 {
  const BYTE* base;  // row 0
  size_t stride;     // bytes from a row to the next
  long width;
  long height;
  BYTE background[3];  // blue, green, red of every position outside

  Picture24(const CxImage& src, OverflowMethod overflow, const RGBQUAD* repl);
};

// The source positions of a rotation about the centres: destination pixel
// (x, y) samples the source at
// (cs (x - dcx) + sn (y - dcy) + scx, -sn (x - dcx) + cs (y - dcy) + scy),
// computed in double and rounded to float.
struct TurnMap {
  double cs;
  double sn;
  double dcx;
  double dcy;
  double scx;
  double scy;
};
// Positions of destination pixels left .. left + count - 1 of row y.
void TurnRow(const TurnMap& map, long y, long left, long count, float* xs, float* ys);

// The code that samples: the vector code where this processor runs it, or
// the portable code every processor runs. Both decide the same positions
// with the same bytes; tests set them side by side.
enum class RowCode { kFastest, kPortable };

// Samples count positions (xs[i], ys[i]) into dst (3 bytes each). Bilinear
// decides the positions whose four neighbours all lie inside or all outside;
// nearest those within the float range the kit clamps to. Returns how many
// positions are left; their indexes go to `rest` in rising order (their dst
// bytes are untouched).
long SampleBilinearRow(const Picture24& src, const float* xs, const float* ys, long count,
                       BYTE* dst, long* rest, RowCode code = RowCode::kFastest);
long SampleNearestRow(const Picture24& src, const float* xs, const float* ys, long count, BYTE* dst,
                      long* rest, RowCode code = RowCode::kFastest);

}  // namespace cximage_ops
