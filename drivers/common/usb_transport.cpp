#include "drivers/common/usb_transport.h"

#include <atomic>

#include "drivers/common/libusb_transport.h"
#include "sim/simulated_bus.h"

namespace drivers {
namespace {

std::atomic<UsbTransport*> installed{nullptr};

}  // namespace

UsbTransport& CurrentTransport() {
  if (UsbTransport* transport = installed.load())
    return *transport;
  sim::SimulatedBus& bus = sim::SimulatedBus::Instance();
  if (bus.Enabled())
    return bus;
  return LibusbTransport::Instance();
}

ScopedTransport::ScopedTransport(UsbTransport& transport)
    : previous_(installed.exchange(&transport)) {}

ScopedTransport::~ScopedTransport() {
  installed.store(previous_);
}

}  // namespace drivers
