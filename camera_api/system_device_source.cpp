#include <memory>

#include "camera_api/usb_device_list.h"
#include "drivers/common/usb_transport.h"

namespace camera_api {
namespace {

// A transport's devices, placed where a walk of a real bus would meet them.
class TransportDeviceSource : public UsbDeviceSource {
 public:
  explicit TransportDeviceSource(drivers::UsbTransport& transport) : transport_(transport) {}

  std::vector<UsbDeviceEntry> ListDevices() override {
    std::vector<UsbDeviceEntry> entries;
    for (const drivers::UsbDeviceInfo& device : transport_.ListDevices()) {
      UsbDeviceEntry entry;
      entry.bus = device.bus;
      entry.port_path = device.port_path;
      entry.vendor_id = device.vendor_id;
      entry.product_id = device.product_id;
      entries.push_back(std::move(entry));
    }
    return entries;
  }

 private:
  drivers::UsbTransport& transport_;
};

}  // namespace

std::unique_ptr<UsbDeviceSource> MakeSystemUsbDeviceSource() {
  // Under simulation the simulated bus stands in for the machine's buses: real
  // devices are not seen.
  if (drivers::UsbTransport* simulation = drivers::SimulationTransport())
    return std::make_unique<TransportDeviceSource>(*simulation);
  return MakeLibusbDeviceSource();
}

}  // namespace camera_api
