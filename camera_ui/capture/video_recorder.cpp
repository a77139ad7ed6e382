#include "camera_ui/capture/video_recorder.h"

#include <climits>
#include <cmath>

#include "camera_ui/core/camera_messages.h"
#include "platform/report.h"

namespace camera_ui {
namespace {

constexpr double kMicrosPerSecond = 1000000.0;
// A time-limited recording runs this much longer than its limit.
constexpr double kTimeLimitGraceSeconds = 0.6;

std::string SizeText(int width, int height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

}  // namespace

VideoRecorder::~VideoRecorder() {
  StopNow();
}

int VideoRecorder::GuardedRate(float frames_per_second) {
  const double rate = static_cast<double>(frames_per_second) * kMicrosPerSecond;
  if (!(rate >= 1.0))  // also a rate not measured yet, or not a number
    return 1;
  if (rate >= static_cast<double>(INT_MAX))
    return INT_MAX;
  return static_cast<int>(rate);
}

std::optional<int> VideoRecorder::TimeLimitMs(const VideoSettings& video) {
  if (!video.bTimeLimit)
    return std::nullopt;
  return static_cast<int>((static_cast<double>(video.TimeLimit) + kTimeLimitGraceSeconds) * 1000.0);
}

VideoRecorder::Started VideoRecorder::StartRecord(const std::string& path,
                                                  const VideoSettings& video,
                                                  float frames_per_second, int width, int height) {
  Started started;
  if (recording_)
    return started;
  // A stop whose close message is still on its way is finished first.
  OnAviClosed();
  avi_.SetRate(GuardedRate(frames_per_second));
  const media::CompressorChoice choice =
      media::ChooseCompressor(static_cast<media::FourCC>(video.Compress));
  avi_.SetCompressor(choice.code);
  if (avi_.Open(path, width, height) != 1) {
    started.error = avi_.LastError();
    return started;
  }
  if (choice.replaced) {
    started.note = "No encoder for \"" +
                   media::FourCCText(static_cast<media::FourCC>(video.Compress)) +
                   "\": recording uncompressed";
  } else if (avi_.Width() != width || avi_.Height() != height) {
    started.note = "\"" + media::FourCCText(choice.code) + "\" takes even sizes: recording " +
                   SizeText(avi_.Width(), avi_.Height());
  }
  path_ = path;
  width_ = width;
  height_ = height;
  written_ = 0;
  failure_posted_ = false;
  recording_ = true;
  started.ok = true;
  return started;
}

int VideoRecorder::WriteFrame(std::span<const std::uint8_t> rgb24, int width, int height) {
  if (width != width_ || height != height_)
    return written_;
  if (avi_.WriteFrame(rgb24) == 1) {
    ++written_;
  } else if (recording_ && !avi_.IsOpen() && !failure_posted_.exchange(true)) {
    // Not a stop (that clears the recording flag first): the file failed.
    platform::PostMessageText(frame_, WM_RECORD_WRITE_FAILED, 0, avi_.LastError());
  }
  return written_;
}

bool VideoRecorder::StopRecord(HWND window) {
  if (!recording_.exchange(false))
    return false;
  closing_ = true;
  avi_.CloseAsync(window);
  return true;
}

void VideoRecorder::OnAviClosed() {
  if (!closing_)
    return;
  closing_ = false;
  const int frames = avi_.GetFrameCount();
  if (avi_.Close() != 1) {
    ReportUnfinished();
    return;
  }
  Report(frames);
}

bool VideoRecorder::StopNow() {
  const bool was_recording = recording_.exchange(false);
  if (was_recording)
    closing_ = true;
  OnAviClosed();
  return was_recording;
}

void VideoRecorder::ReportUnfinished() {
  // Not a new capture: the start page does not list it. The user hears of it
  // even when the window is closing, so it goes to the program's message
  // hook rather than to the window.
  std::string text = "The video \"" + path_ + "\" could not be finished: " + avi_.LastError() + ".";
  if (const int kept = avi_.KeptFrames(); kept > 0)
    text += " The " + std::to_string(kept) + " frames that reached the disk play.";
  platform::Report(text, platform::ReportKind::kMessageBox);
}

void VideoRecorder::Report(int frames) {
  // A video without frames shows nothing; the start page does not list it.
  if (frames > 0 && !path_.empty())
    platform::PostMessageText(main_window_, WM_FILE_SAVED, 1, path_);
}

}  // namespace camera_ui
