// The USB devices of the machine as the camera probe sees them: one entry per
// device, placed in the tree by its bus and the ports that lead to it. Sources:
// libusb (real buses) and the simulated bus.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace camera_api {

struct UsbDeviceEntry {
  int bus = 0;
  // The port numbers from the root hub down to the device; empty for the root
  // hub itself.
  std::vector<std::uint8_t> port_path;
  std::uint16_t vendor_id = 0;
  std::uint16_t product_id = 0;
  bool is_hub = false;
  // False for a hub whose ports can't be reached; the devices behind it are
  // not looked at.
  bool enterable = true;

  bool operator==(const UsbDeviceEntry&) const = default;
};

class UsbDeviceSource {
 public:
  virtual ~UsbDeviceSource() = default;
  // Every device the source knows of, in any order. An empty list when the bus
  // can't be read.
  virtual std::vector<UsbDeviceEntry> ListDevices() = 0;
};

// Real buses through libusb.
std::unique_ptr<UsbDeviceSource> MakeLibusbDeviceSource();

// The simulation's bus when a simulated camera is selected (or an empty one
// when the simulator was asked for but is missing), else libusb.
std::unique_ptr<UsbDeviceSource> MakeSystemUsbDeviceSource();

}  // namespace camera_api
