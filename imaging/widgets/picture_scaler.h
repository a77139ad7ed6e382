// The image view's own scaling of the visible part of a picture held in the
// screen's 32-bit form: the device pixels of one paint, filled straight from
// the picture's rows. Each needed source row is spread along x once; output
// rows then copy one such row whole, or blend two of them.
//
// Without smoothing a device pixel shows the picture pixel under its centre,
// with the picture stretched over target, stepping in 16.16 fixed point from
// just below the first centre, as Qt's raster engine scales an image: a
// centre that falls on a pixel border takes the pixel before it, and the
// picture is the same whether Qt or this draws it. Smoothing weighs the four
// pixels around the centre (less half a pixel) with 8-bit weights, first
// along x, then along y, each step rounded down: Qt's bilinear filter, which
// rounds in another order, gives the same colours give or take two levels.
#pragma once

#include <QImage>
#include <QRect>
#include <QRectF>
#include <cstdint>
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
                const QRect& area, bool smooth);

  // Writes output row y (0 .. area.height() - 1, in order) to out
  // (area.width() pixels).
  void Row(int y, QRgb* out);

 private:
  // The source pixel of each of count device pixels from first on, along one
  // axis of size source pixels shown zoom times over from origin on.
  // A source pixel at index, and next (the one after it, or itself at the
  // picture's edge) weighing weight / 256 against it.
  struct Tap {
    int index;
    int next;
    unsigned weight;
  };
  static std::vector<Tap> NearestMap(int first, int count, double origin, double zoom, int size);
  static std::vector<Tap> SmoothMap(int first, int count, double origin, double zoom, int size);
  // Eight neighbouring device pixels whose taps lie within nine source pixels
  // from first on: one load of eight pixels from first and one from first + 1,
  // each permuted by lane, give every tap and every next. The weights are laid
  // out as the vector code widens the pixels to sixteen bits: pixels 0, 1, 4, 5
  // in low, 2, 3, 6, 7 in high, each weight four times.
  struct Block {
    int first;
    bool vector;  // the taps fit, and both loads stay inside the row
    bool blend;   // some weight is not zero
    alignas(32) std::int32_t lanes[8];
    alignas(32) std::uint16_t low[16];
    alignas(32) std::uint16_t high[16];
  };
  static std::vector<Block> BlocksOf(std::span<const Tap> map, int size);
  // Spreads source row along x into dst.
  void Spread(int row, QRgb* dst) const;
  // Columns from to to (before to) of src into dst.
  void SpreadScalar(const QRgb* src, int from, int to, QRgb* dst) const;
#if defined(__x86_64__)
  // The blocks from block on up to the first that is not a vector block, into
  // dst; returns that block (blocks.size() when there is none).
  __attribute__((target("avx2"))) static std::size_t SpreadAvx2(const QRgb* src,
                                                                std::span<const Block> blocks,
                                                                std::size_t block, QRgb* dst);
#endif
  // Whether the output row after y shows y's source row too.
  bool ShownAgain(int y) const;
  // The source row spread along x into upper_ (or lower_), reusing the other.
  void Upper(int row);
  void Lower(int row);

  std::span<const QRgb* const> rows_;
  std::vector<Tap> columns_;
  std::vector<Tap> lines_;
  std::vector<Block> blocks_;  // columns_ eight at a time, without the last count % 8
  bool one_to_one_ = false;    // every column once, in order
  // The last source rows spread along x: the output rows between them blend them.
  std::vector<QRgb> upper_;
  std::vector<QRgb> lower_;
  int upper_row_ = -1;
  int lower_row_ = -1;
};

// The device pixels whose centres fall inside target, within clip.
QRect DevicePixelsOf(const QRectF& target, const QRect& clip);

}  // namespace imaging
