// How the transports of the drivers and the camera library find the simulated
// bus without linking this library: they look up these entry points by name
// (platform/simulator_library.h).
#include "drivers/common/usb_transport.h"
#include "platform/export.h"
#include "sim/simulated_bus.h"

ORVEX_EXPORT drivers::UsbTransport* OrvexSimulatedUsbTransport() {
  sim::SimulatedBus& bus = sim::SimulatedBus::Instance();
  return bus.Enabled() ? &bus : nullptr;
}
