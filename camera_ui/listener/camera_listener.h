// The hot-plug listener of the main frame: it watches for USB devices leaving
// and tells the main window of each as a device-interface removal
// (WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, a record that the message
// owns). The main frame hands that back to OnDeviceChange on its own thread,
// which reads the vendor and product id out of the device's name, maps them
// to a camera type and posts WM_CAMERA_REMOVED (the id, or -1 for a device
// that is no camera); the main frame then closes the camera window.
//
// Registration starts the watching thread; unregistration (and the
// destructor) joins it. A removal posted after the main window is gone is
// dropped.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "camera_ui/listener/device_departures.h"
#include "platform/messages.h"

namespace camera_ui {

constexpr UINT WM_DEVICECHANGE = 0x0219;
constexpr UINT WM_CAMERA_REMOVED = 0x4F7;
constexpr WPARAM DBT_DEVICEREMOVECOMPLETE = 0x8004;
constexpr DWORD DBT_DEVTYP_DEVICEINTERFACE = 5;

// A device-interface notice. lParam of the WM_DEVICECHANGE points at it for
// as long as the message is handled.
struct DEV_BROADCAST_DEVICEINTERFACE {
  DWORD dbcc_size = 32;
  DWORD dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  // "\\?\USB#VID_vvvv&PID_pppp#location#{class}"
  std::string dbcc_name;
};

// The name a departed USB device's interface notice carries.
std::string DeviceInterfaceName(const UsbDevicePlace& device);

class CCameraListener {
 public:
  // `departures` null: what the system offers (MakeSystemDepartures).
  explicit CCameraListener(std::unique_ptr<DeviceDepartures> departures = nullptr);
  virtual ~CCameraListener();
  CCameraListener(const CCameraListener&) = delete;
  CCameraListener& operator=(const CCameraListener&) = delete;

  // Starts telling `window` of departures. Says so to the user and returns
  // false when watching cannot start; the program goes on without it.
  bool RegisterNotification(HWND window);
  // Stops and joins the watching thread. Says so to the user and returns
  // false when nothing was registered.
  bool UnregisterNotification();
  bool Registered() const { return window_ != nullptr; }

  // The main frame's WM_DEVICECHANGE: a device-interface removal posts
  // WM_CAMERA_REMOVED with the camera type to the registered window. Every
  // other event is ignored. Returns 0.
  LRESULT OnDeviceChange(WPARAM event, LPARAM data);

  // The camera type of a USB vendor and product id (four hexadecimal
  // characters each, any case); -1 for none.
  static int CameraIdFromVidPid(std::string_view vendor, std::string_view product);
  // The camera type a device-interface name stands for; -1 when the name
  // holds no "VID_" and "PID_" with four characters after each.
  static int CameraIdFromDeviceName(std::string_view name);

 private:
  std::unique_ptr<DeviceDepartures> departures_;
  HWND window_ = nullptr;
};

}  // namespace camera_ui
