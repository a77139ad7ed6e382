// The live video path of a video-device camera window, without widgets: one
// grab thread that fetches each new frame from the video-device library
// (ready RGB24), measures the frame rate and the brightness for the frame's
// meter, hands the frame to the window's sink and to a running recording,
// and keeps it for snapshots. The crop of "Video Cut" lives here too.
//
// Threads: the window's thread calls everything here; the grab thread reaches
// the frame only by posting (WM_FRAME_BRIGHTNESS, WM_STATUS_TEXT) and the
// window only through its DisplaySink. Only frames the library has filled are
// shown, recorded or kept: a buffer not yet written is never seen.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "camera_ui/core/crop_region.h"
#include "camera_ui/core/display_sink.h"
#include "camera_ui/core/frame_rate_meter.h"
#include "camera_ui/core/preview_source.h"
#include "platform/messages.h"

namespace camera_ui {

class DSCameraCalls;

class DSPreviewGrabber final : public PreviewSource {
 public:
  enum RunState : std::uint8_t {
    kRunning = 0,
    kStopped = 2,
  };

  // A failed grab (the camera has gone, or no frame came within the
  // library's time-out) waits this long on the clock before the next.
  static constexpr std::uint64_t kGrabRetryMs = 100;
  // The pause after each frame.
  static constexpr std::uint64_t kFramePauseMs = 1;
  // What the buffers get beyond the frame when the capture size changes.
  static constexpr std::size_t kResizeSlack = 512;

  // The calls and the sink outlive the grabber.
  DSPreviewGrabber(DSCameraCalls& calls, DisplaySink& sink);
  ~DSPreviewGrabber() override;
  DSPreviewGrabber(const DSPreviewGrabber&) = delete;
  DSPreviewGrabber& operator=(const DSPreviewGrabber&) = delete;

  // Where the thread posts: the camera frame's handle.
  void SetNotifyWindow(HWND frame);
  // The text before the frame count in the recording's status text.
  void SetFrameCountLabel(std::string label);
  // The recording the frames go to (null: none); not used after the call.
  void SetRecorder(FrameRecorder* recorder) override;

  // Only when stopped: reads the frame size, allocates the buffers, shows the
  // whole image and starts the thread. False (and still stopped) when the
  // size cannot be read or the buffers cannot be had.
  bool StartPreview();
  // Only when running: stops the thread and frees the buffers.
  void StopPreview();
  // Buffers for the camera's current size (with `slack` bytes more), the
  // whole image shown; only while the thread is stopped. False when the size
  // cannot be read or the memory cannot be had (the buffers are then gone).
  bool AllocateForCurrentSize(std::size_t slack);
  void FreeBuffers();
  // Starts and stops the thread over the same buffers. The stop waits for a
  // grab in progress, which the library ends within its time-out.
  void StartThread();
  void StopThread();

  RunState GetRunState() const { return static_cast<RunState>(run_state_.load()); }
  bool HasBuffers() const { return buffer_bytes_ > 0; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  std::size_t BufferBytes() const { return buffer_bytes_; }
  // Frames per second between the last two frames (0 before the second),
  // and over about the last second (what a recording starts with).
  float FrameRate() const { return rate_.Latest(); }
  float AverageFrameRate() const override { return rate_.Average(); }
  // Frames fetched (and shown, recorded and kept for snapshots) since the
  // buffers were made.
  std::uint64_t FramesGrabbed() const { return grabbed_.load(); }

  // --- PreviewSource
  bool IsRunning() const override { return GetRunState() == kRunning; }
  int ImageWidth() const override { return width_; }
  int ImageHeight() const override { return height_; }
  CropRect Crop() const override;
  bool CropActive() const override;
  void SetCrop(const CropRect& crop) override;
  void RestoreCrop() override;

  // --- snapshots: the newest frame, cut to the crop when one is active
  // (bottom-up RGB24); nothing before the first frame has come.
  struct Shot {
    std::vector<std::uint8_t> pixels;
    int width = 0;
    int height = 0;
  };
  std::optional<Shot> CopyShot() const;

  // The brightness of a bottom-up blue-green-red frame: the sum over its
  // pixels of R + 6 G + 3 B, divided by one more than the pixels, then by 10.
  static int Brightness(std::span<const std::uint8_t> bgr24, std::size_t pixels);

 private:
  void GrabThreadProc();
  // One fetch; false when the library gave no frame.
  bool GrabOne();
  std::pair<CropRect, bool> CropState() const;
  void Record(std::span<const std::uint8_t> frame, std::uint64_t number);

  DSCameraCalls& calls_;
  DisplaySink& sink_;
  std::atomic<HWND> notify_{nullptr};
  std::string frame_count_label_ = "Frame Count: ";

  std::atomic<std::uint8_t> run_state_{kStopped};
  bool thread_running_ = false;  // window's thread
  std::thread thread_;
  int width_ = 0;  // set while the thread is stopped
  int height_ = 0;
  std::size_t buffer_bytes_ = 0;  // window's thread (the grab thread swaps the buffers)

  // The grab thread fills frame_, then exchanges it with latest_ under
  // latest_mutex_, where snapshots copy from.
  std::vector<std::uint8_t> frame_;
  mutable std::mutex latest_mutex_;
  std::vector<std::uint8_t> latest_;
  bool has_latest_ = false;
  std::vector<std::uint8_t> crop_buffer_;  // grab thread

  mutable std::mutex crop_mutex_;
  CropRect crop_;
  bool crop_active_ = false;

  std::mutex recorder_mutex_;
  FrameRecorder* recorder_ = nullptr;

  FrameRateMeter rate_;  // ticked by the grab thread
  std::atomic<std::uint64_t> grabbed_{0};
};

}  // namespace camera_ui
