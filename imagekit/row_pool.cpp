#include "imagekit/row_pool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace cximage_ops {
namespace {

// Three helpers beside the caller: memory bandwidth, not cores, limits the
// row loops this serves, and four threads already reach it.
constexpr unsigned kMostHelpers = 3;

struct Batch;

struct Task {
  Batch* batch = nullptr;
  int index = 0;
  long begin = 0;
  long end = 0;
};

// One call's bands: how many are still running, and who waits for them.
struct Batch {
  const std::function<void(int, long, long)>* band = nullptr;
  std::mutex mutex;
  std::condition_variable finished;
  int remaining = 0;

  void Run(const Task& task) {
    (*band)(task.index, task.begin, task.end);
    std::lock_guard lock(mutex);
    if (--remaining == 0)
      finished.notify_all();
  }
  void Wait() {
    std::unique_lock lock(mutex);
    finished.wait(lock, [this] { return remaining == 0; });
  }
};

class Pool {
 public:
  static Pool& Instance() {
    static Pool pool;
    return pool;
  }

  int Helpers() const { return static_cast<int>(threads_.size()); }

  void Submit(std::vector<Task>& tasks) {
    std::lock_guard lock(mutex_);
    for (Task& task : tasks)
      queue_.push_back(&task);
    work_.notify_all();
  }

  // Takes one of the batch's tasks that no helper has picked up yet out of
  // the queue: a task is a helper's once popped, so what is left is the
  // caller's to run. Null when none is left.
  Task* TakeBack(const Batch& batch) {
    std::lock_guard lock(mutex_);
    for (auto it = queue_.begin(); it != queue_.end(); ++it) {
      if ((*it)->batch == &batch) {
        Task* task = *it;
        queue_.erase(it);
        return task;
      }
    }
    return nullptr;
  }

  ~Pool() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    work_.notify_all();
    for (std::thread& thread : threads_)
      thread.join();
  }

 private:
  Pool() {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned helpers = std::min(kMostHelpers, cores - 1);
    try {
      for (unsigned i = 0; i < helpers; ++i)
        threads_.emplace_back([this] { Loop(); });
    } catch (const std::system_error&) {
      // Fewer helpers (or none): the caller does their share.
    }
  }

  void Loop() {
    for (;;) {
      Task* task = nullptr;
      {
        std::unique_lock lock(mutex_);
        work_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty())
          return;
        task = queue_.front();
        queue_.pop_front();
      }
      task->batch->Run(*task);
    }
  }

  std::mutex mutex_;
  std::condition_variable work_;
  std::deque<Task*> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace

int RowPool::Threads() {
  return Pool::Instance().Helpers() + 1;
}

void RowPool::Run(long rows, int bands, const std::function<void(int, long, long)>& band) {
  if (rows <= 0)
    return;
  bands = static_cast<int>(std::clamp<long>(bands, 1, rows));
  auto first_row = [rows, bands](int i) { return rows * i / bands; };
  if (bands == 1 || Threads() == 1) {
    for (int i = 0; i < bands; ++i)
      band(i, first_row(i), first_row(i + 1));
    return;
  }
  Batch batch;
  batch.band = &band;
  batch.remaining = bands;
  std::vector<Task> tasks;
  tasks.reserve(static_cast<size_t>(bands - 1));
  for (int i = 1; i < bands; ++i)
    tasks.push_back(Task{&batch, i, first_row(i), first_row(i + 1)});
  Pool& pool = Pool::Instance();
  pool.Submit(tasks);
  batch.Run(Task{&batch, 0, 0, first_row(1)});
  while (Task* task = pool.TakeBack(batch))
    batch.Run(*task);
  batch.Wait();
}

}  // namespace cximage_ops
