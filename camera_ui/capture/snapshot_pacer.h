// The snapshot thread of a camera frame: it paces one snapshot or a time
// lapse series and leaves the shots themselves to the frame's UI thread.
// Before each shot it waits until the previous one is finished (the ready
// flag, which the frame sets when a shot has been saved, failed or was
// cancelled), clears the flag and asks the frame to take shot n. Shot n of a
// series is due n intervals after the first (a shot that outlasts the
// interval delays only the next one), and the series ends an interval after
// its last shot. At the end it waits for the last shot and tells the frame it
// is done.
//
// Closing the frame stops it: RequestStop wakes every wait and sleep, no
// further shot is asked for, and a shot request in progress is a send the
// frame's released handle cancels; the owner then joins the thread before
// the frame goes.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/messages.h"

namespace camera_ui {

class SnapshotPacer {
 public:
  struct Plan {
    int shots = 1;
    std::uint64_t interval_ms = 0;  // from one shot's due time to the next's
  };

  // One shot or a series, from the snapshot settings: `nCount` shots `nSpace`
  // seconds apart when names are made automatically and time lapse is on.
  static Plan PlanFor(bool automatic_names, bool time_lapse, int count, int space_seconds);

  // What the thread asks of the frame. Each is called on the pacing thread.
  struct Frame {
    // Checked before each shot: a stopped camera ends the series.
    std::function<bool()> camera_running;
    // Asks for shot n and returns once the frame has taken it in (a
    // synchronous send), or at once when the frame is gone.
    std::function<void(int index)> take_shot;
    // The series is over (posted, so the frame can join the thread).
    std::function<void()> done;
  };

  // A camera frame's window: each shot is WM_CAMERA_SNAP sent to it, the end
  // WM_SNAP_THREAD_DONE posted to it; `camera_running` is read before each
  // shot.
  static Frame MessagesTo(HWND frame, std::function<bool()> camera_running);

  SnapshotPacer() = default;
  // Stops and joins a thread still running.
  ~SnapshotPacer();
  SnapshotPacer(const SnapshotPacer&) = delete;
  SnapshotPacer& operator=(const SnapshotPacer&) = delete;

  // Starts the thread; false when one runs already.
  bool Start(const Plan& plan, Frame frame);
  // Whether a thread was started and not yet joined.
  bool Started() const { return thread_.joinable(); }

  // The shot in progress is finished (saved, failed or cancelled).
  void SetReady();
  bool IsReady() const;

  // No further shot; every wait and sleep ends now. Any thread.
  void RequestStop();
  // Waits for the thread to end (after done, or after RequestStop).
  void Join();

 private:
  void Run(Plan plan, Frame frame);
  // Waits for the ready flag and clears it; false when stopping.
  bool TakeReady();
  void WaitReady();
  // Sleeps on the clock seam until then; false when stopping.
  bool SleepUntil(std::uint64_t deadline_ms);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool ready_ = true;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace camera_ui
