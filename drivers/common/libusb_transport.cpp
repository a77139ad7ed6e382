/*
 * Finds USB devices, opens one by its place on the bus and its ids, and reads from it through
 * libusb. Describe gives ListDevices and OpenDevice the same view of a device, so an entry from
 * the list can be matched again later. The LibusbConnection that OpenDevice returns needs OpenPipe
 * before BulkRead, while Control works without it. BulkRead waits on its own thread, and
 * CancelTransfers may interrupt it from another through current_, which the mutex guards.
 */
#include "drivers/common/libusb_transport.h"

#include <libusb.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <tuple>

namespace drivers {
namespace {

// The deepest port chain USB allows. With a shorter array libusb_get_port_numbers would fail
// instead of returning part of the path.
constexpr int kMaxPortDepth = 7;

TransferStatus StatusOf(libusb_transfer_status status) {
  switch (status) {
    case LIBUSB_TRANSFER_COMPLETED:
      return TransferStatus::kOk;
    case LIBUSB_TRANSFER_TIMED_OUT:
      return TransferStatus::kTimeout;
    case LIBUSB_TRANSFER_CANCELLED:
      return TransferStatus::kCancelled;
    case LIBUSB_TRANSFER_STALL:
      return TransferStatus::kStall;
    case LIBUSB_TRANSFER_NO_DEVICE:
      return TransferStatus::kNoDevice;
    default:
      return TransferStatus::kError;
  }
}

// Synchronous libusb calls report failure as a negative error code rather than a transfer status;
// a stalled endpoint arrives here as LIBUSB_ERROR_PIPE.
TransferStatus StatusOfError(int error) {
  switch (error) {
    case LIBUSB_ERROR_TIMEOUT:
      return TransferStatus::kTimeout;
    case LIBUSB_ERROR_PIPE:
      return TransferStatus::kStall;
    case LIBUSB_ERROR_NO_DEVICE:
      return TransferStatus::kNoDevice;
    default:
      return TransferStatus::kError;
  }
}

UsbDeviceInfo Describe(libusb_device* device) {
  UsbDeviceInfo info;
  libusb_device_descriptor descriptor{};
  if (libusb_get_device_descriptor(device, &descriptor) == 0) {
    info.vendor_id = descriptor.idVendor;
    info.product_id = descriptor.idProduct;
  }
  info.bus = libusb_get_bus_number(device);
  std::uint8_t ports[kMaxPortDepth];
  const int depth = libusb_get_port_numbers(device, ports, kMaxPortDepth);
  // A root hub has depth 0 and an error is negative; both leave the port path empty.
  if (depth > 0)
    info.port_path.assign(ports, ports + depth);
  // Bus 1 with ports 2 and 4 becomes "usb:1-2.4".
  info.path = "usb:" + std::to_string(info.bus);
  for (std::size_t i = 0; i < info.port_path.size(); ++i) {
    info.path += (i == 0 ? '-' : '.');
    info.path += std::to_string(info.port_path[i]);
  }
  return info;
}

// Runs inside libusb's event handling once the transfer has ended in whatever way, cancelled and
// failed ones included, and so releases the loop in BulkRead.
void OnTransferDone(libusb_transfer* transfer) {
  *static_cast<int*>(transfer->user_data) = 1;
}

class LibusbConnection final : public UsbConnection {
 public:
  LibusbConnection(libusb_context* context, libusb_device_handle* handle)
      : context_(context), handle_(handle) {}

  // The interface has to be released while the handle is still open, hence ClosePipe first. The
  // connection owns the handle but not the context.
  ~LibusbConnection() override {
    ClosePipe();
    libusb_close(handle_);
  }

