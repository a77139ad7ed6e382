// The device side of a simulated camera: what the camera does with a vendor
// request and which bytes it streams on its bulk-in pipe. The simulated bus
// (simulated_bus.h) drives one model and adds the fault knobs on top.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "drivers/common/usb_transport.h"

namespace sim {

struct ControlReply {
  // Bytes of the data stage the device filled (device-to-host requests).
  int length = 0;
  // The device refuses the request (a stall on the control pipe).
  bool stall = false;
  // The request ends a bulk read that is waiting for a frame (the camera
  // stopped its exposure or restarted its read-out).
  bool ends_pending_read = false;
};

struct SimulatedFrame {
  // The bytes the camera sends for one frame: the 512-byte header, then samples.
  std::vector<std::uint8_t> bytes;
  // Clock time (platform::CurrentClock()) at which the last byte has left the
  // camera: exposure and read-out are over.
  std::uint64_t ready_ms = 0;
};

class DeviceModel {
 public:
  virtual ~DeviceModel() = default;

  virtual std::uint16_t VendorId() const = 0;
  virtual std::uint16_t ProductId() const = 0;

  // A vendor request. For host-to-device requests data holds the data stage;
  // for device-to-host requests the model fills data.
  virtual ControlReply HandleControl(const drivers::ControlSetup& setup,
                                     std::span<std::uint8_t> data) = 0;

  // The frame a bulk read that starts at now_ms receives; none while the camera
  // is not streaming (the read then waits until its time-out).
  virtual std::optional<SimulatedFrame> NextFrame(std::uint64_t now_ms) = 0;
};

}  // namespace sim
