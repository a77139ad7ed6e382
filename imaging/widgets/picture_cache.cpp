#include "imaging/widgets/picture_cache.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "imagekit/ximage.h"
#include "imaging/widgets/picture_scaler.h"

namespace imaging {
namespace {

// The palette index of pixel x of a packed row.
BYTE IndexAt(const BYTE* row, int bpp, int x) {
  switch (bpp) {
    case 8:
      return row[x];
    case 4:
      return static_cast<BYTE>((x & 1) != 0 ? row[x >> 1] & 0x0F : row[x >> 1] >> 4);
    default:
      return static_cast<BYTE>((row[x >> 3] >> (7 - (x & 7))) & 1);
  }
}

// What the picture carries that makes it transparent, as the screen shows it.
struct Transparency {
  bool alpha_plane;
  bool palette_alpha;
  long trans_index;
  RGBQUAD trans_color;
  int alpha_max;

  explicit Transparency(const CxImage& image)
      : alpha_plane(image.AlphaIsValid()),
        palette_alpha(image.GetBpp() <= 8 && image.AlphaPaletteIsEnabled() &&
                      image.AlphaPaletteIsValid()),
        trans_index(image.GetTransIndex()),
        trans_color(image.GetTransColor()),
        alpha_max(image.AlphaGetMax()) {}