  bool OpenPipe() override {
    if (pipe_open_)
      return true;
    if (!FindBulkIn())
      return false;
    // Must precede the claim, which is when libusb detaches a kernel driver; releasing the
    // interface attaches it again. The result is ignored because some platforms lack this feature,
    // and the claim then decides.
    libusb_set_auto_detach_kernel_driver(handle_, 1);
    if (libusb_claim_interface(handle_, interface_) != 0)
      return false;
    pipe_open_ = true;
    return true;
  }

  void ClosePipe() override {
    if (!pipe_open_)
      return;
    libusb_release_interface(handle_, interface_);
    pipe_open_ = false;
  }

  bool IsPipeOpen() const override { return pipe_open_; }

  TransferResult BulkRead(std::span<std::uint8_t> buffer, std::uint32_t timeout_ms) override {
    if (!pipe_open_)
      return {TransferStatus::kError, 0};
    libusb_transfer* transfer = libusb_alloc_transfer(0);
    if (transfer == nullptr)
      return {TransferStatus::kError, 0};
    int completed = 0;
    libusb_fill_bulk_transfer(transfer, handle_, endpoint_, buffer.data(),
                              static_cast<int>(buffer.size()), OnTransferDone, &completed,
                              timeout_ms);
    {
      // Submitting and recording form one step under the lock. Otherwise a cancel arriving between
      // them would find current_ null and miss a transfer already under way.
      std::lock_guard lock(mutex_);
      if (libusb_submit_transfer(transfer) != 0) {
        libusb_free_transfer(transfer);
        return {TransferStatus::kError, 0};
      }
      current_ = transfer;
    }
    // The transfer points at the caller's buffer and at completed on this stack, so the function
    // may not return before the callback has run. Passing &completed to libusb also ends the wait
    // when another thread's event handling finished this transfer.
    while (completed == 0) {
      if (libusb_handle_events_completed(context_, &completed) != 0) {
        // Event handling broke down: cancel and wait for the transfer to end.
        libusb_cancel_transfer(transfer);
        libusb_handle_events_completed(context_, &completed);
      }
    }
    {
      // Cleared under the lock before the transfer is freed, so CancelTransfers cannot reach a
      // freed one.
      std::lock_guard lock(mutex_);
      current_ = nullptr;
    }
    // Read before the free below. A timed-out or cancelled transfer can still have delivered
    // bytes, so the length is passed on whatever the status.
    const TransferResult result{StatusOf(transfer->status),
                                static_cast<std::size_t>(std::max(transfer->actual_length, 0))};
    libusb_free_transfer(transfer);
    return result;
  }

  // Blocks until the request ends and is not recorded in current_, so CancelTransfers does not
  // interrupt it.
  TransferResult Control(const ControlSetup& setup, std::span<std::uint8_t> data,
                         std::uint32_t timeout_ms) override {
    const int n = libusb_control_transfer(handle_, setup.request_type, setup.request, setup.value,
                                          setup.index, data.data(),
                                          static_cast<std::uint16_t>(data.size()), timeout_ms);
    if (n < 0)
      return {StatusOfError(n), 0};
    return {TransferStatus::kOk, static_cast<std::size_t>(n)};
  }

  void CancelTransfers() override {
    std::lock_guard lock(mutex_);
    if (current_ != nullptr)
      libusb_cancel_transfer(current_);
  }

 private:
  // The first bulk-in endpoint of the active configuration stands for the
  // camera driver's "PIPE00".
  bool FindBulkIn() {
    libusb_config_descriptor* config = nullptr;
    if (libusb_get_active_config_descriptor(libusb_get_device(handle_), &config) != 0) {
      return false;
    }
    bool found = false;
    for (int i = 0; i < config->bNumInterfaces && !found; ++i) {
      const libusb_interface& interface = config->interface[i];
      if (interface.num_altsetting < 1)
        continue;
      // Only alternate setting 0 is searched, the one in force after a claim, since no other is
      // ever selected here.
      const libusb_interface_descriptor& alt = interface.altsetting[0];
      for (int e = 0; e < alt.bNumEndpoints; ++e) {
        const libusb_endpoint_descriptor& endpoint = alt.endpoint[e];
        // The direction is the top bit of the address and the type the low two bits of the
        // attributes: address 0x82 with attributes 2 is bulk-in. The full address is kept, as
        // transfers need the direction bit too.
        if ((endpoint.bEndpointAddress & LIBUSB_ENDPOINT_DIR_MASK) == LIBUSB_ENDPOINT_IN &&
            (endpoint.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) == LIBUSB_TRANSFER_TYPE_BULK) {
          interface_ = alt.bInterfaceNumber;
          endpoint_ = endpoint.bEndpointAddress;
          found = true;
          break;
        }
      }
    }
    libusb_free_config_descriptor(config);
    return found;
  }

