/*
 * Keeps one picture of a fixed size per list entry in memory and fills these slots from bitmap
 * resources or files. Growing and inserting put a framed empty box into each new slot; real
 * pictures come in through Replace, which scales them when their size differs from the box. The
 * two free functions end in Replace as well, so a slot number outside the row or a null picture
 * changes nothing and comes back as false.
 */
#include "imaging/widgets/thumbnail_image_list.h"

#include <QFile>
#include <QPainter>

#include "imagekit/qt/ximage_qt.h"
#include "imaging/core/thumbnail_maker.h"
#include "imaging/core/video_frames.h"
#include "imaging/widgets/image_file_types.h"
#include "ui/resources/artwork.h"

namespace imaging {
namespace {

constexpr UINT kBitmapUnreadable = 210;

QColor ToQColor(RGBQUAD c) {
  return QColor(c.rgbRed, c.rgbGreen, c.rgbBlue);
}

}  // namespace

ThumbnailImageList::ThumbnailImageList(int width, int height) : width_(width), height_(height) {}

QImage ThumbnailImageList::EmptyBox() const {
  QImage box(width_, height_, QImage::Format_RGB32);
  box.fill(ToQColor(kThumbnailBackground));
  QPainter painter(&box);
  painter.setPen(ToQColor(kThumbnailFrame));
  // The outline of drawRect with a one pixel pen reaches one pixel past the given width and
  // height, so a box 100 wide is drawn with 99 and its frame covers columns 0 to 99.
  painter.drawRect(0, 0, width_ - 1, height_ - 1);
  return box;
}

void ThumbnailImageList::SetImageCount(int count) {
  if (count < 0)
    count = 0;
  if (count < GetImageCount()) {
    slots_.resize(static_cast<size_t>(count));
    return;
  }
  const QImage empty = EmptyBox();
  slots_.resize(static_cast<size_t>(count), empty);
}

bool ThumbnailImageList::Replace(int slot, const QImage& picture) {
  if (slot < 0 || slot >= GetImageCount() || picture.isNull())
    return false;
  QImage& target = slots_[static_cast<size_t>(slot)];
  target = picture.size() == QSize(width_, height_)
               ? picture
               : picture.scaled(width_, height_, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  return true;
}

bool ThumbnailImageList::Insert(int slot) {
  // The slot may equal the count here: with 21 slots, Insert(21) appends a 22nd, while Replace and
  // Remove stop at 20.
  if (slot < 0 || slot > GetImageCount())
    return false;
  slots_.insert(slots_.begin() + slot, EmptyBox());
  return true;
}

bool ThumbnailImageList::Remove(int slot) {
  if (slot < 0 || slot >= GetImageCount())
    return false;
  slots_.erase(slots_.begin() + slot);
  return true;
}

QImage ThumbnailImageList::Image(int slot) const {
  if (slot < 0 || slot >= GetImageCount())
    return {};
  return slots_[static_cast<size_t>(slot)];
}

bool ImageListSetBitmap(ThumbnailImageList* list, int slot, UINT bitmap_id) {
  if (list == nullptr)
    return false;
  const QImage bitmap = ui::res::Bitmap(bitmap_id);
  return !bitmap.isNull() && list->Replace(slot, bitmap);
}

bool RenderThumbnail(ThumbnailImageList* list, int slot, int box_width, int box_height,
                     const char* path) {
  if (list == nullptr || path == nullptr)
    return false;
  const Thumbnail thumbnail = MakeThumbnail(path, imaging::ImageTypeFromFileName(path), box_width,
                                            box_height, DefaultVideoReaders());
  switch (thumbnail.status) {
    case Thumbnail::Status::kNotDrawn:
      return false;
    case Thumbnail::Status::kUnreadable:
      // The slot gets the placeholder, yet the result stays false: it tells whether the file
      // itself was drawn.
      ImageListSetBitmap(list, slot, kBitmapUnreadable);
      return false;
    case Thumbnail::Status::kDrawn:
      return list->Replace(slot, cximage_qt::ToQImage(*thumbnail.picture, false));
  }
  return false;
}

}  // namespace imaging
