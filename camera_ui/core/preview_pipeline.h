// The live video path of a USB camera window, without widgets: a grab thread
// that pulls raw frames from the camera, a display thread that decodes the
// newest one, keeps a snapshot copy, applies the background correction,
// hands the frame to the window's sink and to a running recording; the
// hand-over between the two, the frame rate and the brightness that feed the
// frame's meter and software auto exposure, and the crop of "Video Cut".
//
// Threads: the window's thread calls everything here; the two threads reach
// the frame only by posting (WM_FRAME_BRIGHTNESS, WM_STATUS_TEXT) and the
// window only through its DisplaySink. Flags are atomics; the crop, the snapshot
// copy, the correction and the sink are each guarded by a lock of their own.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "camera_ui/core/back_correction.h"
#include "camera_ui/core/camera_param.h"
#include "camera_ui/core/crop_region.h"
#include "camera_ui/core/display_sink.h"
#include "camera_ui/core/frame_hand_over.h"
#include "camera_ui/core/frame_rate_meter.h"
#include "camera_ui/core/preview_source.h"
#include "platform/event.h"
#include "platform/messages.h"

namespace camera_ui {

class CameraCalls;

// Bytes of each frame buffer of a model at an image size: the model's fixed
// size where it has one, else the RGB24 frame, and never less than the raw
// frame (header and 16-bit samples) or what the driver writes when it decodes.
std::size_t PreviewBufferBytes(int type, int width, int height);

class PreviewPipeline final : public PreviewSource {
 public:
  enum RunState : std::uint8_t {
    kRunning = 0,
    kPaused = 1,  // both threads idle, for an exposure change
    kStopped = 2,
  };

  // Exposures longer than this are cut when the threads stop.
  static constexpr unsigned kLongExposureMs = 3000;
  // After the cut, the stop waits this long for each thread on the clock (the
  // drivers' read time-out) before it says so and waits on.
  static constexpr std::uint64_t kStopWaitMs = 5000;
  static constexpr std::uint64_t kIdlePollMs = 10;
  // A failed grab waits this long before the next, so a camera that refuses
  // at once does not spin the thread.
  static constexpr std::uint64_t kGrabRetryMs = 5;

  // The calls and the sink outlive the pipeline.
  PreviewPipeline(CameraCalls& calls, DisplaySink& sink);
  ~PreviewPipeline() override;
  PreviewPipeline(const PreviewPipeline&) = delete;
  PreviewPipeline& operator=(const PreviewPipeline&) = delete;

  // Where the threads post: the camera frame's handle.
  void SetNotifyWindow(HWND frame);
  // The text before the frame count in the recording's status text.
  void SetFrameCountLabel(std::string label);

  // Only when stopped: reads the image size, allocates and clears the
  // buffers, shows the whole image and starts the threads. False (and still
  // stopped) when the buffers cannot be had.
  bool StartPreview(const CameraParam& param);
  // Only when running: stops the threads and frees the buffers.
  void StopPreview();
  // Restarts the threads over the same buffers (around captures that need the
  // camera alone).
  void StartThreads();
  // Stops both threads. An exposure above kLongExposureMs, or one no frame has
  // arrived with since it was set, is cut to 1 ms and the long exposure
  // restarted so a waiting grab returns; it is set back afterwards.
  void StopThreads();

