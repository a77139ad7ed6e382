// Finds out which supported camera is attached by walking the USB tree the way
// a person would trace the cables: bus by bus, port by port, into each hub
// before the next port. The first device whose vendor and product ids are a
// model of the camera table decides; the probe never opens a device.
#pragma once

#include <cstdint>
#include <span>

#include "camera_api/usb_device_list.h"

namespace camera_api {

class CUsbCameraProbe {
 public:
  // The source is borrowed for the probe's life.
  explicit CUsbCameraProbe(UsbDeviceSource& source);
  virtual ~CUsbCameraProbe() = default;

  // The camera id of the first supported camera in walk order. When there is
  // none, the id of the first recognised device without a driver, else -1.
  int Detect();

  // Walks every bus; returns the found flag (1 once a supported camera is met).
  int ScanHostControllers();

  // 1, with the camera id set, when the pair belongs to a model that has a
  // driver. A recognised device without a driver returns 0 so the walk goes on,
  // and is remembered only in case no supported camera follows.
  int MatchVidPid(std::uint16_t vendor_id, std::uint16_t product_id);

 private:
  // Walks the devices of one bus, sorted in walk order.
  void ScanBus(std::span<const UsbDeviceEntry> devices);

  UsbDeviceSource& source_;
  int found_ = 0;
  int camera_id_ = -1;
  int driverless_id_ = -1;
};

}  // namespace camera_api
