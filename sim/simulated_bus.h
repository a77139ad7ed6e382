// The simulated USB bus: a drivers::UsbTransport that lists one camera with its
// model's vendor and product ids and serves its vendor requests and bulk reads
// from a DeviceModel, on the platform clock seam (platform::CurrentClock()).
//
// It is selected with the environment variable ORVEX_SIMULATE_CAMERA=xav,
// =xomii or =v4l2 (drivers::CurrentTransport() then answers with this bus; for
// v4l2 it lists the video-class webcam whose pictures the simulated V4L2 nodes
// of simulated_v4l2.h deliver), and tests can
// select a model or install their own. Tests also get the fault knobs (absent
// device, a device that cannot be opened or claimed, faulty reads, unplugging)
// and a log of every vendor request the host sent.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "drivers/common/usb_transport.h"
#include "sim/device_model.h"

namespace sim {

enum class CameraModel { kNone, kXomII, kXav, kV4l2 };

// USB ids of the two models the drivers of this system serve.
constexpr std::uint16_t kQuorvelVendorId = 0x0547;
constexpr std::uint16_t kXomIIProductId = 0xD006;
constexpr std::uint16_t kXavProductId = 0xC004;

// Where the simulated camera sits: bus 1, port 1 of the root hub.
constexpr std::uint8_t kSimulatedBusNumber = 1;
constexpr std::uint8_t kSimulatedPort = 1;

// "xav", "xomii" or "v4l2" (any case); kNone for anything else.
CameraModel ParseModelName(std::string_view name);
// The model ORVEX_SIMULATE_CAMERA names; kNone when unset or unknown.
CameraModel ModelFromEnvironment();

// The device model that simulates `model` (null for kNone).
std::unique_ptr<DeviceModel> CreateDeviceModel(CameraModel model);

// What a bulk read can go wrong with.
enum class ReadFault {
  kShortRead,           // half of the frame arrives, then the transfer ends
  kZeroRead,            // the transfer completes with 0 bytes
  kBadFirstMarker,      // the frame's first byte is not the marker
  kMarkerInLaterBlock,  // a later 512-byte block begins with the frame marker
  kStall,               // nothing arrives: the read runs into its time-out
};

// One vendor request as the device received it.
struct LoggedRequest {
  std::uint64_t time_ms = 0;
  drivers::ControlSetup setup;
  std::uint16_t length = 0;        // length of the data stage
  std::vector<std::uint8_t> data;  // host-to-device data stage
};

class SimulatedBus final : public drivers::UsbTransport {
 public:
  // The process-wide bus, with the model of ORVEX_SIMULATE_CAMERA selected.
  static SimulatedBus& Instance();

  SimulatedBus();
  ~SimulatedBus() override;

  // Whether a model is selected (drivers::CurrentTransport() uses this bus then).
  bool Enabled() const;
  CameraModel Model() const;

  // Selects a model with its default DeviceModel (kNone: an empty bus), clears
  // the log and every fault knob and plugs the device in.
  void Select(CameraModel model);
  // Installs a device model of the test's own under `model`; same resets.
  void Install(CameraModel model, std::unique_ptr<DeviceModel> device);
  // The current device model (null for kNone); guard calls with Lock().
  DeviceModel* Device();
  std::unique_lock<std::mutex> Lock();

  // --- drivers::UsbTransport
  std::vector<drivers::UsbDeviceInfo> ListDevices() override;

  // --- fault knobs
  // The device is not listed (no camera attached).
  void SetAbsent(bool absent);
  // The device is listed but cannot be opened: this user lacks permission on
  // its device node (libusb's LIBUSB_ERROR_ACCESS, OpenError::kAccessDenied).
  void SetOpenFails(bool fails);
  // The device opens but its interface cannot be claimed (no pipe).
  void SetUnclaimable(bool unclaimable);
  // The next `count` bulk reads suffer `fault` (count < 0: every read until
  // ClearReadFaults). Faults queue up in the order given.
  void InjectReadFault(ReadFault fault, int count = 1);
  void ClearReadFaults();
  // Pulls the cable: the device is no longer listed, transfers on open
  // connections fail with kNoDevice and a waiting read ends. Replug plugs it in
  // again (connections opened before stay dead).
  void Unplug();
  void Replug();

  // --- observation
  // Devices the host has open now (a driver lets go by closing them).
  int OpenConnections() const;
  std::vector<LoggedRequest> RequestLog() const;
  void ClearRequestLog();
  // Bulk reads started so far, and how many are waiting right now.
  int BulkReadCount() const;
  int PendingReads() const;
  // Blocks (real time, up to timeout_ms) until `count` reads are waiting; tests
  // use it to know a grab thread sits in its read.
  bool WaitForPendingReads(int count, std::uint64_t timeout_ms);
  // Blocks (real time, up to timeout_ms) until `count` reads have started since
  // the model was selected.
  bool WaitForBulkReads(int count, std::uint64_t timeout_ms);

 protected:
  std::unique_ptr<drivers::UsbConnection> OpenDevice(const drivers::UsbDeviceInfo& device,
                                                     drivers::OpenError& error) override;

 private:
  class Connection;
  friend class Connection;

  drivers::UsbDeviceInfo Info() const;
  void ResetLocked(CameraModel model, std::unique_ptr<DeviceModel> device);
  std::optional<ReadFault> TakeReadFaultLocked();
  drivers::TransferResult Read(Connection& connection, std::span<std::uint8_t> buffer,
                               std::uint32_t timeout_ms);
  drivers::TransferResult Control(Connection& connection, const drivers::ControlSetup& setup,
                                  std::span<std::uint8_t> data);
  void Cancel(Connection& connection);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  CameraModel model_ = CameraModel::kNone;
  std::unique_ptr<DeviceModel> device_;
  bool absent_ = false;
  bool open_fails_ = false;
  bool unclaimable_ = false;
  bool plugged_ = true;
  // Bumped by Unplug and Select: connections of an older generation are dead.
  std::uint64_t plug_generation_ = 0;
  // Bumped whenever a request ends the reads that wait for a frame.
  std::uint64_t read_abort_generation_ = 0;
  struct QueuedFault {
    ReadFault fault;
    int remaining;
  };
  std::deque<QueuedFault> read_faults_;
  std::vector<LoggedRequest> log_;
  int bulk_reads_ = 0;
  int pending_reads_ = 0;
  int open_connections_ = 0;
};

}  // namespace sim