  bool Any() const { return alpha_plane || palette_alpha || trans_index >= 0; }
};

}  // namespace

void PictureCache::Reset() {
  attached_ = false;
  bands_.clear();
  chunk_ready_.clear();
  rows_.clear();
  frame_ = QImage();
  width_ = height_ = 0;
}

void PictureCache::Attach(const CxImage& image, std::uint64_t generation) {
  Reset();
  if (!image.IsValid())
    return;
  attached_ = true;
  generation_ = generation;
  width_ = static_cast<int>(image.GetWidth());
  height_ = static_cast<int>(image.GetHeight());
  opaque_ = !Transparency(image).Any();
  const QImage::Format format =
      opaque_ ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
  const std::int64_t row_bytes = std::int64_t{width_} * 4;
  // Bands are whole chunks of rows.
  const int rows_per_band = static_cast<int>(
      std::max<std::int64_t>(kChunkRows, band_bytes_ / row_bytes / kChunkRows * kChunkRows));
  for (int first = 0; first < height_; first += rows_per_band) {
    const int rows = std::min(rows_per_band, height_ - first);
    // The rows are written before they are drawn; until then the memory is
    // only reserved.
    const auto bytes = static_cast<std::size_t>(row_bytes) * static_cast<std::size_t>(rows);
    Band band{first, platform::LargeBuffer(bytes), QImage()};
    if (band.memory.data() == nullptr) {
      Reset();
      return;
    }
    band.image =
        QImage(band.memory.data(), width_, rows, static_cast<qsizetype>(row_bytes), format);
    for (int row = 0; row < rows; ++row)
      rows_.push_back(reinterpret_cast<const QRgb*>(band.image.constScanLine(row)));
    bands_.push_back(std::move(band));
  }
  chunk_ready_.assign(static_cast<std::size_t>((height_ + kChunkRows - 1) / kChunkRows), false);
}

const PictureCache::Band* PictureCache::BandOf(int row) const {
  for (const Band& band : bands_) {
    if (row >= band.first_row && row < band.first_row + band.image.height())
      return &band;
  }
  return nullptr;
}

PictureCache::Band* PictureCache::BandOf(int row) {
  return const_cast<Band*>(std::as_const(*this).BandOf(row));
}

bool PictureCache::Ready(int first_row, int last_row) const {
  if (!attached_)
    return false;
  first_row = std::max(first_row, 0);
  last_row = std::min(last_row, height_ - 1);
  for (int chunk = first_row / kChunkRows; chunk <= last_row / kChunkRows; ++chunk) {
    if (!chunk_ready_[static_cast<std::size_t>(chunk)])
      return false;
  }
  return true;
}

void PictureCache::Prepare(const CxImage& image, int first_row, int last_row) {
  if (!attached_ || static_cast<int>(image.GetWidth()) != width_ ||
      static_cast<int>(image.GetHeight()) != height_) {
    return;
  }
  first_row = std::max(first_row, 0);
  last_row = std::min(last_row, height_ - 1);
  for (int chunk = first_row / kChunkRows; chunk <= last_row / kChunkRows; ++chunk) {
    if (!chunk_ready_[static_cast<std::size_t>(chunk)]) {
      ConvertChunk(image, chunk);
      chunk_ready_[static_cast<std::size_t>(chunk)] = true;
    }
  }
}

void PictureCache::ConvertChunk(const CxImage& image, int chunk) {
  const Transparency transparency(image);
  const int bpp = image.GetBpp();
  // The palette as the screen shows it, with each entry's own alpha.
  std::array<QRgb, 256> palette{};
  if (bpp <= 8) {
    for (int i = 0; i < static_cast<int>(image.GetNumColors()); ++i) {
      const RGBQUAD c = image.GetPaletteColor(static_cast<BYTE>(i));
      int a = transparency.palette_alpha ? c.rgbReserved : 255;
      if (i == transparency.trans_index)
        a = 0;
      palette[static_cast<std::size_t>(i)] = qRgba(c.rgbRed, c.rgbGreen, c.rgbBlue, a);
    }
  }
  const bool transparent = !opaque_;
  const int last = std::min(height_, (chunk + 1) * kChunkRows);
  for (int row = chunk * kChunkRows; row < last; ++row) {
    Band* band = BandOf(row);
    auto* dst = reinterpret_cast<QRgb*>(band->image.scanLine(row - band->first_row));
    const long y = height_ - 1 - row;  // the kit counts rows from the bottom
    const BYTE* src = image.GetBits(static_cast<DWORD>(y));
    // Only read here; the kit offers the plane's pointer on a mutable image.
    const BYTE* alpha =
        transparency.alpha_plane ? const_cast<CxImage&>(image).AlphaGetPointer(0, y) : nullptr;
    if (bpp == 24) {
      const RGBQUAD tc = transparency.trans_color;
      for (int x = 0; x < width_; ++x) {
        const BYTE b = src[x * 3];
        const BYTE g = src[x * 3 + 1];
        const BYTE r = src[x * 3 + 2];
        if (!transparent) {
          dst[x] = qRgb(r, g, b);
          continue;
        }
        int a = 255;
        if (transparency.trans_index >= 0 && r == tc.rgbRed && g == tc.rgbGreen && b == tc.rgbBlue)
          a = 0;
        if (alpha != nullptr)
          a = a * alpha[x] / 255;
        a = a * transparency.alpha_max / 255;
        dst[x] = qPremultiply(qRgba(r, g, b, a));
      }
    } else {
      for (int x = 0; x < width_; ++x) {
        const QRgb c = palette[IndexAt(src, bpp, x)];
        if (!transparent) {
          dst[x] = c | 0xFF000000u;
          continue;
        }
        int a = qAlpha(c);
        if (alpha != nullptr)
          a = a * alpha[x] / 255;
        a = a * transparency.alpha_max / 255;
        dst[x] = qPremultiply(qRgba(qRed(c), qGreen(c), qBlue(c), a));
      }
    }
  }
}

QRect PictureCache::VisibleSource(const QRectF& target, const QRect& clip) const {
  if (!attached_ || target.width() <= 0 || target.height() <= 0)
    return {};
  const QRectF shown = target.intersected(QRectF(clip));
  if (shown.isEmpty())
    return {};
  const double sx = width_ / target.width();
  const double sy = height_ / target.height();
  const int left =
      std::max(0, static_cast<int>(std::floor((shown.left() - target.left()) * sx)) - 1);
  const int top = std::max(0, static_cast<int>(std::floor((shown.top() - target.top()) * sy)) - 1);
  const int right =
      std::min(width_ - 1, static_cast<int>(std::ceil((shown.right() - target.left()) * sx)) + 1);
  const int bottom =
      std::min(height_ - 1, static_cast<int>(std::ceil((shown.bottom() - target.top()) * sy)) + 1);
  if (right < left || bottom < top)
    return {};
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

void PictureCache::Draw(QPainter& painter, const QRectF& target, const QRect& clip,
                        bool smooth) const {
  const QRect source = VisibleSource(target, clip);
  if (source.isEmpty())
    return;
  painter.save();
  painter.setClipRect(clip, Qt::IntersectClip);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  // The view scales an enlarged picture itself. Qt copies one shown 1:1
  // straight from its rows, reads a reduced one as fast as this would and
  // smooths it sharing the work out among threads, and smooths a transparent
  // one, where the blend onto the ground would show this filter's rounding.
  const bool enlarged = target.width() >= width_ && target.height() >= height_ &&
                        target.size() != QSizeF(width_, height_);
  if (enlarged && (!smooth || opaque_) && Ready(source.top(), source.bottom())) {
    DrawScaled(painter, target, DevicePixelsOf(target, clip), smooth);
  } else {
    DrawReadyRuns(painter, target, source, smooth);
  }
  painter.restore();
}

void PictureCache::DrawScaled(QPainter& painter, const QRectF& target, const QRect& area,
                              bool smooth) const {
  if (area.isEmpty())
    return;
  // Strips of rows that stay in the cache between being scaled and drawn.
  const int strip = std::min(area.height(), kStripRows);
  const QImage::Format format = bands_.front().image.format();
  if (frame_.width() != area.width() || frame_.height() < strip || frame_.format() != format)
    frame_ = QImage(area.width(), strip, format);
  PictureScaler scaler(rows_, width_, target, area, smooth);
  for (int top = 0; top < area.height(); top += strip) {
    const int count = std::min(strip, area.height() - top);
    for (int y = 0; y < count; ++y)
      scaler.Row(top + y, reinterpret_cast<QRgb*>(frame_.scanLine(y)));
    painter.drawImage(QPoint(area.left(), area.top() + top), frame_,
                      QRect(0, 0, area.width(), count));
  }
}

void PictureCache::DrawReadyRuns(QPainter& painter, const QRectF& target, const QRect& source,
                                 bool smooth) const {
  painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
  const double sx = target.width() / width_;
  const double sy = target.height() / height_;
  // Runs of ready rows within each band, each drawn in one call.
  int row = source.top();
  while (row <= source.bottom()) {
    const Band* band = BandOf(row);
    const int band_end = std::min(source.bottom(), band->first_row + band->image.height() - 1);
    if (!chunk_ready_[static_cast<std::size_t>(row / kChunkRows)]) {
      row = std::min(band_end, (row / kChunkRows + 1) * kChunkRows - 1) + 1;
      continue;
    }
    int end = row;
    while (end < band_end && chunk_ready_[static_cast<std::size_t>((end + 1) / kChunkRows)])
      ++end;
    const QRectF from(source.left(), row - band->first_row, source.width(), end - row + 1);
    const QRectF to(target.left() + source.left() * sx, target.top() + row * sy,
                    source.width() * sx, (end - row + 1) * sy);
    painter.drawImage(to, band->image, from);
    row = end + 1;
  }
}

QRgb PictureCache::Pixel(int x, int row) const {
  const Band* band = BandOf(row);
  if (band == nullptr || x < 0 || x >= width_)
    return 0;
  return reinterpret_cast<const QRgb*>(band->image.constScanLine(row - band->first_row))[x];
}

}  // namespace imaging
