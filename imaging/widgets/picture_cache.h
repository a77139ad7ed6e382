// What an image view paints from: the picture in the screen's 32-bit form,
// made from the document's image on the user-interface thread and only while
// the document is not busy, so that a paint never reads pixels a worker is
// changing. Rows are converted when a paint first needs them (opening a big
// picture converts only what shows), in bands of rows that each stay under a
// size limit (no single image over 2 GiB); a copy at the view's zoom is never
// kept: each paint scales the visible part while it draws: an enlarged
// picture straight from the rows in strips that Qt then copies 1:1
// (picture_scaler.h), others through Qt's own scaling.
//
// A smooth reduction draws from the smallest of the picture's halvings (half,
// quarter, ... each the 2 x 2 mean of the one above) that is still at least
// the zoom, so that what is left reduces by less than two and reads a small
// part of the bytes. The halvings are made for the rows a paint needs the
// first time it needs them, and forgotten with the picture; together they hold
// at most a third of the picture's bytes.
//
// Pictures with any transparency (alpha plane, palette alpha, transparent
// index or colour) are kept premultiplied, the others opaque, as Qt draws
// each fastest.
#pragma once

#include <QImage>
#include <QRect>
#include <QRectF>
#include <cstdint>
#include <vector>

#include "platform/large_buffer.h"

class CxImage;
class QPainter;

namespace imaging {

class PictureCache {
 public:
  // Rows per conversion step.
  static constexpr int kChunkRows = 64;
  // Rows per strip a paint scales and draws at once.
  static constexpr int kStripRows = 32;
  // The largest band (bytes); a setting so that tests can see several bands.
  static constexpr std::int64_t kDefaultBandBytes = std::int64_t{1} << 30;

  explicit PictureCache(std::int64_t band_bytes = kDefaultBandBytes) : band_bytes_(band_bytes) {}

  // Forgets the picture: the next Prepare starts from the image again.
  void Reset();
  // Takes the image's size and transparency; no pixels are converted yet.
  // generation is the document's count of picture changes.
  void Attach(const CxImage& image, std::uint64_t generation);
  bool IsAttached() const { return attached_; }
  std::uint64_t Generation() const { return generation_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Opaque() const { return opaque_; }
  int BandCount() const { return static_cast<int>(bands_.size()); }

  // Converts the rows first .. last (from the top, inclusive) that are not
  // ready yet. The image must be the one attached, unchanged since.
  void Prepare(const CxImage& image, int first_row, int last_row);
  // Converts the rows that clip shows of the picture stretched over target,
  // and when a smooth reduction draws from a halving, makes that halving's
  // rows.
  void Prepare(const CxImage& image, const QRectF& target, const QRect& clip, bool smooth);
  // Whether every row of first .. last is ready.
  bool Ready(int first_row, int last_row) const;

  // Draws the part of the picture that falls into clip, the whole picture
  // being stretched over target (device coordinates). Rows that are not ready
  // are left out. smooth: bilinear filtering. The painter draws in device
  // coordinates (no scaling or rotation).
  void Draw(QPainter& painter, const QRectF& target, const QRect& clip, bool smooth) const;
  // The source rows and columns (from the top) that clip shows of a picture
  // stretched over target, one pixel wider on each side for the filter;
  // empty when nothing shows.
  QRect VisibleSource(const QRectF& target, const QRect& clip) const;

  // The halving a smooth paint over target draws from (1 half, 2 quarter ...),
  // 0 for the picture itself.
  int HalvingFor(const QRectF& target) const;
  // How many halvings have been made since the picture was attached (tests).
  int HalvingsMade() const { return static_cast<int>(halvings_.size()); }
  // A ready pixel as Qt holds it (tests).
  QRgb Pixel(int x, int row) const;

 private:
  struct Band {
    int first_row;
    platform::LargeBuffer memory;  // the image's rows (in huge pages)
    QImage image;
  };
  // Reserves the bands of a width x height picture, no row ready.
  bool Allocate(int width, int height, bool opaque);
  void ConvertChunk(const CxImage& image, int chunk);
  // Halving level (made if it is not yet) and the target its pixels are
  // stretched over to cover the picture's target.
  PictureCache& Halving(int level);
  QRectF HalvingTarget(int level, const QRectF& target) const;
  // Makes rows first .. last of halving level from the level above, making
  // those first (the image's rows for the picture itself).
  void PrepareHalving(const CxImage& image, int level, int first_row, int last_row);
  // Draw without looking for a halving.
  void DrawLevel(QPainter& painter, const QRectF& target, const QRect& clip, bool smooth) const;
  // Scales the device pixels area of the picture stretched over target and
  // draws them a strip of rows at a time.
  void DrawScaled(QPainter& painter, const QRectF& target, const QRect& area, bool smooth) const;
  // Draw through Qt's own scaling, row runs at a time, for a part of the
  // picture that is not all ready.
  void DrawReadyRuns(QPainter& painter, const QRectF& target, const QRect& source,
                     bool smooth) const;
  const Band* BandOf(int row) const;
  Band* BandOf(int row);

  std::int64_t band_bytes_;
  bool attached_ = false;
  std::uint64_t generation_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool opaque_ = true;
  std::vector<Band> bands_;
  std::vector<bool> chunk_ready_;
  std::vector<const QRgb*> rows_;  // every row's pixels, from the top
  // The halvings made so far, half first; each is a cache of its own, filled
  // from the one above instead of from the image.
  std::vector<PictureCache> halvings_;
  // A strip of a paint's scaled pixels: its memory serves the next strip.
  mutable QImage frame_;
};

}  // namespace imaging
