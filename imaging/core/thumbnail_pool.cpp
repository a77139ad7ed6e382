/*
 * Runs submitted tasks on worker threads that are started as work arrives and live until the
 * destructor joins them. Submit and the workers share the queue and the running count under one
 * mutex, and idle workers sleep on the condition variable.
 */
#include "imaging/core/thumbnail_pool.h"

#include <algorithm>

namespace imaging {

ThumbnailPool::ThumbnailPool(int threads) : thread_count_(std::max(1, threads)) {}

ThumbnailPool::~ThumbnailPool() {
  {
    // Setting the flag under the lock keeps a worker from missing the wake-up between its check
    // and its sleep.
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) {
    thread.join();
  }
}

int ThumbnailPool::DefaultThreads() {
  const int processors = static_cast<int>(std::thread::hardware_concurrency());
  // The processor count may be reported as 0, which becomes 1 here; 6 gives 3 and 16 gives 4.
  return std::clamp(processors / 2, 1, 4);
}

void ThumbnailPool::Submit(Task task) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
    // A thread more while there is more work than threads, up to the count.
    if (threads_.size() < static_cast<std::size_t>(thread_count_) &&
        threads_.size() < queue_.size() + running_) {
      threads_.emplace_back([this] { Run(); });
    }
  }
  wake_.notify_one();
}

void ThumbnailPool::DropQueued() {
  std::vector<Task> dropped;
  {
    std::lock_guard lock(mutex_);
    dropped.swap(queue_);
  }
  // What the tasks hold goes outside the lock.
}

std::size_t ThumbnailPool::Outstanding() const {
  std::lock_guard lock(mutex_);
  return queue_.size() + running_;
}

void ThumbnailPool::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) {
      return;
    }
    Task task = std::move(queue_.back());
    queue_.pop_back();
    ++running_;
    lock.unlock();
    task();
    // Destroys what the task holds before the lock is taken again.
    task = nullptr;
    lock.lock();
    --running_;
  }
}

}  // namespace imaging
