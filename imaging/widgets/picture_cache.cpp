/*
 * Keeps a 32-bit copy of a picture, converted on demand in chunks of rows, and paints from it.
 * Attach reserves the memory, Prepare fills the missing chunks, and Draw only reads, so a paint
 * that should show everything calls Prepare first with the same target, clip and smoothing.
 * chunk_ready_ joins the two sides: it is set after a chunk is written and checked before its rows
 * are drawn. Each halving is another cache of the same class, filled by averaging the level above
 * it. Draw takes a ready halving where one fits, else the picture itself, and scales either with
 * its own scaler or through Qt.
 */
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
      // The left pixel of a pair sits in the high half: a byte 0xA3 gives 0xA for even x and 3 for
      // odd x.
      return static_cast<BYTE>((x & 1) != 0 ? row[x >> 1] & 0x0F : row[x >> 1] >> 4);
    default:
      // Every depth other than 8 and 4 is read as one bit per pixel, leftmost pixel in the top
      // bit: x = 10 reads byte 1 shifted right by 5.
      return static_cast<BYTE>((row[x >> 3] >> (7 - (x & 7))) & 1);
  }
}

// What the picture carries that makes it transparent, as the screen shows it.
struct Transparency {
  bool alpha_plane;
  bool palette_alpha;
  // Negative when unset. At 24 bits it serves only as a flag, and trans_color is what the pixels
  // are compared with.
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

// The rounded mean of four pixels, screen form or premultiplied alike. Four
// values of a channel sum within ten bits, so two channels share a word.
QRgb MeanOfFour(QRgb p, QRgb q, QRgb r, QRgb t) {
  constexpr QRgb kLow = 0xFF00FFu;
  // Adds 2 to both channels so that the division by 4 rounds: 1, 2, 2, 2 sum to 7, then 9 >> 2
  // gives 2. The largest sum, 1022, cannot carry into the neighbouring channel.
  constexpr QRgb kHalf = 0x20002u;
  const QRgb rb = (p & kLow) + (q & kLow) + (r & kLow) + (t & kLow) + kHalf;
  const QRgb ag =
      ((p >> 8) & kLow) + ((q >> 8) & kLow) + ((r >> 8) & kLow) + ((t >> 8) & kLow) + kHalf;
  // A shift left by 6 is the division by 4 and the return to the upper byte in one step. The masks
  // drop the fraction bits that land in the other channels.
  return ((rb >> 2) & kLow) | ((ag << 6) & ~kLow);
}

// Output pixel x the mean of pixels 2x and 2x + 1 of rows a and b; the last
// pixel of an odd width is its own neighbour.
void HalveRows(const QRgb* a, const QRgb* b, int width, QRgb* out) {
  // out must hold (width + 1) / 2 pixels: a width of 5 gives two pairs and a third pixel made from
  // column 4 alone.
  const int pairs = width / 2;
  for (int x = 0; x < pairs; ++x)
    out[x] = MeanOfFour(a[2 * x], a[2 * x + 1], b[2 * x], b[2 * x + 1]);
  if (width % 2 != 0)
    out[pairs] = MeanOfFour(a[width - 1], a[width - 1], b[width - 1], b[width - 1]);
}

}  // namespace

void PictureCache::Reset() {
  attached_ = false;
  bands_.clear();
  chunk_ready_.clear();
  // These pointers lead into the bands' memory, so the two are always dropped together.
  rows_.clear();
  halvings_.clear();
  frame_ = QImage();
  width_ = height_ = 0;
}

// An invalid image or a failed reservation leaves the cache detached. Prepare and Draw then do
// nothing, and Ready answers false.
void PictureCache::Attach(const CxImage& image, std::uint64_t generation) {
  Reset();
  if (!image.IsValid())
    return;
  generation_ = generation;
  if (!Allocate(static_cast<int>(image.GetWidth()), static_cast<int>(image.GetHeight()),
                !Transparency(image).Any())) {
    Reset();
  }
}

