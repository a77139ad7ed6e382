// The hand-over of a file's pages from the worker that reads them to the
// thread that opens them: in order, never more than its capacity ahead, and
// stopped by a cancel or the owner's escape flag even while it waits.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "imagekit/xmemfile.h"
#include "imaging/core/page_hand_over.h"

namespace imaging {
namespace {

// A TIFF of `count` pages; page i is one pixel of grey i % 256.
std::vector<BYTE> Pages(long count) {
  std::vector<CxImage> pages;
  pages.reserve(static_cast<size_t>(count));
  std::vector<CxImage*> pointers;
  for (long i = 0; i < count; ++i) {
    pages.emplace_back(1, 1, 8);
    pages.back().SetPixelIndex(0, 0, static_cast<BYTE>(i));
    pointers.push_back(&pages.back());
  }
  CxMemFile file;
  file.Open();
  std::string error;
  EXPECT_TRUE(CxImage::Encode(&file, pointers, CXIMAGE_FORMAT_TIF, &error)) << error;
  return file.Detach();
}

// Counts the ready calls and lets a test wait for the next one.
class ReadySignal {
 public:
  void operator()() {
    {
      std::lock_guard lock(mutex_);
      ++calls_;
    }
    changed_.notify_all();
  }
  // Waits until there have been more than `seen` calls; returns the count.
  int WaitBeyond(int seen) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return calls_ > seen; });
    return calls_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int calls_ = 0;
};

TEST(PageHandOver, EveryPageArrivesInOrderAndNoMoreThanTheCapacityWaits) {
  const std::vector<BYTE> bytes = Pages(60);
  ReadySignal ready;
  PageHandOver hand_over(3, [&] { ready(); });
  CxImage owner(1, 1, 8);
  long handed = 0;
  std::thread worker([&] {
    CxMemFile file(bytes);
    handed = ReadFramesInto(file, CXIMAGE_FORMAT_TIF, 1, 60, owner, hand_over);
    hand_over.Close();
  });
  std::vector<long> received;
  int seen = 0;
  while (!hand_over.Finished()) {
    seen = ready.WaitBeyond(seen);
    std::vector<std::unique_ptr<CxImage>> pages = hand_over.Take();
    EXPECT_LE(pages.size(), 3u);
    for (const auto& page : pages) {
      EXPECT_EQ(page->GetPixelIndex(0, 0), static_cast<BYTE>(page->GetFrame()));
      received.push_back(page->GetFrame());
    }
  }
  worker.join();
  EXPECT_EQ(handed, 59);
  ASSERT_EQ(received.size(), 59u);
  for (size_t i = 0; i < received.size(); ++i)
    EXPECT_EQ(received[i], long(i) + 1);
  EXPECT_GE(owner.GetProgress(), 98);
}

// The user-interface thread may take fewer pages than wait: the oldest go,
// the others stay for the next take, without another ready call.
TEST(PageHandOver, ATakeOfSomePagesLeavesTheNewestWaiting) {
  int ready_calls = 0;
  PageHandOver hand_over(4, [&] { ++ready_calls; });
  for (long frame = 1; frame <= 3; ++frame) {
    auto page = std::make_unique<CxImage>(1, 1, 8);
    page->SetFrame(frame);
    ASSERT_TRUE(hand_over.Put(std::move(page)));
  }
  EXPECT_EQ(ready_calls, 1);
  const struct {
    std::size_t most;
    std::vector<long> frames;
    bool waiting;
  } takes[] = {{1, {1}, true}, {0, {}, true}, {5, {2, 3}, false}, {1, {}, false}};
  for (const auto& take : takes) {
    SCOPED_TRACE(take.most);
    std::vector<long> frames;
    for (const auto& page : hand_over.Take(take.most))
      frames.push_back(page->GetFrame());
    EXPECT_EQ(frames, take.frames);
    EXPECT_EQ(hand_over.Waiting(), take.waiting);
  }
  EXPECT_EQ(ready_calls, 1);
}

// A reader waiting on a full hand-over (nobody takes) stops on Cancel, and
// one that is reading stops on the owner's escape flag.
TEST(PageHandOver, CancelOrEscapeStopsTheReader) {
  const std::vector<BYTE> bytes = Pages(200);
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "escape" : "cancel");
    ReadySignal ready;
    PageHandOver hand_over(2, [&] { ready(); });
    CxImage owner(1, 1, 8);
    std::atomic<long> handed{-1};
    std::thread worker([&] {
      CxMemFile file(bytes);
      handed = ReadFramesInto(file, CXIMAGE_FORMAT_TIF, 1, 200, owner, hand_over);
      hand_over.Close();
    });
    ready.WaitBeyond(0);  // the first page waits
    if (escape) {
      owner.SetEscape(1);
      hand_over.Take();  // makes room, so the reader goes on and meets the flag
    } else {
      hand_over.Cancel();
    }
    worker.join();
    EXPECT_LE(handed.load(), 4);
    EXPECT_TRUE(hand_over.Take().size() <= 2u);
    EXPECT_TRUE(hand_over.Finished());
  }
}

}  // namespace
}  // namespace imaging
