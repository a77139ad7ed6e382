// The histogram window's count through the busy gate, while a document's
// worker changes the picture (run under the thread sanitizer too): it never
// reads the picture while the worker has it, and counts it once the worker is
// done.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "imagekit/ximage.h"
#include "imaging/core/document_tables.h"
#include "imaging/core/image_histogram.h"
#include "imaging/core/image_worker.h"
#include "imaging/core/stopwatch.h"
#include "imaging/core/undo_ring.h"
#include "platform/clock.h"

namespace imaging {
namespace {

constexpr UINT kPaint = 7;

TEST(HistogramGate, CountsOnlyWhenTheWorkerHasLetGoOfThePicture) {
  platform::ManualClock clock(1000);
  platform::ScopedClock scoped(clock);
  std::mutex mutex;
  std::condition_variable cv;
  bool go = false;
  auto tables = std::make_shared<DocumentTables>();
  // Paints the picture row by row, level 10 then 200, after the test has
  // looked once.
  tables->AddOperation(kPaint, [&](CxImage& image, const ImageOpRequest&) {
    {
      std::unique_lock lock(mutex);
      cv.wait(lock, [&] { return go; });
    }
    for (BYTE level : {BYTE{10}, BYTE{200}}) {
      for (long y = 0; y < static_cast<long>(image.GetHeight()); ++y) {
        BYTE* row = image.GetBits(static_cast<DWORD>(y));
        for (long x = 0; x < static_cast<long>(image.GetWidth()) * 3; ++x)
          row[x] = level;
      }
    }
    image.SetProgress(100);
    return true;
  });
  CxImage image(64, 48, 24);
  UndoRing undo;
  Stopwatch stopwatch;
  ImageWorker worker(tables);
  ImageHistogram histogram;
  auto busy = [&worker] { return worker.Busy(); };

  EXPECT_EQ(ComputeHistogramWhenIdle(busy, nullptr, histogram), HistogramFill::kNoImage);
  ASSERT_EQ(ComputeHistogramWhenIdle(busy, &image, histogram), HistogramFill::kComputed);
  EXPECT_EQ(histogram.largest, 64 * 48);
  EXPECT_EQ(histogram.red[0], 64 * 48);

  ASSERT_TRUE(worker.Start({kPaint, {}}, image, undo, stopwatch));
  histogram.largest = 0;
  EXPECT_EQ(ComputeHistogramWhenIdle(busy, &image, histogram), HistogramFill::kBusy);
  EXPECT_EQ(histogram.largest, 0);
  {
    std::lock_guard lock(mutex);
    go = true;
  }
  cv.notify_all();
  // Asks over and over while the worker paints and the watcher finishes.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  HistogramFill last = HistogramFill::kBusy;
  while (last != HistogramFill::kComputed && std::chrono::steady_clock::now() < limit) {
    last = ComputeHistogramWhenIdle(busy, &image, histogram);
    clock.Advance(20);
    std::this_thread::yield();
  }
  ASSERT_EQ(last, HistogramFill::kComputed);
  EXPECT_EQ(histogram.red[200], 64 * 48);
  EXPECT_EQ(histogram.grey[200], 64 * 48);
  EXPECT_EQ(histogram.largest, 64 * 48);
  worker.Stop();
}

}  // namespace
}  // namespace imaging
