// What an image view paints from: the picture in the screen's 32-bit form,
// made from the document's image on the user-interface thread and only while
// the document is not busy, so that a paint never reads pixels a worker is
// changing. Rows are converted when a paint first needs them (opening a big
// picture converts only what shows), in bands of rows that each stay under a
// size limit (no single image over 2 GiB); a zoomed copy is never kept: each
// paint scales the visible part while it draws: an enlarged picture straight
// from the rows in strips that Qt then copies 1:1 (picture_scaler.h), others
// through Qt's own scaling.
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

  // A ready pixel as Qt holds it (tests).
  QRgb Pixel(int x, int row) const;

 private:
  struct Band {
    int first_row;
    platform::LargeBuffer memory;  // the image's rows (in huge pages)
    QImage image;
  };
  void ConvertChunk(const CxImage& image, int chunk);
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
  // A strip of a paint's scaled pixels: its memory serves the next strip.
  mutable QImage frame_;
};

}  // namespace imaging
