/*
 * Runs a worker thread that sleeps until a shot is due, waits for the ready flag and then calls
 * back into the frame. One mutex guards the ready and stop flags and one condition variable
 * announces changes to both, so a stop can end either kind of wait. A finished thread must be
 * joined before Start works again, and each take_shot needs a later SetReady, or the thread waits
 * until it is stopped.
 */
#include "camera_ui/capture/snapshot_pacer.h"

#include "camera_ui/core/camera_messages.h"
#include "platform/clock.h"

namespace camera_ui {

namespace {
constexpr std::uint64_t kMsPerSecond = 1000;
}  // namespace

SnapshotPacer::Plan SnapshotPacer::PlanFor(bool automatic_names, bool time_lapse, int count,
                                           int space_seconds) {
  if (!automatic_names || !time_lapse)
    return {1, 0};
  // Three shots 5 seconds apart give {3, 5000}. A negative count becomes 0 shots, which makes Run
  // skip its loop and still reach done.
  return {count > 0 ? count : 0,
          static_cast<std::uint64_t>(space_seconds > 0 ? space_seconds : 0) * kMsPerSecond};
}

SnapshotPacer::Frame SnapshotPacer::MessagesTo(HWND frame, std::function<bool()> camera_running) {
  Frame calls;
  calls.camera_running = std::move(camera_running);
  calls.take_shot = [frame](int index) {
    SendMessage(frame, WM_CAMERA_SNAP, static_cast<WPARAM>(index), 0);
  };
  calls.done = [frame] { PostMessage(frame, WM_SNAP_THREAD_DONE, 0, 0); };
  return calls;
}

SnapshotPacer::~SnapshotPacer() {
  // The stop has to come before the join, which would otherwise last as long as the series.
  RequestStop();
  Join();
}

bool SnapshotPacer::Start(const Plan& plan, Frame frame) {
  if (thread_.joinable())
    return false;
  {
    std::lock_guard lock(mutex_);
    // A stop left from an earlier run would end this one at once. ready_ is not reset, so a shot
    // still unfinished holds back the new first one.
    stop_ = false;
  }
  thread_ = std::thread([this, plan, frame = std::move(frame)] { Run(plan, frame); });
  return true;
}

void SnapshotPacer::Run(Plan plan, Frame frame) {
  // Each shot is due at its place in the series, counted from the first: a
  // shot that takes longer than the interval delays the next one only.
  const std::uint64_t start_ms = platform::CurrentClock().NowMs();
  const auto due_ms = [&](int index) {
    return start_ms + static_cast<std::uint64_t>(index) * plan.interval_ms;
  };
  for (int index = 0; index < plan.shots; ++index) {
    if (!SleepUntil(due_ms(index)))
      return;
    if (!frame.camera_running())
      break;
    // The flag is cleared before the request, so a SetReady made while take_shot is still running
    // is not lost.
    if (!TakeReady())
      return;
    frame.take_shot(index);
  }
  // The series lasts its whole last interval too.
  if (!SleepUntil(due_ms(plan.shots)))
    return;
  WaitReady();
  {
    // WaitReady returns for a stop as well as for a finished shot, so the flag is read again. The
    // lock is released before done runs.
    std::lock_guard lock(mutex_);
    if (stop_)
      return;
  }
  frame.done();
}

bool SnapshotPacer::TakeReady() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return ready_ || stop_; });
  if (stop_)
    return false;
  ready_ = false;
  return true;
}

void SnapshotPacer::WaitReady() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return ready_ || stop_; });
}

bool SnapshotPacer::SleepUntil(std::uint64_t deadline_ms) {
  std::unique_lock lock(mutex_);
  platform::CurrentClock().WaitUntil(lock, changed_, deadline_ms, [this] { return stop_; });
  return !stop_;
}

void SnapshotPacer::SetReady() {
  {
    std::lock_guard lock(mutex_);
    ready_ = true;
  }
  changed_.notify_all();
}

bool SnapshotPacer::IsReady() const {
  std::lock_guard lock(mutex_);
  return ready_;
}

void SnapshotPacer::RequestStop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
}

void SnapshotPacer::Join() {
  if (thread_.joinable())
    thread_.join();
}

}  // namespace camera_ui
