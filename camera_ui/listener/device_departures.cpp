/*
 * Watches for USB devices that disappear, in one of two ways behind the same interface. One lets
 * libusb call back on departures; the other lists the devices at intervals and compares each list
 * with the one before. MakeSystemDepartures picks between them, and a third kind stands in when
 * libusb does not initialise. Both working watchers run their own thread, and Stop sets a flag,
 * wakes the thread and joins it before anything the thread uses is released.
 */
#include "camera_ui/listener/device_departures.h"

#include <libusb.h>

#include <algorithm>
#include <atomic>

#include "drivers/common/usb_transport.h"
#include "platform/clock.h"

namespace camera_ui {
namespace {

// Bus 1 with ports 3 and 2 gives "1-3.2"; without ports only the bus number remains.
std::string Location(std::uint8_t bus, const std::vector<std::uint8_t>& ports) {
  std::string text = std::to_string(bus);
  for (std::size_t i = 0; i < ports.size(); ++i) {
    text += i == 0 ? '-' : '.';
    text += std::to_string(ports[i]);
  }
  return text;
}

// libusb's own departure callbacks, handled on a thread of their own over a
// context nobody else uses (the camera pipes keep theirs).
class HotplugDepartures final : public DeviceDepartures {
 public:
  // How long one round of event handling waits before it looks at the stop.
  static constexpr int kEventWaitUs = 200000;

  ~HotplugDepartures() override { Stop(); }

  bool Start(Departed departed) override {
    // A non-null context_ is the mark of a running watch, so each failure path below sets it back
    // to null. That also lets a later Start try again and makes Stop do nothing.
    if (context_ != nullptr)
      return false;
    if (libusb_init(&context_) != 0) {
      context_ = nullptr;
      return false;
    }
    // The callback is stored before registration, because OnHotplug reads it as soon as events are
    // handled.
    departed_ = std::move(departed);
    const int result = libusb_hotplug_register_callback(
        context_, LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT, LIBUSB_HOTPLUG_NO_FLAGS,
        LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY, &OnHotplug,
        this, &callback_);
    if (result != LIBUSB_SUCCESS) {
      libusb_exit(context_);
      context_ = nullptr;
      return false;
    }
    // Without this reset, a thread started after an earlier Stop would end at once.
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
    return true;
  }

  void Stop() override {
    if (context_ == nullptr)
      return;
    // The flag is set first so that the woken loop sees it and leaves. The join must come before
    // libusb_exit, because the loop still uses the context.
    stop_ = true;
    // Deregistering wakes the event handling at once.
    libusb_hotplug_deregister_callback(context_, callback_);
    if (thread_.joinable())
      thread_.join();
    libusb_exit(context_);
    context_ = nullptr;
  }

 private:
  void Run() {
    while (!stop_) {
      // The wait is 0.2 seconds, which bounds how long an idle round goes without checking stop_.
      timeval wait{0, kEventWaitUs};
      libusb_handle_events_timeout_completed(context_, &wait, nullptr);
    }
  }

  static int LIBUSB_CALL OnHotplug(libusb_context*, libusb_device* device,
                                   libusb_hotplug_event event, void* self) {
    auto& watcher = *static_cast<HotplugDepartures*>(self);
    // A departure that arrives while stopping is dropped.
    if (event != LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT || watcher.stop_)
      return 0;
    libusb_device_descriptor descriptor{};
    if (libusb_get_device_descriptor(device, &descriptor) != 0)
      return 0;
    std::uint8_t ports[8] = {};
    const int depth = libusb_get_port_numbers(device, ports, static_cast<int>(std::size(ports)));
    // libusb returns a negative number when it cannot give the ports; that becomes an empty path,
    // and the location is then just the bus.
    const std::vector<std::uint8_t> path(ports, ports + std::max(depth, 0));
    watcher.departed_(
        {descriptor.idVendor, descriptor.idProduct, Location(libusb_get_bus_number(device), path)});
    return 0;  // stay registered
  }

