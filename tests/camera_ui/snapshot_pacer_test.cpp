// The snapshot thread on the clock seam: a time lapse's shots come at their
// interval, each only after the previous one is finished; a stopped camera
// ends the series; a stop wakes every wait, and no thread is left behind.
#include "camera_ui/capture/snapshot_pacer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/clock.h"

namespace camera_ui {
namespace {

// What the frame side of the pacer saw, from the pacing thread.
class FrameRecord {
 public:
  struct Shot {
    int index;
    std::uint64_t at_ms;
  };

  void Shoot(int index) {
    std::lock_guard lock(mutex_);
    shots_.push_back({index, platform::CurrentClock().NowMs()});
    changed_.notify_all();
  }
  void Done() {
    std::lock_guard lock(mutex_);
    done_at_ = platform::CurrentClock().NowMs();
    changed_.notify_all();
  }
  bool WaitShots(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(30),
                             [&] { return shots_.size() >= count; });
  }
  std::vector<Shot> Shots() const {
    std::lock_guard lock(mutex_);
    return shots_;
  }
  std::uint64_t DoneAt() const {
    std::lock_guard lock(mutex_);
    return done_at_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Shot> shots_;
  std::uint64_t done_at_ = 0;
};

SnapshotPacer::Frame FrameOf(
    FrameRecord& record, SnapshotPacer* ready_at_once = nullptr,
    std::function<bool()> running = [] { return true; }) {
  SnapshotPacer::Frame frame;
  frame.camera_running = std::move(running);
  frame.take_shot = [&record, ready_at_once](int index) {
    record.Shoot(index);
    if (ready_at_once != nullptr)
      ready_at_once->SetReady();
  };
  frame.done = [&record] { record.Done(); };
  return frame;
}

TEST(SnapshotPacerTest, PlanFollowsTheSettings) {
  const struct {
    bool automatic, lapse;
    int count, space;
    int shots;
    std::uint64_t interval;
  } cases[] = {
      {true, true, 3, 2, 3, 2000}, {false, true, 3, 2, 1, 0},  // the dialog asks per shot: one
      {true, false, 3, 2, 1, 0},   {true, true, 0, 2, 0, 2000}, {true, true, 5, 0, 5, 0},
  };
  for (const auto& c : cases) {
    const SnapshotPacer::Plan plan = SnapshotPacer::PlanFor(c.automatic, c.lapse, c.count, c.space);
    EXPECT_EQ(plan.shots, c.shots);
    EXPECT_EQ(plan.interval_ms, c.interval);
  }
}

// Three shots 2 s apart: indexes 0, 1, 2 at 0, 2 and 4 s, and the thread
// is done 6 s after the first shot (it sleeps after the last one too).
TEST(SnapshotPacerTest, TimeLapseShootsAtItsIntervalAndEndsAfterTheLastSleep) {
  platform::ManualClock clock(1000);
  platform::ScopedClock scoped(clock);
  FrameRecord record;
  SnapshotPacer pacer;
  ASSERT_TRUE(pacer.Start({3, 2000}, FrameOf(record, &pacer)));
  EXPECT_FALSE(pacer.Start({1, 0}, FrameOf(record, &pacer)));  // one thread at a time
  while (record.DoneAt() == 0) {
    // Each step waits until the pacer has seen the time (or finished).
    while (clock.StillWaitingAt() < clock.NowMs() && record.DoneAt() == 0)
      std::this_thread::yield();
    clock.Advance(100);
  }
  pacer.Join();
  const auto shots = record.Shots();
  ASSERT_EQ(shots.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(shots[i].index, i);
    EXPECT_EQ(shots[i].at_ms, 1000u + 2000u * i);
  }
  EXPECT_EQ(record.DoneAt(), 7000u);
}

// Shots that take time (a full-size capture inside the frame's handler):
// shot k is still due k intervals after the first, a shot that outlasts the
// interval delays the next one only, and the series ends an interval after
// its last shot was due.
TEST(SnapshotPacerTest, ShotsKeepTheirScheduleHoweverLongEachTakes) {
  const struct {
    const char* name;
    std::vector<std::uint64_t> takes_ms;  // how long each shot takes
    std::vector<std::uint64_t> at_ms;     // when each is asked for, from the first
    std::uint64_t done_ms;
  } cases[] = {
      {"each shorter than the interval", {1300, 1300, 1300}, {0, 2000, 4000}, 6000},
      {"one longer than the interval", {500, 3000, 500, 500}, {0, 2000, 5000, 6000}, 8000},
      {"two longer in a row", {2500, 2500, 100}, {0, 2500, 5000}, 6000},
      {"the last longer than the interval", {100, 4500}, {0, 2000}, 6500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ManualClock clock(1000);
    platform::ScopedClock scoped(clock);
    FrameRecord record;
    SnapshotPacer pacer;
    SnapshotPacer::Frame frame = FrameOf(record);
    frame.take_shot = [&](int index) {
      record.Shoot(index);
      clock.Advance(c.takes_ms[static_cast<std::size_t>(index)]);
      pacer.SetReady();
    };
    const int shots = static_cast<int>(c.takes_ms.size());
    ASSERT_TRUE(pacer.Start({shots, 2000}, frame));
    while (record.DoneAt() == 0) {
      while (clock.StillWaitingAt() < clock.NowMs() && record.DoneAt() == 0)
        std::this_thread::yield();
      clock.Advance(100);
    }
    pacer.Join();
    std::vector<std::uint64_t> at;
    for (const FrameRecord::Shot& shot : record.Shots())
      at.push_back(shot.at_ms - 1000);
    EXPECT_EQ(at, c.at_ms);
    EXPECT_EQ(record.DoneAt() - 1000, c.done_ms);
  }
}

TEST(SnapshotPacerTest, NextShotWaitsForThePreviousToFinish) {
  FrameRecord record;
  SnapshotPacer pacer;
  std::atomic<bool> released{false};
  SnapshotPacer::Frame frame = FrameOf(record);
  frame.take_shot = [&](int index) {
    // Shot 0 is asked at once; every later one only after its release.
    EXPECT_TRUE(index == 0 || released.exchange(false)) << index;
    record.Shoot(index);
  };
  ASSERT_TRUE(pacer.Start({3, 0}, frame));
  for (std::size_t shot = 1; shot <= 3; ++shot) {
    ASSERT_TRUE(record.WaitShots(shot));
    EXPECT_FALSE(pacer.IsReady());
    released = true;
    pacer.SetReady();
  }
  pacer.Join();
  EXPECT_EQ(record.Shots().size(), 3u);
  EXPECT_NE(record.DoneAt(), 0u);
}

TEST(SnapshotPacerTest, StoppedCameraEndsTheSeries) {
  FrameRecord record;
  SnapshotPacer pacer;
  std::atomic<int> asked{0};
  ASSERT_TRUE(pacer.Start({5, 0}, FrameOf(record, &pacer, [&] { return asked++ < 2; })));
  pacer.Join();
  EXPECT_EQ(record.Shots().size(), 2u);
  EXPECT_NE(record.DoneAt(), 0u);
}

// Closing the frame: a stop wakes the pacer in its sleep and in its wait for
// a shot that never finishes; the frame is not told it is done.
TEST(SnapshotPacerTest, StopWakesSleepAndWait) {
  platform::ManualClock clock(1000);
  platform::ScopedClock scoped(clock);
  {
    FrameRecord record;
    SnapshotPacer pacer;
    ASSERT_TRUE(pacer.Start({3, 60000}, FrameOf(record, &pacer)));
    ASSERT_TRUE(record.WaitShots(1));
    pacer.RequestStop();
    pacer.Join();
    EXPECT_EQ(record.Shots().size(), 1u);
    EXPECT_EQ(record.DoneAt(), 0u);
  }
  {
    FrameRecord record;
    SnapshotPacer pacer;
    ASSERT_TRUE(pacer.Start({3, 0}, FrameOf(record)));  // shots never finish
    ASSERT_TRUE(record.WaitShots(1));
    pacer.RequestStop();
    pacer.Join();
    EXPECT_EQ(record.Shots().size(), 1u);
    EXPECT_EQ(record.DoneAt(), 0u);
  }
  {
    // The destructor stops and joins a running pacer.
    FrameRecord record;
    auto pacer = std::make_unique<SnapshotPacer>();
    ASSERT_TRUE(pacer->Start({3, 60000}, FrameOf(record, pacer.get())));
    ASSERT_TRUE(record.WaitShots(1));
    pacer.reset();
    EXPECT_EQ(record.DoneAt(), 0u);
  }
}

}  // namespace
}  // namespace camera_ui
