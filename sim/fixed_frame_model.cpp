#include "sim/fixed_frame_model.h"

#include <algorithm>

namespace sim {

FixedFrameModel::FixedFrameModel(std::uint16_t vendor_id, std::uint16_t product_id,
                                 std::size_t frame_bytes, std::uint64_t frame_period_ms)
    : vendor_id_(vendor_id),
      product_id_(product_id),
      frame_bytes_(frame_bytes),
      frame_period_ms_(frame_period_ms) {}

ControlReply FixedFrameModel::HandleControl(const drivers::ControlSetup& setup,
                                            std::span<std::uint8_t> data) {
  ControlReply reply;
  switch (setup.request) {
    case kRequestStart:
      // A restart of the read-out drops the frame in progress.
      streaming_ = true;
      reply.ends_pending_read = true;
      break;
    case kRequestStop:
      streaming_ = false;
      reply.ends_pending_read = true;
      break;
    case kRequestChipVersion:
      if (setup.DeviceToHost() && data.size() >= 2) {
        data[0] = 0x24;
        data[1] = 0x03;
        reply.length = 2;
      }
      break;
    default:
      break;
  }
  return reply;
}

std::optional<SimulatedFrame> FixedFrameModel::NextFrame(std::uint64_t now_ms) {
  if (!streaming_)
    return std::nullopt;
  SimulatedFrame frame;
  frame.bytes.resize(frame_bytes_);
  const std::size_t header = std::min<std::size_t>(512, frame_bytes_);
  std::fill_n(frame.bytes.begin(), header, 0x88);
  for (std::size_t i = header; i < frame_bytes_; ++i)
    frame.bytes[i] = SampleAt(i - header);
  // Frames leave the camera one period apart; a read that starts late waits
  // for the next one to complete.
  frame.ready_ms = std::max(now_ms, last_ready_ms_) + frame_period_ms_;
  last_ready_ms_ = frame.ready_ms;
  return frame;
}

}  // namespace sim
