/*
 * Carries a USB departure from the watching thread to the main window as a message, and then turns
 * that message into a camera type. RegisterNotification starts the watcher with a callback that
 * builds a device name and posts it. OnDeviceChange later parses the same name, looks the ids up
 * in a table and posts the type to the window. The name is therefore the link between both halves:
 * DeviceInterfaceName must keep writing what CameraIdFromDeviceName reads. A non-null window_
 * marks an active registration.
 */
#include "camera_ui/listener/camera_listener.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/report.h"

namespace camera_ui {
namespace {

constexpr char kRegisterFailed[] = "Register Camera Listen make a error, Register Fail!";
constexpr char kUnregisterFailed[] = "UnRegister Camera Listen make a error, Unregister Fail!";
constexpr char kUsbDeviceClass[] = "{A5DCBF10-6530-11D2-901F-00C04FB951ED}";
constexpr std::size_t kIdLength = 4;

struct VidPidRow {
  const char* vendor;
  const char* product;
  int type;
};

// Tested in this order; the first match wins (so 0547:45B1 is always 17).
constexpr VidPidRow kVidPidTable[] = {
    {"0547", "C003", 28}, {"0547", "92A0", 27}, {"0547", "5911", 1},  {"0547", "4D88", 2},
    {"0547", "4D35", 3},  {"0547", "C004", 30}, {"0547", "C005", 31}, {"0546", "4D33", 4},
    {"0547", "4D33", 4},  {"0547", "E014", 6},  {"0547", "E013", 5},  {"EB1A", "2750", 7},
    {"0547", "6131", 8},  {"0547", "7413", 15}, {"04B4", "2121", 26}, {"0547", "C008", 35},
    {"0547", "C007", 34}, {"0547", "D004", 37}, {"0547", "D006", 36}, {"0547", "4454", 9},
    {"04B4", "3002", 11}, {"04B4", "3001", 10}, {"0547", "30A3", 16}, {"0547", "5943", 13},
    {"0547", "5943", 13}, {"0547", "45B1", 17}, {"0547", "45B1", 23}, {"0547", "9310", 14},
    {"0547", "D610", 21}, {"0547", "B210", 24}, {"0547", "A801", 25}, {"EB1A", "2761", 0},
};

// The casts to unsigned char are needed because toupper is undefined for negative char values.
bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

// The four characters after the first `key`; empty when the key is missing
// or the name ends before four characters.
std::string_view IdAfter(std::string_view name, std::string_view key) {
  const std::size_t at = name.find(key);
  // The subtraction cannot wrap, because a found key ends at or before the end of the name.
  if (at == std::string_view::npos || name.size() - (at + key.size()) < kIdLength)
    return {};
  return name.substr(at + key.size(), kIdLength);
}

}  // namespace

std::string DeviceInterfaceName(const UsbDevicePlace& device) {
  char ids[32];
  // Zero padding matters, since the reader takes exactly four characters: vendor 0x547 is written
  // as "0547".
  std::snprintf(ids, sizeof ids, "VID_%04X&PID_%04X", device.vendor_id, device.product_id);
  return std::string("\\\\?\\USB#") + ids + "#" + device.location + "#" + kUsbDeviceClass;
}

CCameraListener::CCameraListener(std::unique_ptr<DeviceDepartures> departures)
    : departures_(departures ? std::move(departures) : MakeSystemDepartures()) {}

CCameraListener::~CCameraListener() {
  // Stopping here joins the watching thread before the listener's members go away.
  if (departures_)
    departures_->Stop();
}

bool CCameraListener::RegisterNotification(HWND window) {
  // The tests run left to right, so the watcher is not started for a null window or while another
  // is registered. Those cases are reported as failures too, and an existing registration stays in
  // force. The callback captures the window handle by value and not the listener, so it does not
  // read window_ from the watching thread.
  if (window_ != nullptr || window == nullptr ||
      !departures_->Start([window](const UsbDevicePlace& device) {
        DEV_BROADCAST_DEVICEINTERFACE notice;
        notice.dbcc_name = DeviceInterfaceName(device);
        auto payload =
            std::make_unique<platform::Payload<DEV_BROADCAST_DEVICEINTERFACE>>(std::move(notice));
        // The record lives in the message until the main frame has read it.
        const auto data = reinterpret_cast<LPARAM>(&payload->value);
        // The address is taken before this call because the payload is moved in its arguments.
        // Moving the unique_ptr leaves the record where it is, so the pointer stays good.
        platform::PostMessageWithPayload(window, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, data,
                                         std::move(payload));
      })) {
    platform::Report(kRegisterFailed, platform::ReportKind::kMessageBox);
    return false;
  }
  // Set only after a successful start, so Registered() does not report a watch that failed.
  window_ = window;
  return true;
}

bool CCameraListener::UnregisterNotification() {
  if (window_ == nullptr) {
    // Nothing was registered: there is no registration to end.
    platform::Report(kUnregisterFailed, platform::ReportKind::kMessageBox);
    return false;
  }
  departures_->Stop();
  window_ = nullptr;
  return true;
}

LRESULT CCameraListener::OnDeviceChange(WPARAM event, LPARAM data) {
  // The event is checked before data is treated as a pointer, because other events may carry
  // something else there.
  if (event != DBT_DEVICEREMOVECOMPLETE || data == 0)
    return 0;
  const auto& notice = *reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE*>(data);
  if (notice.dbcc_devicetype != DBT_DEVTYP_DEVICEINTERFACE)
    return 0;
  const int id = CameraIdFromDeviceName(notice.dbcc_name);
  // An id of -1 passes through the unsigned WPARAM, so the receiver must convert it back to int
  // before comparing.
  PostMessage(window_, WM_CAMERA_REMOVED, static_cast<WPARAM>(id), 0);
  return 0;
}

int CCameraListener::CameraIdFromVidPid(std::string_view vendor, std::string_view product) {
  for (const VidPidRow& row : kVidPidTable) {
    if (EqualNoCase(vendor, row.vendor) && EqualNoCase(product, row.product))
      return row.type;
  }
  // The failure value is -1 because 0 is a real type in the table (EB1A:2761).
  return -1;
}

int CCameraListener::CameraIdFromDeviceName(std::string_view name) {
  // The upper-case copy lets the search find "vid_" as well as "VID_", and it must outlive the
  // views IdAfter returns into it. A name with vid_0547&pid_c003 gives "0547" and "C003", hence
  // type 28. A missing id gives an empty view, which matches no row.
  std::string upper(name);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return CameraIdFromVidPid(IdAfter(upper, "VID_"), IdAfter(upper, "PID_"));
}

}  // namespace camera_ui