  RunState GetRunState() const { return static_cast<RunState>(run_state_.load()); }
  // Pauses running threads (kPaused) or lets paused ones run again.
  void SetPaused(bool paused);
  bool HasBuffers() const { return !buffers_[0].empty(); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  std::size_t BufferBytes() const { return buffers_[0].size(); }

  // --- what an exposure change needs of the grab thread
  // After an exposure change: the next frame (or the one being read now,
  // exposed at least partly with the old setting) is dropped, and so is a
  // frame of the old setting that waits in the hand-over or is being
  // decoded: once this returns, no frame taken before it is published.
  void SetSkipNext();
  bool SkipNextPending() const { return (skip_state_.load() & kSkipPending) != 0; }
  bool FrameArrived() const { return frame_arrived_.load(); }
  // Whether a grabbed frame waits for the display thread.
  bool FramePending() const { return hand_over_.Pending(); }
  void ClearFrameArrived() { frame_arrived_ = false; }
  unsigned LastExposure() const { return last_exposure_.load(); }
  // Frames per second between the last two frames (0 before the second),
  // and over about the last second (what a recording starts with).
  float FrameRate() const { return rate_.Latest(); }
  float AverageFrameRate() const override { return rate_.Average(); }

  // --- PreviewSource: running (not paused), the image size and the crop
  bool IsRunning() const override { return GetRunState() == kRunning; }
  int ImageWidth() const override { return width_; }
  int ImageHeight() const override { return height_; }
  CropRect Crop() const override;
  bool CropActive() const override;
  // Shows and records only this part of the image.
  void SetCrop(const CropRect& crop) override;
  // The whole image again.
  void RestoreCrop() override;

  // --- for snapshots: the last decoded frame before correction (bottom-up
  // RGB24 of the image size); empty while there is none.
  std::vector<std::uint8_t> CopySnapshot() const;

  // --- background correction: the records, and whether they are applied.
  void SetBackCorrection(BackCorrList records, bool on);

  // --- a recording, and another sink while a dialog shows the live image
  // (null: none / the window's own). Neither is used after the call returns.
  void SetRecorder(FrameRecorder* recorder) override;
  void RedirectDisplay(DisplaySink* sink);

  // The raw frame the display thread took last; read it only while the
  // threads are stopped.
  std::span<const std::uint8_t> LastDisplayedRaw() const;
  // Runs the display thread's work (decode, snapshot copy, correction,
  // publishing, recording) once more on that raw frame, on the caller's
  // thread; only while the threads are stopped (benchmarks measure it so).
  std::span<std::uint8_t> DisplayRawBuffer();
  void RedisplayLastRaw() { DisplayOne(); }

  // Counts for tests and benchmarks: frames handed over by the grab thread,
  // dropped by skip-next, and shown by the display thread (counted once
  // published, and recorded while a recording runs); how often the threads
  // were started.
  struct Counts {
    std::uint64_t grabbed = 0;
    std::uint64_t skipped = 0;
    std::uint64_t displayed = 0;
    std::uint64_t thread_starts = 0;
  };
  Counts GetCounts() const;

 private:
  void GrabThreadProc();
  void DisplayThreadProc();
  void GrabOne();
  // Whether the frame read since `epoch` is to be dropped; takes a pending
  // skip.
  bool TakeSkip(std::uint64_t epoch);
  void DisplayOne();
  bool TakenBeforeExposureChange(const RawBuffer& frame);
  void CorrectDecodedFrame();
  void RecordFrame(std::span<const std::uint8_t> shown, const CropRect& crop, bool crop_active);
  bool WaitForThread(platform::Event& ended, const char* name);
  bool Allocate(std::size_t bytes);
  void FreeBuffers();

  CameraCalls& calls_;
  DisplaySink& sink_;
  std::atomic<HWND> notify_{nullptr};
  std::string frame_count_label_ = "Frame Count: ";

  // Set at start, read by both threads while they run.
  int type_ = -1;
  int preview_resolution_ = 0;
  int width_ = 0;
  int height_ = 0;

  std::atomic<std::uint8_t> run_state_{kStopped};
  // The exposure epoch (counted up by SetSkipNext) above a pending-skip bit,
  // in one word, so the grab thread takes both in one step.
  static constexpr std::uint64_t kSkipPending = 1;
  std::atomic<std::uint64_t> skip_state_{0};
  std::atomic<bool> frame_arrived_{false};
  std::atomic<unsigned> last_exposure_{0};
  FrameRateMeter rate_;            // ticked by the grab thread
  std::uint64_t next_number_ = 0;  // grab thread

  // Five frame buffers of one size: three raw (rotating), the RGB24 frame and
  // the snapshot copy (exchanged under snapshot_mutex_). The background
  // correction works in place on the decoded frame and keeps the bytes it
  // changed; the snapshot copy puts them back when it is read, so the shown
  // frame needs no copy of its own.
  std::vector<std::uint8_t> buffers_[5];
  RawBuffer grab_;         // grab thread
  RawBuffer display_raw_;  // display thread
  FrameHandOver hand_over_;
  std::uint8_t* rgb_ = nullptr;  // display thread
  mutable std::mutex snapshot_mutex_;
  std::uint8_t* snapshot_ = nullptr;
  bool has_snapshot_ = false;
  std::vector<CorrectedPixel> rgb_originals_;       // display thread
  std::vector<CorrectedPixel> snapshot_originals_;  // guarded by snapshot_mutex_
  std::vector<std::uint8_t> crop_buffer_;           // display thread

  mutable std::mutex crop_mutex_;
  CropRect crop_;
  bool crop_active_ = false;

  mutable std::mutex correction_mutex_;
  BackCorrList correction_;
  bool correction_on_ = false;

  std::mutex sink_mutex_;
  std::uint64_t first_published_epoch_ = 0;  // under sink_mutex_
  DisplaySink* redirect_ = nullptr;
  FrameRecorder* recorder_ = nullptr;

  std::atomic<std::uint64_t> grabbed_{0};
  std::atomic<std::uint64_t> skipped_{0};
  std::atomic<std::uint64_t> displayed_{0};
  std::uint64_t thread_starts_ = 0;  // window's thread

  bool threads_running_ = false;  // window's thread
  std::unique_ptr<platform::Event> grab_ended_;
  std::unique_ptr<platform::Event> display_ended_;
  std::thread grab_thread_;
  std::thread display_thread_;
};

}  // namespace camera_ui