  libusb_context* context_ = nullptr;
  libusb_hotplug_callback_handle callback_ = 0;
  Departed departed_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A watcher that cannot start: libusb is not usable here.
class UnavailableDepartures final : public DeviceDepartures {
 public:
  // Refusing here lets the factory return an object in this case too, so the caller learns of the
  // failure from Start and needs no null check.
  bool Start(Departed) override { return false; }
  void Stop() override {}
};

}  // namespace

PollingDepartures::PollingDepartures(ListDevices list, std::uint64_t interval_ms)
    : list_(std::move(list)), interval_ms_(interval_ms) {}

PollingDepartures::~PollingDepartures() {
  Stop();
}

bool PollingDepartures::Start(Departed departed) {
  // A joinable thread means the watch is running. Stop joins it, after which Start is possible
  // again.
  if (thread_.joinable() || !list_)
    return false;
  {
    std::lock_guard lock(mutex_);
    stop_ = false;
  }
  // What is there now is what a departure is measured against: a device
  // pulled right after the start is seen by the first walk.
  Walk(departed);
  // The thread is created after the first walk, so known_ passes from the caller to the thread
  // without a lock.
  thread_ = std::thread([this, departed = std::move(departed)] { Run(departed); });
  return true;
}

void PollingDepartures::Stop() {
  {
    std::lock_guard lock(mutex_);
    // The flag changes under the mutex so that the change cannot slip between the waiting thread's
    // test and its sleep, which would delay the stop to the next deadline.
    stop_ = true;
  }
  stop_changed_.notify_all();
  if (thread_.joinable())
    thread_.join();
}

int PollingDepartures::Walks() const {
  std::lock_guard lock(mutex_);
  return walks_;
}

void PollingDepartures::Run(Departed departed) {
  platform::Clock& clock = platform::CurrentClock();
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      // The deadline is counted from the end of the previous walk, so a slow listing lengthens the
      // period instead of causing walks back to back.
      const std::uint64_t deadline = clock.NowMs() + interval_ms_;
      if (clock.WaitUntil(lock, stop_changed_, deadline, [this] { return stop_; }))
        return;
    }
    // The lock has been released by now, so Stop can set its flag while the bus is listed or a
    // callback runs.
    Walk(departed);
  }
}

void PollingDepartures::Walk(const Departed& departed) {
  std::vector<UsbDevicePlace> now = list_();
  // On the first walk known_ is empty and nothing is reported. Devices compare by ids and
  // location, so one moved to another port counts as departed from the old one.
  for (const UsbDevicePlace& device : known_) {
    if (std::find(now.begin(), now.end(), device) == now.end())
      departed(device);
  }
  known_ = std::move(now);
  // Only the counter needs the lock here, since Walks() may be called from another thread.
  std::lock_guard lock(mutex_);
  ++walks_;
}

PollingDepartures::ListDevices DevicesOf(drivers::UsbTransport& transport) {
  // The transport is captured by reference and must outlive the returned function and any watcher
  // holding it.
  return [&transport] {
    std::vector<UsbDevicePlace> places;
    for (const drivers::UsbDeviceInfo& device : transport.ListDevices())
      places.push_back(
          {device.vendor_id, device.product_id, Location(device.bus, device.port_path)});
    return places;
  };
}

std::unique_ptr<DeviceDepartures> MakeSystemDepartures() {
  // Simulation is tested first, so this function does not initialise libusb when a simulated bus
  // exists.
  if (drivers::UsbTransport* simulated = drivers::SimulationTransport())
    return std::make_unique<PollingDepartures>(DevicesOf(*simulated));
  // The probe context only shows whether libusb starts and has hot-plug support. It is released
  // again, and HotplugDepartures opens its own context in Start.
  libusb_context* probe = nullptr;
  if (libusb_init(&probe) != 0)
    return std::make_unique<UnavailableDepartures>();
  const bool hotplug = libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG) != 0;
  libusb_exit(probe);
  if (hotplug)
    return std::make_unique<HotplugDepartures>();
  return std::make_unique<PollingDepartures>(DevicesOf(drivers::CurrentTransport()));
}

}  // namespace camera_ui
