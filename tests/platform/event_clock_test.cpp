#include <gtest/gtest.h>

#include <atomic>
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

TEST(Event, TimeOutFollowsTheManualClock) {
  ManualClock clock(1000);
  ScopedClock installed(clock);
  Event event(true);
  std::atomic<bool> started{false};
  std::atomic<bool> done{false};
  std::atomic<bool> result{true};
  std::thread waiter([&] {
    started = true;
    result = event.Wait(500);
    done = true;
  });
  while (!started)
    std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  clock.Advance(499);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(done) << "499 ms of clock time is not the time-out";
  // Move on in small steps until the waiter gives up (bounded, so a fault fails).
  for (int i = 0; i < 1000 && !done; ++i) {
    clock.Advance(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  waiter.join();
  EXPECT_FALSE(result);
}

TEST(Event, SetReleasesAWaiterBeforeTheTimeOut) {
  ManualClock clock;
  ScopedClock installed(clock);
  Event event(false);
  std::atomic<bool> result{false};
  std::thread waiter([&] { result = event.Wait(Event::kInfinite); });
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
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
  std::atomic<bool> started{false};
  std::atomic<bool> woke{false};
  std::thread sleeper([&] {
    started = true;
    driven.SleepMs(100);
    woke = true;
  });
  while (!started)
    std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  driven.Advance(60);
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(woke);
  for (int i = 0; i < 1000 && !woke; ++i) {
    driven.Advance(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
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

}  // namespace
