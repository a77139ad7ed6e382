// A gate that the thumbnail tests' tasks and stand-in renderers wait at while
// the test holds it closed, so that the test decides what a worker has done.
#pragma once

#include <condition_variable>
#include <mutex>

namespace imaging::test {

class Gate {
 public:
  explicit Gate(bool open) : open_(open) {}

  void Close() {
    std::lock_guard lock(mutex_);
    open_ = false;
  }
  void Open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    cv_.notify_all();
  }
  void Pass() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_;
};

}  // namespace imaging::test
