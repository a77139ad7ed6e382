#include "drivers/common/usb_transport.h"

#include <atomic>

#include "drivers/common/libusb_transport.h"

namespace drivers {
namespace {

std::atomic<UsbTransport*> installed{nullptr};

}  // namespace

UsbTransport& CurrentTransport() {
  if (UsbTransport* transport = installed.load())
    return *transport;
  if (UsbTransport* transport = SimulationTransport())
    return *transport;
  return LibusbTransport::Instance();
}

ScopedTransport::ScopedTransport(UsbTransport& transport)
    : previous_(installed.exchange(&transport)) {}

ScopedTransport::~ScopedTransport() {
  installed.store(previous_);
}

}  // namespace drivers
