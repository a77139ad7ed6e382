#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/clock.h"
#include "platform/event.h"

namespace {

using platform::Event;
using platform::ManualClock;
using platform::ScopedClock;

TEST(Event, ManualResetStaysSetAutoResetReleasesOne) {
  Event manual(true);
  manual.Set();
  EXPECT_TRUE(manual.Wait(0));
  EXPECT_TRUE(manual.Wait(0));
  manual.Reset();
  EXPECT_FALSE(manual.IsSet());

  Event automatic(false, true);
  EXPECT_TRUE(automatic.Wait(0));
  EXPECT_FALSE(automatic.Wait(0)) << "the first waiter reset it";
}

// Polls `condition` in real time for up to thirty seconds (slow sanitizer
// builds on a busy machine); a passing test returns as soon as it holds.
bool Eventually(const std::function<bool()>& condition) {
  for (int i = 0; i < 30000; ++i) {
    if (condition())
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return condition();
}

TEST(Event, TimeOutFollowsTheManualClock) {
  ManualClock clock(1000);
  ScopedClock installed(clock);
  Event event(true);
  std::atomic<bool> done{false};
  std::atomic<bool> result{true};
  std::thread waiter([&] {
    result = event.Wait(500);
    done = true;
  });
  // The waiter has taken its deadline from the clock at 1000 and waits.
  EXPECT_TRUE(Eventually([&] { return clock.StillWaitingAt() >= 1000; }));
  clock.Advance(499);
  // It has seen 1499 and gone on waiting.
  const bool waited_past_499 = Eventually([&] { return clock.StillWaitingAt() >= 1499; });
  EXPECT_TRUE(waited_past_499);
  EXPECT_FALSE(done) << "499 ms of clock time is not the time-out";
  clock.Advance(1);
  const bool gave_up = Eventually([&] { return done.load(); });
  EXPECT_TRUE(gave_up) << "500 ms of clock time is";
  if (!gave_up)
    event.Set();  // so that a faulty wait still ends and the test can fail
  waiter.join();
  EXPECT_FALSE(result);
}

TEST(Event, SetReleasesAWaiterBeforeTheTimeOut) {
  // The clock stands still: only Set can end the wait.
  ManualClock clock(1);
  ScopedClock installed(clock);
  Event event(false);
  std::atomic<bool> result{false};
  std::thread waiter([&] { result = event.Wait(10000); });
  // Set while the waiter waits, not before it came to wait.
  EXPECT_TRUE(Eventually([&] { return clock.StillWaitingAt() >= 1; }));
  event.Set();
  waiter.join();
  EXPECT_TRUE(result);
  EXPECT_FALSE(event.IsSet()) << "auto reset by the released waiter";
}

TEST(Clock, ManualClockSleepsInClockTime) {
  ManualClock self_advancing(0, true);
  self_advancing.SleepMs(250);
  EXPECT_EQ(self_advancing.NowMs(), 250u);

  ManualClock driven(10);
  std::atomic<bool> woke{false};
  std::thread sleeper([&] {
    driven.SleepMs(100);
    woke = true;
  });
  EXPECT_TRUE(Eventually([&] { return driven.StillWaitingAt() >= 10; }));
  driven.Advance(60);
  // The sleeper has seen 70 and sleeps on.
  EXPECT_TRUE(Eventually([&] { return driven.StillWaitingAt() >= 70; }));
  EXPECT_FALSE(woke);
  driven.Advance(40);
  EXPECT_TRUE(Eventually([&] { return woke.load(); }));
  // A sleeper that never wakes is ended by moving far on.
  if (!woke)
    driven.Advance(1000000);
  sleeper.join();
  EXPECT_TRUE(woke);
}

TEST(Clock, ScopedClockRestoresThePrevious) {
  platform::Clock* real = &platform::CurrentClock();
  {
    ManualClock clock(5);
    ScopedClock installed(clock);
    EXPECT_EQ(platform::CurrentClock().NowMs(), 5u);
  }
  EXPECT_EQ(&platform::CurrentClock(), real);
  const auto a = real->NowMs();
  EXPECT_GE(real->NowMs(), a) << "monotonic";
}

// Microseconds run on the milliseconds' time line: a manual clock gives its
// milliseconds scaled, the real clock a finer reading of the same time.
TEST(Clock, MicrosecondsFollowTheMilliseconds) {
  ManualClock manual(7);
  EXPECT_EQ(manual.NowUs(), 7000u);
  platform::RealClock real;
  const std::uint64_t ms_before = real.NowMs();
  const std::uint64_t us = real.NowUs();
  const std::uint64_t ms_after = real.NowMs();
  EXPECT_GE(us / 1000, ms_before);
  EXPECT_LE(us / 1000, ms_after);
}

}  // namespace
