/*
 * Finds a USB camera by vendor and product id, opens its pipe, reads bulk data and sends vendor
 * requests, all through a UsbTransport. Open has to succeed first: without a connection Read
 * returns 0, VendorRequest returns -1 and VendorRequestIn leaves its arguments as they are.
 * connection_mutex_ guards connection_. The requests hold it during their transfer, while Read
 * lets go of it before the bulk transfer.
 */
#include "drivers/common/usb_pipe.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/report.h"

namespace drivers {
namespace {

// The 10-byte request block of the camera's kernel driver maps onto the setup
// packet: direction -> bit 7, type 2 (vendor) -> bits 5-6, recipient 0 (device).
constexpr std::uint8_t kDirectionIn = 1;
constexpr std::uint8_t kTypeVendor = 2;
constexpr std::uint8_t kRecipientDevice = 0;

// Direction 0 gives 0x40 and direction 1 gives 0xC0.
constexpr std::uint8_t RequestType(std::uint8_t direction) {
  return static_cast<std::uint8_t>((direction << 7) | (kTypeVendor << 5) | kRecipientDevice);
}
// Ties the computed values to the transport's constants, so a change to either side stops the
// build.
static_assert(RequestType(0) == kVendorOut && RequestType(kDirectionIn) == kVendorIn);

// The user sees why the camera stays closed, and what mends it.
void ReportAccessDenied(const UsbDeviceInfo& device) {
  char ids[16];
  std::snprintf(ids, sizeof ids, "%04x:%04x", unsigned{device.vendor_id},
                unsigned{device.product_id});
  platform::Report("The camera at " + device.path + " (USB id " + ids +
                       ") was found, but this user may not open it: permission denied. "
                       "Install the udev rule " +
                       CUsbPipe::kCameraAccessRule +
                       " (scripts/install.sh does), then unplug the camera and plug it in again.",
                   platform::ReportKind::kMessageBox);
}

}  // namespace

CUsbPipe::CUsbPipe(WORD vendor_id, WORD product_id, ReadLength read_length)
    : vendor_id_(vendor_id), product_id_(product_id), read_length_(read_length) {}

CUsbPipe::CUsbPipe(WORD vendor_id, WORD product_id, ReadLength read_length, UsbTransport& transport)
    : vendor_id_(vendor_id),
      product_id_(product_id),
      read_length_(read_length),
      transport_(&transport) {}

CUsbPipe::~CUsbPipe() {
  Close();
}

// Without a transport from the constructor the current one is looked up on each call, not stored.
UsbTransport& CUsbPipe::Transport() const {
  return transport_ != nullptr ? *transport_ : CurrentTransport();
}

bool CUsbPipe::Open() {
  if (IsOpen())
    return true;
  if (!OpenDevice())
    return false;
  std::lock_guard lock(connection_mutex_);
  // A device whose pipe does not open is dropped as well, so IsOpen does not report a half-opened
  // camera.
  if (!connection_->OpenPipe()) {
    connection_.reset();
    return false;
  }
  return true;
}

// The first camera with the model's ids that opens, in bus order.
bool CUsbPipe::OpenDevice() {
  for (const UsbDeviceInfo& device : Transport().ListDevices()) {
    if (device.vendor_id != vendor_id_ || device.product_id != product_id_)
      continue;
    if (device.path.size() > kMaxDevicePath)
      continue;
    // Stored before the attempt, so after a failure it names the last camera tried.
    device_path_ = device.path;
    std::printf("Attempting to open %s\n", device_path_.c_str());
    OpenError error = OpenError::kNone;
    std::unique_ptr<UsbConnection> connection = Transport().Open(device, &error);
    if (!connection) {
      std::printf("FAILED to open %s\n", device_path_.c_str());
      std::fflush(stdout);
      if (error == OpenError::kAccessDenied)
        ReportAccessDenied(device);
      // Another camera with the same ids may still open, so the search goes on.
      continue;
    }
    std::printf("%s Opened successfully\n", device_path_.c_str());
    std::fflush(stdout);
    // Taken only for the hand-over; listing, opening and reporting run without the lock.
    std::lock_guard lock(connection_mutex_);
    connection_ = std::move(connection);
    return true;
  }
  return false;
}

bool CUsbPipe::IsOpen() const {
  std::lock_guard lock(connection_mutex_);
  return connection_ != nullptr;
}

void CUsbPipe::Close() {
  std::unique_ptr<UsbConnection> closing;
  {
    std::lock_guard lock(connection_mutex_);
    // Moving the pointer out leaves connection_ null, so IsOpen is false at once, while ClosePipe
    // and the destruction run without the lock.
    closing = std::move(connection_);
  }
  if (closing)
    closing->ClosePipe();
}

std::size_t CUsbPipe::ReadRequestLength(std::size_t length) const {
  if (read_length_ == ReadLength::kExact)
    return length;
  // Rounds up to the next whole unit, and a full one more when length is already a multiple: two
  // units ask for three. The result is thus larger than length.
  return (length / kTransferUnit + 1) * kTransferUnit;
}

std::size_t CUsbPipe::Read(std::span<BYTE> buffer, std::size_t length) {
  UsbConnection* connection;
  {
    std::lock_guard lock(connection_mutex_);
    connection = connection_.get();
    if (connection == nullptr)
      return 0;
    // A pipe that went away is opened again; when that fails the device is
    // closed too, and the next Open starts from scratch.
    if (!connection->IsPipeOpen() && !connection->OpenPipe()) {
      connection_.reset();
      return 0;
    }
  }
  // The rounded request may exceed the caller's buffer, so it is cut to the buffer's size. The
  // lock is free by now, which lets CancelRead reach the connection while the read waits.
  const std::size_t n = std::min(ReadRequestLength(length), buffer.size());
  const TransferResult result = connection->BulkRead(buffer.first(n), read_timeout_ms_.load());
  // The caller can rely on a count that stays within the buffer, but it may be more than length
  // when the request was rounded up.
  return std::min(result.length, n);
}

// Returns 1 when the transfer succeeded, 0 when it failed and -1 when no device is open.
int CUsbPipe::VendorRequest(BYTE request, WORD value, WORD index, BYTE* data, WORD length) {
  std::lock_guard lock(connection_mutex_);
  if (!connection_)
    return -1;
  const ControlSetup setup{RequestType(0), request, value, index};
  // Null data means a request without a data stage, whatever length says.
  std::span<std::uint8_t> stage = data != nullptr ? std::span(data, length) : std::span<BYTE>();
  const TransferResult result = connection_->Control(setup, stage, kRequestTimeoutMs);
  return result.status == TransferStatus::kOk ? 1 : 0;
}

// On entry *length is the room in data, on return the number of bytes received, 0 after a failed
// transfer.
void CUsbPipe::VendorRequestIn(BYTE request, WORD value, WORD index, BYTE* data, WORD* length) {
  std::lock_guard lock(connection_mutex_);
  if (!connection_ || length == nullptr)
    return;
  const ControlSetup setup{RequestType(kDirectionIn), request, value, index};
  std::span<std::uint8_t> stage = data != nullptr ? std::span(data, *length) : std::span<BYTE>();
  const TransferResult result = connection_->Control(setup, stage, kRequestTimeoutMs);
  const std::size_t received = result.status == TransferStatus::kOk ? result.length : 0;
  *length = static_cast<WORD>(std::min<std::size_t>(received, kMaxRequestInLength));
}

// Meant to be called from another thread, since Read blocks its own until the transfer ends.
void CUsbPipe::CancelRead() {
  std::lock_guard lock(connection_mutex_);
  if (connection_)
    connection_->CancelTransfers();
}

// Read picks the value up as it starts a transfer, so a change applies from the next one.
void CUsbPipe::SetReadTimeout(std::uint32_t ms) {
  read_timeout_ms_ = ms;
}

std::uint32_t CUsbPipe::ReadTimeout() const {
  return read_timeout_ms_.load();
}

}  // namespace drivers
