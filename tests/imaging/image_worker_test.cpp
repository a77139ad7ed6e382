// The document's worker and watcher threads without any window: the watcher
// posts to a plain message queue, and the time they wait is a clock the test
// moves, so the 333 and 111 ms pauses take no real time.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "imagekit/ximage.h"
#include "imaging/core/document_tables.h"
#include "imaging/core/image_worker.h"
#include "imaging/core/stopwatch.h"
#include "imaging/core/undo_ring.h"
#include "platform/clock.h"
#include "platform/message_queue.h"
#include "tests/imagekit/test_images.h"

namespace imaging {
namespace {

using namespace std::chrono_literals;

// A clock that moves only when the test says so, and that tells the test when
// a thread starts waiting on it and for how long.
class StepClock final : public platform::Clock {
 public:
  std::uint64_t NowMs() const override { return now_.load(); }
  void SleepMs(std::uint64_t ms) override { now_ += ms; }
  bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                 std::uint64_t deadline_ms, const std::function<bool()>& done) override {
    {
      std::lock_guard guard(mutex_);
      waits_.push_back(deadline_ms - NowMs());
    }
    started_.notify_all();
    for (;;) {
      if (done())
        return true;
      if (NowMs() >= deadline_ms)
        return false;
      cv.wait_for(lock, 1ms);
    }
  }

  // The length of the index-th wait, once it has begun; 0 when none began
  // within ten seconds.
  std::uint64_t AwaitWait(std::size_t index) {
    std::unique_lock lock(mutex_);
    started_.wait_for(lock, 10s, [&] { return waits_.size() > index; });
    return waits_.size() > index ? waits_[index] : 0;
  }
  void Advance(std::uint64_t ms) { now_ += ms; }

 private:
  std::atomic<std::uint64_t> now_{1000};
  std::mutex mutex_;
  std::condition_variable started_;
  std::vector<std::uint64_t> waits_;
};

// A one-shot gate an operation waits at.
class Latch {
 public:
  void Open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    cv_.notify_all();
  }
  bool Wait(std::chrono::milliseconds limit = 10s) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, limit, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = false;
};

struct Received {
  UINT message;
  WPARAM percent;
  std::uint64_t at;
};

constexpr UINT kQuick = 1;
constexpr UINT kBlocking = 2;
constexpr UINT kUntilEscape = 3;
constexpr UINT kOutOfMemory = 4;
constexpr UINT kKitFails = 5;

class ImageWorkerTest : public ::testing::Test {
 protected:
  ImageWorkerTest() {
    // Takes 10 ms of the clock.
    tables->AddOperation(kQuick, [this](CxImage& image, const ImageOpRequest& request) {
      image.SetPixelIndex(0, 0, static_cast<BYTE>(request.param[0]));
      clock.Advance(10);
      return true;
    });
    tables->AddOperation(kBlocking, [this](CxImage& image, const ImageOpRequest&) {
      image.SetProgress(40);
      started.Open();
      release.Wait();
      return image.Negative();
    });
    tables->AddOperation(kUntilEscape, [this](CxImage& image, const ImageOpRequest&) {
      started.Open();
      while (image.GetEscape() == 0)
        std::this_thread::yield();
      saw_escape = true;
      return false;
    });
    tables->AddOperation(kOutOfMemory, [](CxImage& image, const ImageOpRequest&) -> bool {
      // Half the rows are done when memory runs out.
      for (long y = 0; y < static_cast<long>(image.GetHeight()) / 2; ++y)
        image.SetPixelIndex(0, y, 0);
      throw std::bad_alloc();
    });
    tables->AddOperation(kKitFails, [](CxImage& image, const ImageOpRequest&) {
      image.SetLastError("Rotate: not for this depth");
      return false;
    });
    target = platform::RegisterWindow(sink);
    worker.SetTarget(target);
  }
  ~ImageWorkerTest() override {
    worker.Stop();
    platform::UnregisterWindow(target);
  }