// Appends to bands_ and rows_, so it must start from an empty cache. On failure some bands remain
// and attached_ is already set, so the caller has to Reset.
bool PictureCache::Allocate(int width, int height, bool opaque) {
  attached_ = true;
  width_ = width;
  height_ = height;
  opaque_ = opaque;
  const QImage::Format format =
      opaque_ ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
  // 64-bit so that the sizes below cannot overflow. At a width of 10000 a row takes 40000 bytes,
  // and a 1 GiB band holds 26843 rows, cut to 26816 or 419 chunks. A very wide picture still gets
  // one chunk per band.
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
    if (band.memory.data() == nullptr)
      return false;
    // The QImage neither owns nor copies this buffer, so the band keeps both together and the
    // memory must outlive the image.
    band.image =
        QImage(band.memory.data(), width_, rows, static_cast<qsizetype>(row_bytes), format);
    // constScanLine never detaches the image. The addresses are taken before the band is moved
    // into the vector, so they rely on the move handing over the same buffer.
    for (int row = 0; row < rows; ++row)
      rows_.push_back(reinterpret_cast<const QRgb*>(band.image.constScanLine(row)));
    bands_.push_back(std::move(band));
  }
  // Rounded up: 130 rows make 3 chunks, the last with 2 rows.
  chunk_ready_.assign(static_cast<std::size_t>((height_ + kChunkRows - 1) / kChunkRows), false);
  return true;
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

// Readiness is known per chunk, so row 70 is ready only once all of rows 64 to 127 are. Rows
// outside the picture are clamped away first.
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
  // An image of another size than the one attached would be read or written out of range, so
  // nothing is converted.
  if (!attached_ || static_cast<int>(image.GetWidth()) != width_ ||
      static_cast<int>(image.GetHeight()) != height_) {
    return;
  }
  first_row = std::max(first_row, 0);
  last_row = std::min(last_row, height_ - 1);
  // Whole chunks are converted: a request for rows 70 to 200 fills rows 64 to 255 where the
  // picture has them.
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
    // Entries past the picture's colours stay zero. A pixel that uses one becomes black when
    // opaque and fully transparent otherwise.
    for (int i = 0; i < static_cast<int>(image.GetNumColors()); ++i) {
      const RGBQUAD c = image.GetPaletteColor(static_cast<BYTE>(i));
      int a = transparency.palette_alpha ? c.rgbReserved : 255;
      if (i == transparency.trans_index)
        a = 0;
      palette[static_cast<std::size_t>(i)] = qRgba(c.rgbRed, c.rgbGreen, c.rgbBlue, a);
    }
  }
  // Taken from the decision made at Attach, because the format of the bands was fixed then.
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
        // The kit stores 24-bit pixels as blue, green, red.
        const BYTE b = src[x * 3];
        const BYTE g = src[x * 3 + 1];
        const BYTE r = src[x * 3 + 2];
        if (!transparent) {
          dst[x] = qRgb(r, g, b);
          continue;
        }
        // The factors multiply: a plane value of 128 with a maximum of 128 gives 255 * 128 / 255 =
        // 128, then 128 * 128 / 255 = 64. A pixel in the transparent colour stays at 0 throughout.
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
        // The palette is not premultiplied, since the plane's alpha differs from pixel to pixel.
        // That step comes last, once the final alpha is known.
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

void PictureCache::Prepare(const CxImage& image, const QRectF& target, const QRect& clip,
                           bool smooth) {
  const QRect rows = VisibleSource(target, clip);
  if (rows.isEmpty())
    return;
  // The picture's own rows come first even when a halving will be drawn: the halving is made from
  // them, and Draw falls back on them.
  Prepare(image, rows.top(), rows.bottom());
  const int level = smooth ? HalvingFor(target) : 0;
  if (level == 0)
    return;
  // The clip is cut to the picture's target beforehand, because the halving's target may reach
  // past it.
  const QRect needed =
      Halving(level).VisibleSource(HalvingTarget(level, target), DevicePixelsOf(target, clip));
  if (!needed.isEmpty())
    PrepareHalving(image, level, needed.top(), needed.bottom());
}

