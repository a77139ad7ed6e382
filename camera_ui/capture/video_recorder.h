// The recording of a camera window, without widgets: it opens the AVI file
// with the measured frame rate and the chosen compressor, takes every frame
// the display thread shows (the crop when one is active) while it records,
// stops by handing the close to the AVI close thread, and reports the video
// to the main window once the file is finished. A file that cannot be
// finished (the disk fills while the index is written) is not reported as a
// video: the user is told why, through the program's message hook.
//
// Threads: the window's thread starts, stops and closes; the display thread
// writes through FrameRecorder. A write that fails (the disk is full) ends
// the recording: the display thread posts WM_RECORD_WRITE_FAILED to the
// frame once, whose handler stops the recording and says why; the frames
// stored before play.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "camera_ui/core/camera_param.h"
#include "camera_ui/core/display_sink.h"
#include "media/avi_file.h"
#include "platform/messages.h"

namespace camera_ui {

// The display thread's word to the frame that a frame could not be stored;
// lParam the reason's text.
constexpr UINT WM_RECORD_WRITE_FAILED = 0x528;

class VideoRecorder final : public FrameRecorder {
 public:
  // Where the recorder reports: the frame (write failures) and the main
  // window (the finished video).
  VideoRecorder(HWND frame, HWND main_window) : frame_(frame), main_window_(main_window) {}
  ~VideoRecorder() override;

  struct Started {
    bool ok = false;
    std::string error;  // why the file could not be made
    std::string note;   // what the recording does differently from what was asked
  };
  // Starts recording into `path`: frames of width x height (the crop's size
  // when a crop is shown), at the preview's measured rate, with the
  // compressor of the video settings (uncompressed when that one cannot be
  // written here). Nothing is recorded when the file cannot be made.
  Started StartRecord(const std::string& path, const VideoSettings& video, float frames_per_second,
                      int width, int height);

  // Stops writing; the close thread waits for a write in progress and posts
  // WM_AVI_CLOSED to `window`, whose handler calls OnAviClosed. False when
  // nothing was recording.
  bool StopRecord(HWND window);
  // Finishes the file and reports it (when it holds frames) to the main
  // window with WM_FILE_SAVED (1, the path); a file that could not be
  // finished is said instead, with the path and the reason.
  void OnAviClosed();
  // Stops and finishes at once, waiting for a write in progress: the window
  // is closing. Also finishes a stopped recording whose close message has
  // not come yet. False when nothing was recording.
  bool StopNow();

  // The timer that ends a time-limited recording: (limit + 0.6) s.
  static std::optional<int> TimeLimitMs(const VideoSettings& video);
  // The rate CAviFile takes: frames per 1000000 s, at least 1.
  static int GuardedRate(float frames_per_second);

  bool IsRecording() const { return recording_.load(); }
  const std::string& Path() const { return path_; }
  media::CAviFile& File() { return avi_; }

  // FrameRecorder (display thread). A frame of another size than the
  // recording's is left out.
  bool Recording() const override { return recording_.load(); }
  int WriteFrame(std::span<const std::uint8_t> rgb24, int width, int height) override;

 private:
  void Report(int frames);
  void ReportUnfinished();

  HWND frame_;
  HWND main_window_;
  media::CAviFile avi_;
  std::string path_;
  int width_ = 0;  // of the frames taken
  int height_ = 0;
  std::atomic<bool> recording_{false};
  std::atomic<bool> failure_posted_{false};
  // Frames stored in this recording; unlike the file's count it stays after
  // the close, for a write that lost the race with the stop.
  std::atomic<int> written_{0};
  bool closing_ = false;  // stopped, the file not yet finished (window's thread)
};

}  // namespace camera_ui
