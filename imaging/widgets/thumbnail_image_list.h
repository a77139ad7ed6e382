// The pictures of the start page's list: a row of slots of one box size, slot
// i holding the picture of entry i. Slots move up when an entry is inserted
// and down when one is removed, as the entries do.
//
// ImageListSetBitmap puts a bitmap resource into a slot; RenderThumbnail draws
// a file into one at once (the list itself draws through its worker threads).
#pragma once

#include <QImage>
#include <vector>

#include "platform/wintypes.h"

namespace imaging {

class ThumbnailImageList {
 public:
  ThumbnailImageList(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  int GetImageCount() const { return static_cast<int>(slots_.size()); }
  // Grows with empty boxes or shrinks from the end.
  void SetImageCount(int count);
  // A picture of another size is scaled to the box. False outside the slots.
  bool Replace(int slot, const QImage& picture);
  // An empty box at slot; the slots from there move up by one (the count
  // grows; SetImageCount cuts it back).
  bool Insert(int slot);
  // Removes the slot; those above move down by one.
  bool Remove(int slot);
  // The slot's picture (a null image outside the slots).
  QImage Image(int slot) const;

  // White with the grey frame: a slot whose picture is still being made.
  QImage EmptyBox() const;

 private:
  int width_;
  int height_;
  std::vector<QImage> slots_;
};

// Puts the bitmap resource into the slot. False when there is no such bitmap
// or slot.
bool ImageListSetBitmap(ThumbnailImageList* list, int slot, UINT bitmap_id);

// Draws the file into the slot at once: its thumbnail, the unreadable
// placeholder (bitmap 210, and false) when it cannot be read; nothing (false)
// for a file of no known type.
bool RenderThumbnail(ThumbnailImageList* list, int slot, int box_width, int box_height,
                     const char* path);

}  // namespace imaging