int PictureCache::HalvingFor(const QRectF& target) const {
  if (!attached_)
    return 0;
  // A level fits while it is not enlarged, give or take the view's rounding
  // of the target to whole pixels.
  int level = 0;
  // Stops once a side of the level above is down to one pixel. The limit of 31 keeps 1 << next
  // within an int.
  for (int next = 1; next < 31 && (width_ >> (next - 1)) > 1 && (height_ >> (next - 1)) > 1;
       ++next) {
    const int step = 1 << next;
    const QSizeF size = HalvingTarget(next, target).size();
    // A picture of 1000 x 1000 shown at 300 x 300 takes level 1, as 300 is below 501. Level 2 has
    // 250 pixels a side and would be enlarged, as 300 is not below 251.
    if (size.width() >= (width_ + step - 1) / step + 1.0 ||
        size.height() >= (height_ + step - 1) / step + 1.0) {
      break;
    }
    level = next;
  }
  return level;
}

QRectF PictureCache::HalvingTarget(int level, const QRectF& target) const {
  const int step = 1 << level;
  // Rounding up once gives the same size as halving and rounding up level by level, as Halving
  // does: 5 becomes 3, then 2, and (5 + 3) / 4 is 2. For 5 pixels over 50, level 1 has 3 pixels
  // stretched over 60.
  const int width = (width_ + step - 1) / step;
  const int height = (height_ + step - 1) / step;
  // The level's last pixel may stand for fewer than step of the picture's: it
  // is drawn past the target's edge, where the clip cuts it off.
  QSizeF size(width * step * target.width() / width_, height * step * target.height() / height_);
  // Shown 1:1 but for the target's rounding: copied straight, not filtered.
  if (std::abs(size.width() - width) < 1.0 && std::abs(size.height() - height) < 1.0)
    size = QSizeF(width, height);
  return {target.topLeft(), size};
}

PictureCache& PictureCache::Halving(int level) {
  // Making a level can move the vector's elements, so references to halvings held from before are
  // then invalid. PrepareHalving asks for its deepest level first, so the recursion adds none.
  while (static_cast<int>(halvings_.size()) < level) {
    const PictureCache& above = halvings_.empty() ? *this : halvings_.back();
    PictureCache half(band_bytes_);
    if (above.attached_ &&
        !half.Allocate((above.width_ + 1) / 2, (above.height_ + 1) / 2, above.opaque_)) {
      // The detached level is still stored to keep the indices right, and the levels below it
      // become detached too. Draw passes over them because they show no rows.
      half.Reset();
    }
    halvings_.push_back(std::move(half));
  }
  return halvings_[static_cast<std::size_t>(level - 1)];
}

void PictureCache::PrepareHalving(const CxImage& image, int level, int first_row, int last_row) {
  if (level == 0) {
    Prepare(image, first_row, last_row);
    return;
  }
  PictureCache& half = Halving(level);
  if (!half.attached_)
    return;
  first_row = std::max(first_row, 0);
  last_row = std::min(last_row, half.height_ - 1);
  for (int chunk = first_row / kChunkRows; chunk <= last_row / kChunkRows; ++chunk) {
    if (half.chunk_ready_[static_cast<std::size_t>(chunk)])
      continue;
    const int top = chunk * kChunkRows;
    const int bottom = std::min(half.height_, top + kChunkRows) - 1;
    // Half rows 64 to 127 need rows 128 to 255 above. The recursion goes up to level 0, where the
    // image itself is converted.
    PrepareHalving(image, level - 1, 2 * top, 2 * bottom + 1);
    const PictureCache& above = level == 1 ? *this : halvings_[static_cast<std::size_t>(level - 2)];
    // With an odd height above, the last row has no partner and is averaged with itself.
    const int above_last = std::min(2 * bottom + 1, above.height_ - 1);
    // The level above may still lack rows, for instance when its memory could not be reserved. The
    // chunk then stays unready instead of averaging unwritten memory.
    if (!above.Ready(2 * top, above_last))
      return;
    for (int row = top; row <= bottom; ++row) {
      Band* band = half.BandOf(row);
      HalveRows(above.rows_[static_cast<std::size_t>(2 * row)],
                above.rows_[static_cast<std::size_t>(std::min(2 * row + 1, above_last))],
                above.width_, reinterpret_cast<QRgb*>(band->image.scanLine(row - band->first_row)));
    }
    half.chunk_ready_[static_cast<std::size_t>(chunk)] = true;
  }
}

