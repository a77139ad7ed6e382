// The USB side of the simulated lab webcam: it only needs to be seen on the
// bus (the camera library's probe reports it as a video-device camera); its
// pictures travel through the simulated V4L2 nodes, not a bulk pipe.
#pragma once

#include "sim/device_model.h"
#include "sim/v4l2_camera.h"

namespace sim {

class VideoClassUsbModel final : public DeviceModel {
 public:
  std::uint16_t VendorId() const override { return kVideoClassVendorId; }
  std::uint16_t ProductId() const override { return kVideoClassProductId; }
  // A video-class camera knows none of the model drivers' vendor requests.
  ControlReply HandleControl(const drivers::ControlSetup&, std::span<std::uint8_t>) override {
    return {0, true, false};
  }
  std::optional<SimulatedFrame> NextFrame(std::uint64_t) override { return std::nullopt; }
};

}  // namespace sim
