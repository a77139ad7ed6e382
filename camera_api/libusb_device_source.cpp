#include <libusb.h>

#include <array>
#include <memory>

#include "camera_api/usb_device_list.h"

namespace camera_api {
namespace {

// USB allows at most seven tiers below the root hub.
constexpr int kMaxPortDepth = 7;

struct ContextDeleter {
  void operator()(libusb_context* context) const { libusb_exit(context); }
};
using ContextPtr = std::unique_ptr<libusb_context, ContextDeleter>;

struct DeviceListDeleter {
  void operator()(libusb_device** list) const { libusb_free_device_list(list, 1); }
};
using DeviceListPtr = std::unique_ptr<libusb_device*, DeviceListDeleter>;

// A private context, so that listing never disturbs a driver's own session.
class LibusbDeviceSource : public UsbDeviceSource {
 public:
  std::vector<UsbDeviceEntry> ListDevices() override {
    std::vector<UsbDeviceEntry> entries;
    libusb_context* raw_context = nullptr;
    // A machine without USB (or a container without /dev/bus/usb) lists nothing.
    if (libusb_init(&raw_context) != LIBUSB_SUCCESS)
      return entries;
    const ContextPtr context(raw_context);

    libusb_device** raw_list = nullptr;
    const ssize_t count = libusb_get_device_list(context.get(), &raw_list);
    if (count < 0)
      return entries;
    const DeviceListPtr list(raw_list);

    for (ssize_t i = 0; i < count; ++i) {
      libusb_device* device = raw_list[i];
      libusb_device_descriptor descriptor{};
      if (libusb_get_device_descriptor(device, &descriptor) != LIBUSB_SUCCESS)
        continue;
      std::array<std::uint8_t, kMaxPortDepth> ports{};
      const int depth = libusb_get_port_numbers(device, ports.data(), kMaxPortDepth);
      // A device that can't be placed in the tree would not be met by a walk.
      if (depth < 0)
        continue;
      UsbDeviceEntry entry;
      entry.bus = libusb_get_bus_number(device);
      entry.port_path.assign(ports.begin(), ports.begin() + depth);
      entry.vendor_id = descriptor.idVendor;
      entry.product_id = descriptor.idProduct;
      entry.is_hub = descriptor.bDeviceClass == LIBUSB_CLASS_HUB;
      entries.push_back(std::move(entry));
    }
    return entries;
  }
};

}  // namespace

std::unique_ptr<UsbDeviceSource> MakeLibusbDeviceSource() {
  return std::make_unique<LibusbDeviceSource>();
}

}  // namespace camera_api
