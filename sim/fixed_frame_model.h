// A camera that streams one fixed frame over and over: a 512-byte header of
// marker bytes, then samples in a known pattern. It follows the vendor requests
// only as far as the spine of the drivers needs: start read-out (180) starts the
// stream, stop (187) ends it, the chip-version request (182) answers "2403".
// Enough to test the pipe, the bus and the controller's threads; the sensor
// models of the two cameras stand in for it where the sensors matter.
#pragma once

#include <cstdint>

#include "sim/device_model.h"

namespace sim {

class FixedFrameModel final : public DeviceModel {
 public:
  static constexpr std::uint8_t kRequestStart = 180;
  static constexpr std::uint8_t kRequestStop = 187;
  static constexpr std::uint8_t kRequestChipVersion = 182;

  // frame_bytes counts the header; frames follow each other frame_period_ms apart.
  FixedFrameModel(std::uint16_t vendor_id, std::uint16_t product_id, std::size_t frame_bytes,
                  std::uint64_t frame_period_ms);

  std::uint16_t VendorId() const override { return vendor_id_; }
  std::uint16_t ProductId() const override { return product_id_; }
  ControlReply HandleControl(const drivers::ControlSetup& setup,
                             std::span<std::uint8_t> data) override;
  std::optional<SimulatedFrame> NextFrame(std::uint64_t now_ms) override;

  void SetFramePeriodMs(std::uint64_t ms) { frame_period_ms_ = ms; }
  void SetFrameBytes(std::size_t bytes) { frame_bytes_ = bytes; }
  bool Streaming() const { return streaming_; }
  // The sample at position i (from the first byte after the header) of a frame.
  static std::uint8_t SampleAt(std::size_t i) {
    return static_cast<std::uint8_t>((i * 7 + 3) & 0xFF);
  }

 private:
  std::uint16_t vendor_id_;
  std::uint16_t product_id_;
  std::size_t frame_bytes_;
  std::uint64_t frame_period_ms_;
  bool streaming_ = false;
  std::uint64_t last_ready_ms_ = 0;
};

}  // namespace sim
