// The seam under the USB pipe: what carries the camera's transfers. On a real
// machine that is libusb; under simulation it is the simulated bus of the
// simulator library (platform/simulator_library.h), which serves the same
// requests and frames from a device model and plugs in at run time through the
// entry point named below. The pipe, the camera probe and the tests see only
// these interfaces.
//
// Every transfer takes a time-out, and a bulk read can be cancelled from another
// thread, so nothing waits forever on a silent camera.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace drivers {

// One device attached to a bus, as a walk of the bus reports it.
struct UsbDeviceInfo {
  std::uint16_t vendor_id = 0;
  std::uint16_t product_id = 0;
  std::uint8_t bus = 0;
  // Port numbers from the root hub down to the device (1-based).
  std::vector<std::uint8_t> port_path;
  // The text a pipe prints when it opens the device ("usb:1-3.2", "sim:...").
  std::string path;
};

// The fields of a control transfer's setup packet, without its length.
struct ControlSetup {
  std::uint8_t request_type = 0;  // bmRequestType: bit 7 direction, bits 5-6 type, 0-4 recipient
  std::uint8_t request = 0;
  std::uint16_t value = 0;
  std::uint16_t index = 0;

  bool DeviceToHost() const { return (request_type & 0x80) != 0; }
};

// bmRequestType of a vendor request to the device.
constexpr std::uint8_t kVendorOut = 0x40;
constexpr std::uint8_t kVendorIn = 0xC0;

enum class TransferStatus {
  kOk,         // the transfer completed (a bulk read may still be short)
  kTimeout,    // nothing (or not everything) arrived in time
  kCancelled,  // CancelTransfers ended it
  kStall,      // the endpoint stalled
  kNoDevice,   // the device went away
  kError,      // anything else
};

struct TransferResult {
  TransferStatus status = TransferStatus::kError;
  std::size_t length = 0;  // bytes moved, also when the status is not kOk
};

// An opened device. The pipe is the first bulk-in endpoint of the camera's
// interface; OpenPipe claims that interface.
class UsbConnection {
 public:
  virtual ~UsbConnection() = default;

  virtual bool OpenPipe() = 0;
  virtual void ClosePipe() = 0;
  virtual bool IsPipeOpen() const = 0;

  // Reads up to buffer.size() bytes from the bulk-in pipe.
  virtual TransferResult BulkRead(std::span<std::uint8_t> buffer, std::uint32_t timeout_ms) = 0;
  // A control transfer; data is the data stage (written for host-to-device,
  // filled for device-to-host).
  virtual TransferResult Control(const ControlSetup& setup, std::span<std::uint8_t> data,
                                 std::uint32_t timeout_ms) = 0;
  // Ends a BulkRead in progress (status kCancelled). Safe from any thread; a
  // read that starts afterwards is not affected.
  virtual void CancelTransfers() = 0;
};

// Why Open gave no connection.
enum class OpenError {
  kNone,
  // The device is there but this user may not open its device node (libusb's
  // LIBUSB_ERROR_ACCESS): on a desktop, the udev rule is missing.
  kAccessDenied,
  kFailed,  // gone, busy, or anything else
};

class UsbTransport {
 public:
  virtual ~UsbTransport() = default;

  // Attached devices, sorted by bus and then port path.
  virtual std::vector<UsbDeviceInfo> ListDevices() = 0;
  // Opens a listed device; null when it is gone or cannot be opened, with the
  // reason in *error when one is asked for.
  std::unique_ptr<UsbConnection> Open(const UsbDeviceInfo& device, OpenError* error = nullptr);

 protected:
  // What Open does; sets `error` (which starts as kNone) when it returns null.
  virtual std::unique_ptr<UsbConnection> OpenDevice(const UsbDeviceInfo& device,
                                                    OpenError& error) = 0;
};

// The simulator library's entry point for the USB side, an extern "C" function
// of type SimulatedUsbTransportEntry: its bus while a simulated camera is
// selected there, else null.
inline constexpr char kSimulatedUsbTransportEntry[] = "OrvexSimulatedUsbTransport";
using SimulatedUsbTransportEntry = UsbTransport* (*)();

// What stands in for the machine's buses under simulation: the simulator's bus
// while it has a camera selected, or a bus without devices when
// ORVEX_SIMULATE_CAMERA asks for a simulator that cannot be loaded. Null when
// the real buses are meant.
UsbTransport* SimulationTransport();

// The transport of this process: a test's (below), else the simulation's, else
// libusb.
UsbTransport& CurrentTransport();

// Installs a transport for the lifetime of this object (tests).
class ScopedTransport {
 public:
  explicit ScopedTransport(UsbTransport& transport);
  ~ScopedTransport();
  ScopedTransport(const ScopedTransport&) = delete;
  ScopedTransport& operator=(const ScopedTransport&) = delete;

 private:
  UsbTransport* previous_;
};

}  // namespace drivers
