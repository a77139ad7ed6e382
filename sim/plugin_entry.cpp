// How the transports of the drivers and the camera library find the simulated
// bus without linking this library: they look up these entry points by name
// (platform/simulator_library.h).
#include "drivers/common/usb_transport.h"
#include "platform/export.h"
#include "sim/simulated_bus.h"
#include "sim/simulated_v4l2.h"
#include "video_device/v4l2_io.h"

ORVEX_EXPORT drivers::UsbTransport* OrvexSimulatedUsbTransport() {
  sim::SimulatedBus& bus = sim::SimulatedBus::Instance();
  return bus.Enabled() ? &bus : nullptr;
}

// The video-class side: the simulated V4L2 nodes stand in for the machine's
// while ORVEX_SIMULATE_CAMERA names any simulated camera (for xav and xomii
// there are none, so no real webcam shows either) or a host attached cameras.
ORVEX_EXPORT video_device::V4l2Io* OrvexSimulatedV4l2Io() {
  sim::SimulatedV4l2& v4l2 = sim::SimulatedV4l2::Instance();
  const bool asked = sim::ModelFromEnvironment() != sim::CameraModel::kNone;
  return asked || v4l2.HasCameras() ? &v4l2 : nullptr;
}

// Whether ORVEX_SIMULATE_CAMERA's value names a camera of this simulator, and
// the names it takes, for the message that says it does not.
ORVEX_EXPORT int OrvexSimulatedCameraKnown(const char* name) {
  return name != nullptr && sim::ParseModelName(name) != sim::CameraModel::kNone ? 1 : 0;
}

ORVEX_EXPORT const char* OrvexSimulatedCameraNames() {
  return "xav, xomii and v4l2";
}