  // Delivers what has been posted so far.
  void Dispatch() { sink->DispatchPending(); }
  // Delivers messages until a DONE arrived (real time bounded).
  bool DispatchUntilDone() {
    const auto limit = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < limit) {
      sink->WaitAndDispatch(10);
      if (!received.empty() && received.back().message == WM_PROCESS_DONE)
        return true;
    }
    return false;
  }
  // Moves the clock past every 333 ms pause until the 111 ms one begins;
  // returns the index of that wait, or -1. A pause the watcher began while an
  // operation was moving the clock itself looks up to that much shorter here;
  // the 111 ms one begins only after the operation ended, so it is exact.
  int AdvanceToDoneDelay(std::size_t first = 0) {
    for (std::size_t i = first; i < 100; ++i) {
      const std::uint64_t wait = clock.AwaitWait(i);
      if (wait == ImageWorker::kDoneDelayMs)
        return static_cast<int>(i);
      if (wait <= ImageWorker::kDoneDelayMs || wait > ImageWorker::kProgressPollMs)
        return -1;
      clock.Advance(wait);
    }
    return -1;
  }
  // Waits (real time bounded) until the condition holds.
  static bool Await(const std::function<bool()>& condition) {
    const auto limit = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
      if (std::chrono::steady_clock::now() > limit)
        return false;
      std::this_thread::yield();
    }
    return true;
  }
  bool AwaitIdle() {
    return Await([this] { return worker.Idle(); });
  }
  // The operation has ended and set the progress to 100; the watcher's next
  // look at the picture sees it. Until then the watcher may poll any number
  // of times, as often as the test moves the clock.
  bool AwaitFinished(std::uint64_t operations) {
    return Await([&] { return worker.Finished() >= operations; });
  }
  int Count(UINT message) const {
    int n = 0;
    for (const Received& r : received)
      n += r.message == message;
    return n;
  }

  StepClock clock;
  platform::ScopedClock scoped_clock{clock};
  std::shared_ptr<DocumentTables> tables = std::make_shared<DocumentTables>();
  std::vector<Received> received;
  std::shared_ptr<platform::MessageQueueSink> sink =
      std::make_shared<platform::MessageQueueSink>([this](const platform::Message& m) {
        received.push_back({m.msg, m.wParam, clock.NowMs()});
        return LRESULT{0};
      });
  HWND target = nullptr;
  ImageWorker worker{tables};
  CxImage image = imagekit_test::Pattern(16, 8, 8);
  UndoRing undo;
  Stopwatch stopwatch;
  Latch started;
  Latch release;
  std::atomic<bool> saw_escape{false};
};

TEST_F(ImageWorkerTest, A10MsOperationEndsWithProgress100AndDone111MsLater) {
  ASSERT_TRUE(worker.Start({kQuick, {77}}, image, undo, stopwatch));
  ASSERT_TRUE(AwaitFinished(1));
  const int delay = AdvanceToDoneDelay();
  ASSERT_GE(delay, 0);
  // The last progress is posted before the pause; the end only after it.
  Dispatch();
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(received.back().message, WM_PROCESS_PROGRESS);
  EXPECT_EQ(received.back().percent, 100u);
  EXPECT_EQ(Count(WM_PROCESS_DONE), 0);
  const std::uint64_t progress_at = clock.NowMs();
  clock.Advance(ImageWorker::kDoneDelayMs);
  ASSERT_TRUE(DispatchUntilDone());
  EXPECT_EQ(received.back().at - progress_at, ImageWorker::kDoneDelayMs);
  EXPECT_EQ(Count(WM_PROCESS_DONE), 1);
  int hundreds = 0;
  for (const Received& r : received)
    hundreds += r.message == WM_PROCESS_PROGRESS && r.percent == 100;
  EXPECT_EQ(hundreds, 1);

  ASSERT_TRUE(AwaitIdle());
  EXPECT_FALSE(worker.Busy());
  EXPECT_EQ(image.GetPixelIndex(0, 0), 77);
  EXPECT_EQ(undo.Count(), 1);
  EXPECT_EQ(worker.Finished(), 1u);
  EXPECT_TRUE(worker.TakeError().empty());
}