QRect PictureCache::VisibleSource(const QRectF& target, const QRect& clip) const {
  if (!attached_ || target.width() <= 0 || target.height() <= 0)
    return {};
  const QRectF shown = target.intersected(QRectF(clip));
  if (shown.isEmpty())
    return {};
  // Source pixels per device pixel. For 100 columns stretched over 200 from 0, a clip from 50 with
  // width 50 gives floor(25) - 1 = 24 to ceil(50) + 1 = 51.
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
  // The smallest halving fit for the zoom whose rows are ready (they are
  // not while the document is busy), else the picture itself.
  const int fit = smooth ? std::min(HalvingFor(target), static_cast<int>(halvings_.size())) : 0;
  const QRect inside = DevicePixelsOf(target, clip);
  // Levels not ready are passed over towards the larger ones, which cost more to read but show the
  // same part.
  for (int level = fit; level > 0 && !inside.isEmpty(); --level) {
    const PictureCache& half = halvings_[static_cast<std::size_t>(level - 1)];
    const QRectF at = HalvingTarget(level, target);
    const QRect rows = half.VisibleSource(at, inside);
    if (!rows.isEmpty() && half.Ready(rows.top(), rows.bottom())) {
      half.DrawLevel(painter, at, inside, smooth);
      return;
    }
  }
  DrawLevel(painter, target, clip, smooth);
}

void PictureCache::DrawLevel(QPainter& painter, const QRectF& target, const QRect& clip,
                             bool smooth) const {
  const QRect source = VisibleSource(target, clip);
  if (source.isEmpty())
    return;
  painter.save();
  // Narrows the painter's own clip instead of replacing it, and cuts off what a halving's target
  // draws past the picture's edge.
  painter.setClipRect(clip, Qt::IntersectClip);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  // The view scales an enlarged picture itself. Qt copies one shown 1:1
  // straight from its rows, reads a reduced one as fast as this would and
  // smooths it sharing the work out among threads, and smooths a transparent
  // one, where the blend onto the ground would show this filter's rounding.
  const bool enlarged = target.width() >= width_ && target.height() >= height_ &&
                        target.size() != QSizeF(width_, height_);
  // The scaler reads rows_ directly and knows nothing of readiness, so every source row must be
  // ready. Otherwise DrawReadyRuns leaves out the missing ones.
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
  // The buffer is kept between paints and may be taller than needed, but its width and format must
  // match.
  if (frame_.width() != area.width() || frame_.height() < strip || frame_.format() != format)
    frame_ = QImage(area.width(), strip, format);
  PictureScaler scaler(rows_, width_, target, area, smooth);
  for (int top = 0; top < area.height(); top += strip) {
    // The last strip may be shorter: 70 rows are drawn as 32, 32 and 6, and only count rows of the
    // buffer are copied.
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
      // Jumps to the start of the next chunk or band: an unready row 70 leads to row 128.
      row = std::min(band_end, (row / kChunkRows + 1) * kChunkRows - 1) + 1;
      continue;
    }
    int end = row;
    while (end < band_end && chunk_ready_[static_cast<std::size_t>((end + 1) / kChunkRows)])
      ++end;
    // from counts rows within the band, to within the whole picture. Each run is placed from the
    // target's origin, so neighbouring runs meet without accumulated rounding.
    const QRectF from(source.left(), row - band->first_row, source.width(), end - row + 1);
    const QRectF to(target.left() + source.left() * sx, target.top() + row * sy,
                    source.width() * sx, (end - row + 1) * sy);
    painter.drawImage(to, band->image, from);
    row = end + 1;
  }
}

// Gives 0 outside the picture. It does not check readiness, so the row must have been prepared
// before.
QRgb PictureCache::Pixel(int x, int row) const {
  const Band* band = BandOf(row);
  if (band == nullptr || x < 0 || x >= width_)
    return 0;
  return reinterpret_cast<const QRgb*>(band->image.constScanLine(row - band->first_row))[x];
}

}  // namespace imaging
