/*
 * Keeps undo and redo pictures in one array divided at count_. Undo and Redo swap the caller's
 * picture with the slot at that boundary and move it by one; Push stores a copy there, and Restore
 * takes the last one back.
 */
#include "imaging/core/undo_ring.h"

#include <algorithm>

#include "imagekit/ximage.h"

namespace imaging {

std::size_t ImageBytes(const CxImage& image) {
  if (!image.IsValid())
    return 0;
  const std::size_t pixels = static_cast<std::size_t>(image.GetWidth()) * image.GetHeight();
  return image.GetSize() + (image.AlphaIsValid() ? pixels : 0) +
         (image.SelectionIsValid() ? pixels : 0);
}

UndoRing::UndoRing()
    : copier_([](const CxImage& image) {
        return std::make_unique<CxImage>(image, true, true, true);
      }) {}

UndoRing::~UndoRing() = default;

void UndoRing::Push(const CxImage& image) {
  if (!image.IsValid())
    return;
  // The copy first: a failure leaves the ring untouched.
  std::unique_ptr<CxImage> copy = copier_(image);
  if (count_ == kSlots) {
    // The oldest picture moves to the last slot and is freed there; the others keep their order.
    std::rotate(slots_.begin(), slots_.begin() + 1, slots_.end());
    slots_.back().reset();
    count_ = kSlots - 1;
  }
  for (int i = count_; i < kSlots; ++i)
    slots_[i].reset();
  slots_[count_++] = std::move(copy);
}

bool UndoRing::Undo(std::unique_ptr<CxImage>& image) {
  if (count_ == 0)
    return false;
  --count_;
  // With count_ at 3, Undo swaps with slot 2 and leaves count_ at 2, so Redo finds the picture in
  // that same slot.
  std::swap(image, slots_[count_]);
  return true;
}

bool UndoRing::Redo(std::unique_ptr<CxImage>& image) {
  if (!CanRedo())
    return false;
  std::swap(image, slots_[count_]);
  ++count_;
  return true;
}

bool UndoRing::Restore(CxImage& image) {
  if (count_ == 0)
    return false;
  --count_;
  image.Transfer(*slots_[count_]);
  // A picture left in this slot would make CanRedo true.
  slots_[count_].reset();
  return true;
}

std::size_t UndoRing::Bytes() const {
  std::size_t bytes = 0;
  for (const auto& slot : slots_) {
    if (slot)
      bytes += ImageBytes(*slot);
  }
  return bytes;
}

}  // namespace imaging
