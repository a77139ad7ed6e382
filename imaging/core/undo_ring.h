// The undo store of an image document: eight full copies of the picture
// (pixels, palette, alpha, selection and the info record). Slots 0 .. count-1
// hold undo images, oldest first; slot count, when it holds an image, is the
// next redo image, and the slots above it hold older redo images. Undo and Redo
// exchange the document's picture with slot count, so nothing is copied then.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>

class CxImage;

namespace imaging {

class UndoRing {
 public:
  static constexpr int kSlots = 8;
  // Makes the full copy that Push stores; may throw std::bad_alloc.
  using Copier = std::function<std::unique_ptr<CxImage>(const CxImage&)>;

  UndoRing();
  ~UndoRing();
  UndoRing(const UndoRing&) = delete;
  UndoRing& operator=(const UndoRing&) = delete;

  int Count() const { return count_; }
  bool CanUndo() const { return count_ > 0; }
  bool CanRedo() const { return count_ < kSlots && slots_[count_] != nullptr; }

  // Stores a full copy of a valid image and drops every redo image; with all
  // eight slots taken the oldest image goes. An invalid image stores nothing.
  // Strong guarantee: when the copy cannot be made (std::bad_alloc), the ring
  // is as it was.
  void Push(const CxImage& image);
  // The current image becomes the redo image and the last undo image comes
  // back. False (nothing changes) when there is none.
  bool Undo(std::unique_ptr<CxImage>& image);
  bool Redo(std::unique_ptr<CxImage>& image);
  // Puts the content of the image the last Push stored back into the image
  // (the same object, so whoever watches its progress keeps a live object), as
  // if that push had not been: for an operation that failed half-way. The redo
  // images it dropped stay dropped. False when there is none.
  bool Restore(CxImage& image);

  // Bytes held by the copies (pixels, alpha and selection).
  std::size_t Bytes() const;
  void SetCopier(Copier copier) { copier_ = std::move(copier); }

 private:
  std::array<std::unique_ptr<CxImage>, kSlots> slots_;
  int count_ = 0;
  Copier copier_;
};

// The bytes an image holds in pixels, alpha plane and selection mask.
std::size_t ImageBytes(const CxImage& image);

}  // namespace imaging
