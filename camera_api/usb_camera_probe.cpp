#include "camera_api/usb_camera_probe.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "camera_api/camera_type_table.h"

namespace camera_api {
namespace {

// Bus by bus, then by port path: a hub's own entry sorts before everything
// behind it, and ports by number, which is the depth-first order of the walk.
bool WalkOrder(const UsbDeviceEntry& a, const UsbDeviceEntry& b) {
  if (a.bus != b.bus)
    return a.bus < b.bus;
  return std::ranges::lexicographical_compare(a.port_path, b.port_path);
}

bool IsBehind(const UsbDeviceEntry& device, const UsbDeviceEntry& hub) {
  return device.bus == hub.bus && device.port_path.size() > hub.port_path.size() &&
         std::ranges::equal(hub.port_path, std::span(device.port_path).first(hub.port_path.size()));
}

}  // namespace

CUsbCameraProbe::CUsbCameraProbe(UsbDeviceSource& source) : source_(source) {}

int CUsbCameraProbe::Detect() {
  ScanHostControllers();
  if (found_ == 0)
    camera_id_ = driverless_id_;
  return camera_id_;
}

int CUsbCameraProbe::ScanHostControllers() {
  std::vector<UsbDeviceEntry> devices = source_.ListDevices();
  std::ranges::stable_sort(devices, WalkOrder);
  // Every bus is walked, however many the machine has.
  auto bus_begin = devices.begin();
  while (bus_begin != devices.end() && found_ == 0) {
    const auto bus_end = std::find_if(
        bus_begin, devices.end(), [&](const UsbDeviceEntry& d) { return d.bus != bus_begin->bus; });
    ScanBus(std::span(bus_begin, bus_end));
    bus_begin = bus_end;
  }
  return found_;
}

void CUsbCameraProbe::ScanBus(std::span<const UsbDeviceEntry> devices) {
  // The last hub met that can't be entered; in walk order everything behind it
  // follows it directly.
  std::optional<UsbDeviceEntry> closed_hub;
  for (const UsbDeviceEntry& device : devices) {
    if (found_ != 0)
      return;
    if (closed_hub && IsBehind(device, *closed_hub))
      continue;
    closed_hub.reset();
    // The root hub (no port path) is where the walk starts, not a device on a port.
    if (!device.port_path.empty())
      found_ = MatchVidPid(device.vendor_id, device.product_id);
    if (device.is_hub && !device.enterable)
      closed_hub = device;
  }
}

int CUsbCameraProbe::MatchVidPid(std::uint16_t vendor_id, std::uint16_t product_id) {
  const int id = CameraIdForUsbDevice(vendor_id, product_id);
  if (id == kNoCamera)
    return 0;
  if (!FindCameraType(id)->HasModel()) {
    // A device without a driver must not hide a supported camera further on.
    if (driverless_id_ == kNoCamera)
      driverless_id_ = id;
    return 0;
  }
  camera_id_ = id;
  return 1;
}

}  // namespace camera_api
