// The newest frame of a streaming camera, for a caller that fetches frames at
// its own pace: the capture thread converts into a back buffer and swaps it
// in; a fetch copies the front one out, but only a frame newer than the last
// it fetched, waiting a bounded time for one.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "video_device/frame_converter.h"
#include "video_device/frame_sink.h"

namespace video_device {

class LatestFrame final : public FrameSink {
 public:
  // While nothing streams into it: frames of `layout` from now on. Earlier
  // frames are forgotten and fetching is open again.
  void Prepare(const OutputLayout& layout);
  // Ends every wait and refuses fetches until the next Prepare.
  void Close();

  // Copies a frame newer than the last one fetched into `out` (the layout's
  // Bytes()), waiting up to timeout_ms of the platform clock for it. False
  // when none came in time, or the frame source closed or was lost.
  bool FetchNewer(std::uint8_t* out, std::uint64_t timeout_ms);

  // --- FrameSink, on the capture thread
  std::span<std::uint8_t> FrameBuffer() override { return back_; }
  void FrameReady(std::uint64_t sequence, double time_s) override;
  void StreamLost() override;

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::uint8_t> front_;
  // Only the capture thread touches it while streaming.
  std::vector<std::uint8_t> back_;
  std::uint64_t frames_ = 0;   // frames swapped in since Prepare
  std::uint64_t fetched_ = 0;  // the count at the last fetch
  bool open_ = false;
  bool lost_ = false;
};

}  // namespace video_device
