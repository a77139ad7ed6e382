#include "imaging/core/image_worker.h"

#include <new>
#include <system_error>

#include "imagekit/ximage.h"
#include "imaging/core/stopwatch.h"
#include "imaging/core/undo_ring.h"
#include "platform/clock.h"

namespace imaging {
namespace {

const char kNoMemoryForUndo[] =
    "Not enough memory to keep an undo copy of the picture; the command did not run.";
const char kNoMemoryForOperation[] =
    "Not enough memory for this command; the picture is unchanged.";

}  // namespace

ImageWorker::ImageWorker(std::shared_ptr<const DocumentTables> tables)
    : tables_(tables ? std::move(tables) : std::make_shared<const DocumentTables>()) {}

ImageWorker::~ImageWorker() {
  Stop();
}

void ImageWorker::Join() {
  // The worker first: it is the thread that starts the watcher.
  if (worker_.joinable())
    worker_.join();
  if (watcher_.joinable())
    watcher_.join();
}

bool ImageWorker::Start(const ImageOpRequest& request, CxImage& image, UndoRing& undo,
                        Stopwatch& stopwatch) {
  return Launch(request, image, &undo, stopwatch, {});
}

bool ImageWorker::StartJob(const ImageOpRequest& request, ImageOperation job, CxImage& image,
                           Stopwatch& stopwatch) {
  return job && Launch(request, image, nullptr, stopwatch, std::move(job));
}

bool ImageWorker::Launch(const ImageOpRequest& request, CxImage& image, UndoRing* undo,
                         Stopwatch& stopwatch, ImageOperation job) {
  if (!Idle() || stopping_.load())
    return false;
  Join();  // both have ended: this returns at once
  request_ = request;
  image_ = &image;
  undo_ = undo;
  job_ = std::move(job);
  stopwatch_ = &stopwatch;
  {
    std::lock_guard lock(mutex_);
    error_.clear();
    worker_running_ = true;
  }
  try {
    worker_ = std::thread(&ImageWorker::ImageOpWorkerThread, this);
  } catch (const std::system_error&) {
    worker_running_ = false;
    return false;
  }
  return true;
}

void ImageWorker::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    if (worker_running_.load() && image_ != nullptr)
      image_->SetEscape(1);
  }
  changed_.notify_all();
  Join();
}

std::string ImageWorker::TakeError() {
  std::lock_guard lock(mutex_);
  return std::exchange(error_, {});
}

void ImageWorker::SetError(std::string text) {
  std::lock_guard lock(mutex_);
  error_ = std::move(text);
}

void ImageWorker::ImageOpWorkerThread(ImageWorker* worker) {
  worker->RunWorker();
}

void ImageWorker::ProgressWatcherThread(ImageWorker* worker) {
  worker->RunWatcher();
}

void ImageWorker::RunWorker() {
  {
    // Under the lock, so that a stop asked for a moment ago is not undone.
    std::lock_guard lock(mutex_);
    image_->SetProgress(0);
    image_->SetEscape(stopping_.load() ? 1 : 0);
  }
  bool have_undo = true;
  try {
    if (undo_ != nullptr)
      undo_->Push(*image_);
  } catch (const std::bad_alloc&) {
    have_undo = false;
    SetError(kNoMemoryForUndo);
  }
  watcher_reading_ = true;
  watcher_running_ = true;
  bool watched = true;
  try {
    watcher_ = std::thread(&ImageWorker::ProgressWatcherThread, this);
  } catch (const std::system_error&) {
    watched = false;
    watcher_reading_ = false;
    watcher_running_ = false;
  }
  stopwatch_->Start();
  if (have_undo)
    RunOperation();
  stopwatch_->Stop();
  image_->SetProgress(100);
  ++finished_;
  {
    std::lock_guard lock(mutex_);
    worker_running_ = false;
  }
  changed_.notify_all();
  // Without a watcher the views still learn that the picture changed.
  if (!watched)
    Post(WM_PROCESS_DONE, 0);
}

void ImageWorker::RunOperation() {
  const ImageOperation* operation = job_ ? &job_ : tables_->Operation(request_.command);
  if (operation == nullptr)
    return;
  CxImage& image = *image_;
  // A failure must show its own text, never one left from before.
  image.SetLastError({});
  try {
    const bool done = (*operation)(image, request_);
    if (!done && image.GetEscape() == 0 && *image.GetLastError() != '\0')
      SetError(image.GetLastError());
  } catch (const std::bad_alloc&) {
    // Whatever the operation left half-done, the copy taken before it comes back.
    if (undo_ != nullptr)
      undo_->Restore(image);
    SetError(kNoMemoryForOperation);
  } catch (const std::exception& failure) {
    if (undo_ != nullptr)
      undo_->Restore(image);
    SetError(failure.what());
  }
  job_ = nullptr;
}

void ImageWorker::Wait(std::uint64_t ms) {
  platform::Clock& clock = platform::CurrentClock();
  std::unique_lock lock(mutex_);
  clock.WaitUntil(lock, changed_, clock.NowMs() + ms, [this] { return stopping_.load(); });
}

void ImageWorker::RunWatcher() {
  const CxImage& image = *image_;
  for (;;) {
    // The percent shown is the one read before the pause.
    const long progress = image.GetProgress();
    if (progress >= 100)
      break;
    Wait(kProgressPollMs);
    if (image.GetEscape() != 0)
      break;
    Post(WM_PROCESS_PROGRESS, static_cast<WPARAM>(progress));
  }
  // From here on the watcher never reads the picture.
  watcher_reading_ = false;
  Post(WM_PROCESS_PROGRESS, 100);
  Wait(kDoneDelayMs);
  {
    // The views read the picture when they hear of the end: it must be final.
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !worker_running_.load(); });
  }
  Post(WM_PROCESS_DONE, 0);
  {
    std::lock_guard lock(mutex_);
    watcher_running_ = false;
  }
  changed_.notify_all();
}

void ImageWorker::Post(UINT message, WPARAM wparam) {
  // Posted, never sent: the user-interface thread may be waiting for this
  // thread in Stop. A window that is gone drops the message.
  if (HWND target = target_.load())
    PostMessage(target, message, wparam, 0);
}

}  // namespace imaging
