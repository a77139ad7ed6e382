// A few worker threads that make thumbnails while the user-interface thread
// goes on. Tasks run newest first: the list puts each new file at its top, so
// the thumbnails come in the order the user sees them. A task reports its own
// result (the list's tasks post it to the list's window), so the pool knows
// nothing of entries or slots.
//
// The threads start with the first task. Destroying the pool forgets the
// tasks not yet started and waits for the running ones.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace imaging {

class ThumbnailPool {
 public:
  using Task = std::function<void()>;

  explicit ThumbnailPool(int threads = DefaultThreads());
  ~ThumbnailPool();
  ThumbnailPool(const ThumbnailPool&) = delete;
  ThumbnailPool& operator=(const ThumbnailPool&) = delete;

  void Submit(Task task);
  // Forgets the tasks not yet started (their files left the list).
  void DropQueued();
  // Tasks waiting or running.
  std::size_t Outstanding() const;

  // Half the processors, between 1 and 4: decoding is heavy, and the machine
  // has other work (a camera's preview) to do.
  static int DefaultThreads();

 private:
  void Run();

  const int thread_count_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Task> queue_;  // the newest at the back
  std::size_t running_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace imaging
