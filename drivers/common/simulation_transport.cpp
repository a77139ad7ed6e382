// Kept apart from CurrentTransport so that the camera library can ask for the
// simulation without linking the libusb transport.
#include "drivers/common/usb_transport.h"
#include "platform/simulator_library.h"

namespace drivers {
namespace {

// A bus with nothing attached.
class EmptyTransport final : public UsbTransport {
 public:
  std::vector<UsbDeviceInfo> ListDevices() override { return {}; }

 protected:
  std::unique_ptr<UsbConnection> OpenDevice(const UsbDeviceInfo&, OpenError&) override {
    return nullptr;
  }
};

}  // namespace

UsbTransport* SimulationTransport() {
  static const auto entry = reinterpret_cast<SimulatedUsbTransportEntry>(
      platform::SimulatorEntry(kSimulatedUsbTransportEntry));
  if (entry != nullptr) {
    if (UsbTransport* transport = entry())
      return transport;
  }
  if (platform::SimulatorMissing()) {
    static EmptyTransport empty;
    return &empty;
  }
  return nullptr;
}

}  // namespace drivers
