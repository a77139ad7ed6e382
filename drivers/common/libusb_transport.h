// The USB transport on a real machine: libusb-1.0. Devices are listed sorted by
// bus and port path; the pipe is the first bulk-in endpoint of the device's
// active configuration; bulk reads are asynchronous transfers so that another
// thread can cancel them.
#pragma once

#include "drivers/common/usb_transport.h"

struct libusb_context;

namespace drivers {

class LibusbTransport final : public UsbTransport {
 public:
  // The process-wide instance; lists nothing when libusb cannot start.
  static LibusbTransport& Instance();

  LibusbTransport();
  ~LibusbTransport() override;
  LibusbTransport(const LibusbTransport&) = delete;
  LibusbTransport& operator=(const LibusbTransport&) = delete;

  std::vector<UsbDeviceInfo> ListDevices() override;

 protected:
  std::unique_ptr<UsbConnection> OpenDevice(const UsbDeviceInfo& device, OpenError& error) override;

 private:
  libusb_context* context_ = nullptr;
};

}  // namespace drivers
