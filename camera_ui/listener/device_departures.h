// USB devices leaving the machine, as seen from a thread of their own: libusb
// hot-plug callbacks where the system has them, else a walk of the bus every
// second that reports what was there before and is gone now. Under camera
// simulation the walk goes over the simulated bus, so pulling the simulated
// cable is seen like pulling a real one.
//
// The departure callback runs on the watching thread; Stop joins that thread,
// and no callback runs once Stop has returned.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace drivers {
class UsbTransport;
}

namespace camera_ui {

struct UsbDevicePlace {
  std::uint16_t vendor_id = 0;
  std::uint16_t product_id = 0;
  // Bus and port path ("1-3.2"): two devices of one model are told apart.
  std::string location;

  bool operator==(const UsbDevicePlace&) const = default;
};

class DeviceDepartures {
 public:
  using Departed = std::function<void(const UsbDevicePlace& device)>;

  virtual ~DeviceDepartures() = default;
  // Starts watching; false (and nothing started) when it cannot.
  virtual bool Start(Departed departed) = 0;
  // Stops watching and joins the thread. Does nothing when not started.
  virtual void Stop() = 0;
};

// Walks a bus every `interval_ms` of the platform clock.
class PollingDepartures final : public DeviceDepartures {
 public:
  static constexpr std::uint64_t kIntervalMs = 1000;

  using ListDevices = std::function<std::vector<UsbDevicePlace>()>;
  explicit PollingDepartures(ListDevices list, std::uint64_t interval_ms = kIntervalMs);
  ~PollingDepartures() override;

  bool Start(Departed departed) override;
  void Stop() override;

  // Walks done so far (the one at Start included).
  int Walks() const;

 private:
  void Run(Departed departed);
  // Reports what left since the last walk and keeps the new list.
  void Walk(const Departed& departed);

  ListDevices list_;
  std::uint64_t interval_ms_;
  std::vector<UsbDevicePlace> known_;  // watching thread (and Start before it)
  mutable std::mutex mutex_;
  std::condition_variable stop_changed_;
  bool stop_ = false;
  int walks_ = 0;
  std::thread thread_;
};

// The walk of a transport's devices.
PollingDepartures::ListDevices DevicesOf(drivers::UsbTransport& transport);

// What the program watches: the simulated bus when a camera is simulated,
// libusb hot-plug on a private context where it is supported, else a walk of
// the machine's buses. Its Start fails when libusb cannot be used at all.
std::unique_ptr<DeviceDepartures> MakeSystemDepartures();

}  // namespace camera_ui
