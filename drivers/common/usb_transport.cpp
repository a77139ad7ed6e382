/*
 * Opens devices and settles which transport the process uses. CurrentTransport decides afresh on
 * each call: an installed transport wins, then the simulation's, then libusb.
 */
#include "drivers/common/usb_transport.h"

#include <atomic>

#include "drivers/common/libusb_transport.h"

namespace drivers {
namespace {

std::atomic<UsbTransport*> installed{nullptr};

}  // namespace

std::unique_ptr<UsbConnection> UsbTransport::Open(const UsbDeviceInfo& device, OpenError* error) {
  OpenError why = OpenError::kNone;
  std::unique_ptr<UsbConnection> connection = OpenDevice(device, why);
  // A null connection without a stated reason becomes kFailed, so no caller gets null together
  // with kNone.
  if (!connection && why == OpenError::kNone)
    why = OpenError::kFailed;
  if (error != nullptr)
    *error = connection ? OpenError::kNone : why;
  return connection;
}

UsbTransport& CurrentTransport() {
  if (UsbTransport* transport = installed.load())
    return *transport;
  if (UsbTransport* transport = SimulationTransport())
    return *transport;
  return LibusbTransport::Instance();
}

ScopedTransport::ScopedTransport(UsbTransport& transport)
    : previous_(installed.exchange(&transport)) {}

// Scopes must end in reverse order of creation, since each puts back the pointer it found.
ScopedTransport::~ScopedTransport() {
  installed.store(previous_);
}

}  // namespace drivers
