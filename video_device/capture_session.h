// One video device streaming into a FrameSink: open the node, negotiate a
// format, map its buffers, and run the capture thread that waits for filled
// buffers (a bounded poll), converts each into the sink's buffer as bottom-up
// blue-green-red and gives it back to the device. Both camera libraries build
// on it; each names the failures in its own words through SessionFailure.
//
// Control calls (everything but the sink's) come from one thread at a time;
// the session serialises nothing itself.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "video_device/frame_converter.h"
#include "video_device/frame_sink.h"
#include "video_device/mapped_buffers.h"
#include "video_device/session_failure.h"
#include "video_device/v4l2_device.h"

namespace video_device {

struct FrameSize {
  int width = 0;
  int height = 0;
  bool operator==(const FrameSize&) const = default;
};

// Buffers a session asks the device for.
inline constexpr std::uint32_t kStreamingBuffers = 4;

class CaptureSession {
 public:
  // Converted rows are padded to `row_alignment` bytes (1: tight).
  CaptureSession(V4l2Io& io, std::size_t row_alignment);
  ~CaptureSession();
  CaptureSession(const CaptureSession&) = delete;
  CaptureSession& operator=(const CaptureSession&) = delete;

  // Opens the node (kDevice when it cannot be opened or is no streaming
  // capture device).
  SessionFailure Open(const std::string& path);

  // Pixel formats the device offers that a converter exists for, in the
  // order of preference.
  std::vector<std::uint32_t> UsableFormats();
  // The frame sizes the device lists for a pixel format (discrete sizes; the
  // smallest and largest of a range).
  std::vector<FrameSize> FrameSizes(std::uint32_t pixel_format);

  // Sets the format: the size the device has (or `size`), and the first
  // usable format in order of preference (among those that list `size`, when
  // one does), or `pixel_format`. Then the converter and the buffers. Frees
  // what an earlier Configure set up first; streaming must be stopped.
  SessionFailure Configure(std::optional<FrameSize> size = std::nullopt,
                           std::optional<std::uint32_t> pixel_format = std::nullopt);

  // Starts streaming into `sink` (kStreamOn when the device refuses).
  SessionFailure Start(FrameSink& sink);
  // Ends streaming and the capture thread; the buffers stay for a new Start.
  void Stop();
  // Stop, then frees the buffers and the converter; the device stays open.
  void Release();
  // Release, then closes the device.
  void Close();

  bool IsOpen() const { return device_ != nullptr; }
  bool IsConfigured() const { return buffers_ != nullptr; }
  bool IsStreaming() const { return thread_.joinable() && !finished_.load(); }
  // The device went away (or its stream broke): nothing more reaches it.
  bool IsLost() const { return device_ != nullptr && device_->Lost(); }

  const CaptureFormat& Format() const { return format_; }
  const OutputLayout& Layout() const { return layout_; }
  V4l2Device* Device() { return device_.get(); }

 private:
  SessionFailure ChooseFormat(std::optional<FrameSize> size,
                              std::optional<std::uint32_t> pixel_format, v4l2_format& current,
                              std::uint32_t& chosen);
  SessionFailure SetFormat(const v4l2_format& current, std::uint32_t pixel_format,
                           std::optional<FrameSize> size);
  void Run(FrameSink& sink);
  void HandOver(const v4l2_buffer& buffer, FrameSink& sink);

  V4l2Io& io_;
  const std::size_t row_alignment_;
  std::unique_ptr<V4l2Device> device_;
  CaptureFormat format_;
  OutputLayout layout_;
  std::unique_ptr<FrameConverter> converter_;
  std::unique_ptr<MappedBuffers> buffers_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> finished_{false};
  std::uint64_t sequence_ = 0;
};

}  // namespace video_device
