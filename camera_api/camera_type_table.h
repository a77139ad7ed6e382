// What each camera id means: its display name, the model driver that serves it,
// the resolutions the host offers, how its raw frames are laid out and which USB
// devices stand for it. Every identity export reads its answer from here, and the
// USB probe matches devices against the USB column.
#pragma once

#include <cstdint>
#include <span>

namespace camera_api {

// Colour of the first two-by-two cell of a raw frame, as the host's own demosaic
// and raw white balance read it.
enum BayerLayout : unsigned char {
  BAYER_RGGB = 0,
  BAYER_GBRG = 1,
  BAYER_GRBG = 2,
  BAYER_BGGR = 3,
  BAYER_NONE = 4,  // the driver already delivers colour or monochrome frames
};

struct UsbIdPair {
  std::uint16_t vendor_id;
  std::uint16_t product_id;
};

// No resolution is selected in the combo box after filling it.
inline constexpr int kNoSelection = -1;

struct CameraType {
  int id;
  // Null for ids that can be detected on USB but have no driver; such ids are
  // reported as "no camera".
  const char* display_name;
  // The model driver library (file name without "lib" and ".so") and the start
  // of its export names; null for no driver (and for id 0, which the library
  // drives itself).
  const char* driver_library;
  const char* model_prefix;
  // The combo-box entries in order; the host's resolution index is the position.
  std::span<const char* const> resolutions;
  int selected_resolution;  // an index into resolutions, or kNoSelection
  BayerLayout bayer;
  bool flip;  // frames arrive mirrored vertically
  std::span<const UsbIdPair> usb_ids;

  bool HasModel() const { return display_name != nullptr; }
};

inline constexpr int kNoCamera = -1;
inline constexpr int kVideoDeviceCameraId = 0;

// All rows, in id order. Ids 19, 20 and 22 have no row.
std::span<const CameraType> CameraTypeTable();

// The row of an id, or null for an id without a row (including -1 and any
// value outside 0..37).
const CameraType* FindCameraType(int id);

// The id whose USB column holds the pair, or kNoCamera.
int CameraIdForUsbDevice(std::uint16_t vendor_id, std::uint16_t product_id);

}  // namespace camera_api
