// The image view's own scaling of the visible part of a picture held in the
// screen's 32-bit form, without smoothing: the device pixels of one paint,
// filled straight from the picture's rows. Each needed source row is spread
// along x once, and output rows that show the same source row copy it whole.
//
// A device pixel shows the picture pixel under its centre, with the picture
// stretched over target, stepping in 16.16 fixed point from just below the
// first centre, as Qt's raster engine scales an image: a centre that falls on
// a pixel border takes the pixel before it, and the picture is the same
// whether Qt or this draws it.
#pragma once

#include <QImage>
#include <QRect>
#include <QRectF>
#include <span>
#include <vector>

namespace imaging {

// One paint's scaling, an output row at a time, top to bottom: the caller
// hands the rows on in strips small enough to stay in the processor's cache.
class PictureScaler {
 public:
  // rows: every row of the picture from the top (width pixels each); only the
  // rows that area shows are read, and they must outlive the scaler. area:
  // device pixels inside target.
  PictureScaler(std::span<const QRgb* const> rows, int width, const QRectF& target,
                const QRect& area);

  // Writes output row y (0 .. area.height() - 1, in order) to out
  // (area.width() pixels).
  void Row(int y, QRgb* out);

 private:
  // The source pixel of each of count device pixels from first on, along one
  // axis of size source pixels shown zoom times over from origin on.
  static std::vector<int> Map(int first, int count, double origin, double zoom, int size);

  std::span<const QRgb* const> rows_;
  std::vector<int> columns_;
  std::vector<int> lines_;
  bool one_to_one_ = false;  // every column once, in order
  std::vector<QRgb> line_;   // the last source row spread along x
  int line_row_ = -1;
};

// The device pixels whose centres fall inside target, within clip.
QRect DevicePixelsOf(const QRectF& target, const QRect& clip);

}  // namespace imaging
