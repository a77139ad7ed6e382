#include <cstdlib>

#include "camera_api/usb_device_list.h"

namespace camera_api {

std::unique_ptr<UsbDeviceSource> MakeSystemUsbDeviceSource() {
  // TODO: the simulated bus, once it exists
  return MakeLibusbDeviceSource();
}

}  // namespace camera_api
