#include <memory>

#include "camera_api/usb_device_list.h"
#include "sim/simulated_bus.h"

namespace camera_api {
namespace {

// The simulated bus lists its camera where a walk of a real bus would meet it.
class SimulatedDeviceSource : public UsbDeviceSource {
 public:
  explicit SimulatedDeviceSource(sim::SimulatedBus& bus) : bus_(bus) {}

  std::vector<UsbDeviceEntry> ListDevices() override {
    std::vector<UsbDeviceEntry> entries;
    for (const drivers::UsbDeviceInfo& device : bus_.ListDevices()) {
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
  sim::SimulatedBus& bus_;
};

}  // namespace

std::unique_ptr<UsbDeviceSource> MakeSystemUsbDeviceSource() {
  // With a simulated camera selected, the simulated bus stands in for the
  // machine's buses: real devices are not seen.
  sim::SimulatedBus& bus = sim::SimulatedBus::Instance();
  if (bus.Enabled())
    return std::make_unique<SimulatedDeviceSource>(bus);
  return MakeLibusbDeviceSource();
}

}  // namespace camera_api
