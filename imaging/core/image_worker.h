// The long operations of one image document: ImageOpWorkerThread runs the
// operation the tables hold for a command on the document's picture, after
// taking an undo copy; ProgressWatcherThread polls the picture's progress
// every 333 ms of the clock seam and posts WM_PROCESS_PROGRESS (percent) and,
// 111 ms after the last one, WM_PROCESS_DONE to the document's first view.
//
// The gate: Busy() is true from Start until the worker has finished with the
// picture and the watcher has stopped reading it. While busy only these
// threads touch the picture and the undo store; the user-interface thread
// never waits for them, except Stop (the document's destructor), which first
// asks the operation to stop through the picture's escape flag.
//
// Out of memory for the undo copy skips the operation; out of memory (or any
// other exception) in the operation puts the undo copy back. Either way the
// picture is valid and Error() says what happened; so does an operation the
// kit could not do (its own error text), unless it stopped on escape.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "imaging/core/document_tables.h"
#include "platform/messages.h"

class CxImage;

namespace imaging {

class Stopwatch;
class UndoRing;

// Messages of the watcher to the document's first view.
constexpr UINT WM_PROCESS_DONE = 0x401;
constexpr UINT WM_PROCESS_PROGRESS = 0x402;
// A job's pages wait for their documents (imaging/core/page_hand_over.h).
constexpr UINT WM_PAGES_READY = 0x403;

class ImageWorker {
 public:
  static constexpr std::uint64_t kProgressPollMs = 333;
  static constexpr std::uint64_t kDoneDelayMs = 111;

  explicit ImageWorker(std::shared_ptr<const DocumentTables> tables);
  ~ImageWorker();
  ImageWorker(const ImageWorker&) = delete;
  ImageWorker& operator=(const ImageWorker&) = delete;

  const DocumentTables& Tables() const { return *tables_; }

  // Where the watcher posts (the document's first view); null posts nothing.
  void SetTarget(HWND target) { target_ = target; }
  // Posts to the same target, from any thread: a job's own news.
  void Notify(UINT message, WPARAM wparam = 0) { Post(message, wparam); }

  bool Busy() const { return worker_running_.load() || watcher_reading_.load(); }
  // Neither thread of the last operation runs any more.
  bool Idle() const { return !worker_running_.load() && !watcher_running_.load(); }
  // Operations finished so far (each one may have changed the picture).
  std::uint64_t Finished() const { return finished_.load(); }

  // Starts the operation for the request on the picture. The picture, the
  // undo store and the stopwatch stay where they are until the operation has
  // ended. False (nothing starts) unless Idle, or after Stop.
  bool Start(const ImageOpRequest& request, CxImage& image, UndoRing& undo, Stopwatch& stopwatch);
  // A job that makes something else than a change of the picture (new
  // documents): it runs instead of the table's operation, with the picture's
  // progress and escape flag, and without an undo copy.
  bool StartJob(const ImageOpRequest& request, ImageOperation job, CxImage& image,
                Stopwatch& stopwatch);
  // Asks a running operation to stop and waits for both threads. No operation
  // starts afterwards.
  void Stop();

  const ImageOpRequest& Request() const { return request_; }
  // What went wrong in the last operation, for the user; empty when nothing.
  // Reading it clears it.
  std::string TakeError();

 private:
  static void ImageOpWorkerThread(ImageWorker* worker);
  static void ProgressWatcherThread(ImageWorker* worker);
  bool Launch(const ImageOpRequest& request, CxImage& image, UndoRing* undo, Stopwatch& stopwatch,
              ImageOperation job);
  void RunWorker();
  void RunOperation();
  void RunWatcher();
  void Wait(std::uint64_t ms);
  void Post(UINT message, WPARAM wparam);
  void SetError(std::string text);
  void Join();

  std::shared_ptr<const DocumentTables> tables_;
  std::atomic<HWND> target_{nullptr};
  ImageOpRequest request_;
  // The job of the running operation; set before its threads start.
  CxImage* image_ = nullptr;
  UndoRing* undo_ = nullptr;  // null: no undo copy
  ImageOperation job_;
  Stopwatch* stopwatch_ = nullptr;

  std::thread worker_;
  std::thread watcher_;  // started by the worker thread
  std::mutex mutex_;
  std::condition_variable changed_;
  std::atomic<bool> worker_running_{false};
  std::atomic<bool> watcher_running_{false};
  std::atomic<bool> watcher_reading_{false};
  std::atomic<bool> stopping_{false};
  std::atomic<std::uint64_t> finished_{0};
  std::string error_;
};

}  // namespace imaging
