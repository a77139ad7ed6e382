// The camera's USB connection as the sensor devices use it: open the first
// attached camera with the model's vendor and product ids, read frame data from
// its bulk-in pipe, and send vendor requests (sensor commands).
//
// The pipe sits on the current USB transport (libusb, or the simulated bus).
// Every transfer has a time-out, and CancelRead ends a read in progress from
// another thread, so a silent camera never blocks a caller for good.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "drivers/common/usb_transport.h"
#include "platform/wintypes.h"

namespace drivers {

class CUsbPipe {
 public:
  // How many bytes a read asks for: QwXomII asks for the length it is given,
  // QwXav always for one 512-byte block more than the whole blocks of it.
  enum class ReadLength { kExact, kWholeBlocksPlusOne };

  static constexpr std::size_t kTransferUnit = 512;
  static constexpr std::uint32_t kDefaultReadTimeoutMs = 5000;
  static constexpr std::uint32_t kRequestTimeoutMs = 1000;
  // A device path longer than this counts as a failed open.
  static constexpr std::size_t kMaxDevicePath = 255;
  // At most this many bytes of a device-to-host request count.
  static constexpr WORD kMaxRequestInLength = 10;
  // The udev rule that lets the logged-in user open the cameras; an open
  // refused for lack of permission names it in its message.
  static constexpr char kCameraAccessRule[] = "70-orvex-cameras.rules";

  CUsbPipe(WORD vendor_id, WORD product_id, ReadLength read_length);
  // The transport to use instead of CurrentTransport() (tests).
  CUsbPipe(WORD vendor_id, WORD product_id, ReadLength read_length, UsbTransport& transport);
  virtual ~CUsbPipe();
  CUsbPipe(const CUsbPipe&) = delete;
  CUsbPipe& operator=(const CUsbPipe&) = delete;

  // Opens the device and its pipe; true when both are open (also when they
  // already were). A camera this user may not open is reported (a message
  // box through platform::Report) with the device and the udev rule.
  bool Open();
  bool IsOpen() const;
  void Close();

  // Reads into buffer; returns the bytes read (0 when closed, on failure, time-out
  // or cancellation). The bytes asked for never exceed buffer.size().
  std::size_t Read(std::span<BYTE> buffer, std::size_t length);
  // The bytes Read asks the transfer for, given `length`.
  std::size_t ReadRequestLength(std::size_t length) const;

  // A host-to-device vendor request; 1 when the device took it, 0 when it
  // failed, -1 when the device is not open. data may be null with length 0.
  int VendorRequest(BYTE request, WORD value, WORD index, BYTE* data, WORD length);
  // A device-to-host vendor request: *length is the room in data on entry and
  // the bytes received (at most 10) on return; 0 when the device is not open.
  void VendorRequestIn(BYTE request, WORD value, WORD index, BYTE* data, WORD* length);

  // Ends a Read in progress on another thread.
  void CancelRead();
  // How long a read waits for its data; the devices raise it with the exposure.
  void SetReadTimeout(std::uint32_t ms);
  std::uint32_t ReadTimeout() const;

  // The device path of the open (or last tried) device.
  const std::string& DevicePath() const { return device_path_; }

 private:
  UsbTransport& Transport() const;
  bool OpenDevice();

  const WORD vendor_id_;
  const WORD product_id_;
  const ReadLength read_length_;
  UsbTransport* transport_ = nullptr;
  // Guards the connection's lifetime against CancelRead from another thread.
  mutable std::mutex connection_mutex_;
  std::unique_ptr<UsbConnection> connection_;
  std::string device_path_;
  std::atomic<std::uint32_t> read_timeout_ms_{kDefaultReadTimeoutMs};
};

}  // namespace drivers
