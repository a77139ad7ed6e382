// Whether a call made on another thread waits: the test lets the thread run
// until the call returns or the thread falls asleep in the kernel (as one
// waiting for a lock does), read from the scheduler's state in /proc, so no
// sleep or timing decides it.
#pragma once

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace testing_support {

// The kernel's id of the calling thread.
inline long CurrentThreadId() {
  return static_cast<long>(syscall(SYS_gettid));
}

// The scheduler's state letter of one of this process's threads ('S': asleep).
inline char ThreadState(long tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t end = line.rfind(')');
  return end != std::string::npos && end + 2 < line.size() ? line[end + 2] : '?';
}

// Waits until `returned` is set or the thread `tid` (0 until it has started)
// sleeps; bounded by a generous real-time limit so a fault fails, not hangs.
// The value of `returned` then: false when the call waits.
inline bool ReturnedBeforeAsleep(const std::atomic<bool>& returned, const std::atomic<long>& tid) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!returned && (tid == 0 || ThreadState(tid) != 'S') &&
         std::chrono::steady_clock::now() < limit)
    std::this_thread::yield();
  return returned;
}

}  // namespace testing_support
