/*
 * Passes images from a reading thread to a taking thread through a bounded queue under one mutex.
 * ReadFramesInto fills it with Put, which blocks while the queue is full until Take makes room or
 * Cancel ends the wait. Close is left to the caller of ReadFramesInto, and Finished stays false
 * without it.
 */
#include "imaging/core/page_hand_over.h"

#include "imagekit/frame_reader.h"

namespace imaging {

// A capacity of 0 would make Put wait until cancelled, so it becomes 1.
PageHandOver::PageHandOver(std::size_t capacity, std::function<void()> ready)
    : capacity_(capacity > 0 ? capacity : 1), ready_(std::move(ready)) {}

bool PageHandOver::Put(std::unique_ptr<CxImage> page) {
  bool first = false;
  {
    std::unique_lock lock(mutex_);
    taken_.wait(lock, [this] { return cancelled_ || pages_.size() < capacity_; });
    if (cancelled_)
      return false;
    first = pages_.empty();
    pages_.push_back(std::move(page));
  }
  // Called after the mutex is released, so the callback may itself call Take.
  if (first && ready_)
    ready_();
  return true;
}

void PageHandOver::Close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  if (ready_)
    ready_();
}

std::vector<std::unique_ptr<CxImage>> PageHandOver::Take(std::size_t most) {
  std::vector<std::unique_ptr<CxImage>> pages;
  {
    std::lock_guard lock(mutex_);
    while (!pages_.empty() && pages.size() < most) {
      pages.push_back(std::move(pages_.front()));
      pages_.pop_front();
    }
  }
  taken_.notify_all();
  return pages;
}

bool PageHandOver::Waiting() const {
  std::lock_guard lock(mutex_);
  return !pages_.empty();
}

void PageHandOver::Cancel() {
  {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
  }
  taken_.notify_all();
}

bool PageHandOver::Cancelled() const {
  std::lock_guard lock(mutex_);
  return cancelled_;
}

bool PageHandOver::Finished() const {
  std::lock_guard lock(mutex_);
  return closed_ && pages_.empty();
}

long ReadFramesInto(CxFile& stream, DWORD imagetype, long first, long end, CxImage& owner,
                    PageHandOver& out) {
  CxFrameReader reader(stream, imagetype, first);
  long handed = 0;
  // If end is not above first the loop body is never entered, so the division by count cannot meet
  // zero.
  const long count = end - first;
  for (long i = 0; i < count && owner.GetEscape() == 0 && !out.Cancelled(); ++i) {
    // Four frames report 0, 25, 50 and 75.
    owner.SetProgress(i * 100 / count);
    auto page = std::make_unique<CxImage>();
    page->SetMaxMemory(owner.GetMaxMemory());
    const FrameStep step = reader.Next(*page);
    if (step == FrameStep::kEnd)
      break;
    if (step == FrameStep::kFrame && page->IsValid()) {
      if (!out.Put(std::move(page)))
        break;
      ++handed;
    }
  }
  return handed;
}

}  // namespace imaging