  libusb_context* context_;
  libusb_device_handle* handle_;
  int interface_ = 0;
  std::uint8_t endpoint_ = 0;
  bool pipe_open_ = false;
  std::mutex mutex_;
  libusb_transfer* current_ = nullptr;
};

}  // namespace

LibusbTransport& LibusbTransport::Instance() {
  // Never destroyed: a driver whose host never called UnInit still closes its
  // device while the process exits.
  static LibusbTransport& transport = *new LibusbTransport;
  return transport;
}

// A failed start leaves context_ null, which ListDevices answers with an empty list and OpenDevice
// with null.
LibusbTransport::LibusbTransport() {
  if (libusb_init(&context_) != 0)
    context_ = nullptr;
}

LibusbTransport::~LibusbTransport() {
  if (context_ != nullptr)
    libusb_exit(context_);
}

std::vector<UsbDeviceInfo> LibusbTransport::ListDevices() {
  std::vector<UsbDeviceInfo> devices;
  if (context_ == nullptr)
    return devices;
  libusb_device** list = nullptr;
  const ssize_t count = libusb_get_device_list(context_, &list);
  if (count < 0)
    return devices;
  for (ssize_t i = 0; i < count; ++i)
    devices.push_back(Describe(list[i]));
  libusb_free_device_list(list, 1);
  // Gives an order that depends on where devices are plugged in, not on libusb's enumeration. On
  // one bus, port path 2 comes before 2.1, and that before 3.
  std::sort(devices.begin(), devices.end(), [](const UsbDeviceInfo& a, const UsbDeviceInfo& b) {
    return std::tie(a.bus, a.port_path) < std::tie(b.bus, b.port_path);
  });
  return devices;
}

// Writes error only when libusb_open fails on a matching device; if none matches or the list
// cannot be had, the caller's value stays.
std::unique_ptr<UsbConnection> LibusbTransport::OpenDevice(const UsbDeviceInfo& wanted,
                                                           OpenError& error) {
  if (context_ == nullptr)
    return nullptr;
  libusb_device** list = nullptr;
  const ssize_t count = libusb_get_device_list(context_, &list);
  if (count < 0)
    return nullptr;
  libusb_device_handle* handle = nullptr;
  for (ssize_t i = 0; i < count && handle == nullptr; ++i) {
    const UsbDeviceInfo info = Describe(list[i]);
    // Comparing the ids as well as the location refuses a different device that has since been
    // plugged into the same port.
    if (info.bus != wanted.bus || info.port_path != wanted.port_path ||
        info.vendor_id != wanted.vendor_id || info.product_id != wanted.product_id) {
      continue;
    }
    const int opened = libusb_open(list[i], &handle);
    if (opened != 0) {
      handle = nullptr;
      error = opened == LIBUSB_ERROR_ACCESS ? OpenError::kAccessDenied : OpenError::kFailed;
    }
  }
  // Drops the list's device references; an opened handle holds its own, so it stays valid.
  libusb_free_device_list(list, 1);
  if (handle == nullptr)
    return nullptr;
  return std::make_unique<LibusbConnection>(context_, handle);
}

}  // namespace drivers