TEST_F(ImageWorkerTest, WhileAnOperationRunsTheWorkerIsBusyAndStartsNothingElse) {
  const CxImage before(image);
  ASSERT_TRUE(worker.Start({kBlocking, {}}, image, undo, stopwatch));
  ASSERT_TRUE(started.Wait());
  EXPECT_TRUE(worker.Busy());
  EXPECT_FALSE(worker.Idle());
  EXPECT_FALSE(worker.Start({kQuick, {1}}, image, undo, stopwatch));
  // The watcher relays the percent the operation reached (its first look
  // may come before the operation got there).
  std::size_t wait = 0;
  for (; wait < 3; ++wait) {
    ASSERT_EQ(clock.AwaitWait(wait), ImageWorker::kProgressPollMs);
    clock.Advance(ImageWorker::kProgressPollMs);
    // The next pause begins after the message was posted.
    ASSERT_EQ(clock.AwaitWait(wait + 1), ImageWorker::kProgressPollMs);
    Dispatch();
    if (!received.empty() && received.back().percent == 40)
      break;
  }
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(received.back().message, WM_PROCESS_PROGRESS);
  EXPECT_EQ(received.back().percent, 40u);
  EXPECT_EQ(Count(WM_PROCESS_DONE), 0);
  EXPECT_TRUE(worker.Busy());

  release.Open();
  ASSERT_TRUE(AwaitFinished(1));
  clock.Advance(ImageWorker::kProgressPollMs);
  // The pause after the last look is the one before the end.
  ASSERT_EQ(clock.AwaitWait(wait + 2), ImageWorker::kDoneDelayMs);
  clock.Advance(ImageWorker::kDoneDelayMs);
  ASSERT_TRUE(DispatchUntilDone());
  ASSERT_TRUE(AwaitIdle());
  EXPECT_FALSE(worker.Busy());
  // The operation ran once, after its undo copy.
  ASSERT_EQ(undo.Count(), 1);
  ASSERT_TRUE(worker.Start({kQuick, {5}}, image, undo, stopwatch));
  worker.Stop();
  std::unique_ptr<CxImage> current = std::make_unique<CxImage>(image);
  ASSERT_TRUE(undo.Undo(current));  // the quick one
  ASSERT_TRUE(undo.Undo(current));  // the blocking one
  EXPECT_EQ(std::vector<BYTE>(current->GetDIB(), current->GetDIB() + current->GetSize()),
            std::vector<BYTE>(before.GetDIB(), before.GetDIB() + before.GetSize()));
}

TEST_F(ImageWorkerTest, StoppingDuringALongOperationReturnsOnceItHasStopped) {
  ASSERT_TRUE(worker.Start({kUntilEscape, {}}, image, undo, stopwatch));
  ASSERT_TRUE(started.Wait());
  worker.Stop();
  EXPECT_TRUE(saw_escape);
  EXPECT_TRUE(worker.Idle());
  EXPECT_FALSE(worker.Busy());
  EXPECT_TRUE(image.IsValid());
  // An operation that stopped on escape is no failure to report, and a
  // stopped worker starts nothing more.
  EXPECT_TRUE(worker.TakeError().empty());
  EXPECT_FALSE(worker.Start({kQuick, {1}}, image, undo, stopwatch));
}

TEST_F(ImageWorkerTest, FailuresLeaveAValidPictureAndSayWhy) {
  const struct {
    const char* name;
    UINT command;
    bool fail_undo_copy;
    const char* error;
    bool changed;
  } cases[] = {
      {"operation out of memory", kOutOfMemory, false,
       "Not enough memory for this command; the picture is unchanged.", false},
      {"undo copy out of memory", kQuick, true,
       "Not enough memory to keep an undo copy of the picture; the command did not run.", false},
      {"the kit cannot do it", kKitFails, false, "Rotate: not for this depth", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ImageWorker each(tables);
    CxImage picture = imagekit_test::Pattern(16, 8, 8);
    const CxImage before(picture);
    UndoRing ring;
    if (c.fail_undo_copy)
      ring.SetCopier([](const CxImage&) -> std::unique_ptr<CxImage> { throw std::bad_alloc(); });
    ASSERT_TRUE(each.Start({c.command, {99}}, picture, ring, stopwatch));
    // The operation ends by itself; the stop then releases the watcher.
    while (each.Finished() == 0)
      std::this_thread::yield();
    each.Stop();
    EXPECT_EQ(each.TakeError(), c.error);
    EXPECT_TRUE(each.TakeError().empty());
    ASSERT_TRUE(picture.IsValid());
    EXPECT_EQ(std::vector<BYTE>(picture.GetDIB(), picture.GetDIB() + picture.GetSize()),
              std::vector<BYTE>(before.GetDIB(), before.GetDIB() + before.GetSize()));
    // A picture put back is not an undo step; a kit failure keeps its step.
    EXPECT_EQ(ring.Count(), c.command == kKitFails ? 1 : 0);
  }
}

}  // namespace
}  // namespace imaging
