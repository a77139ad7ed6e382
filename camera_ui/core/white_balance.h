// The white and black balance of the USB camera windows without widgets: the
// camera's one-shot automatic white balance read back into the settings
// record, the model's fixed black-balance gains, and the program's own white
// balance from a region of the live picture.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "camera_ui/core/camera_param.h"
#include "camera_ui/core/crop_region.h"

namespace camera_ui {

class CameraCalls;

// Colour gains of the camera (64 = unity).
struct WhiteBalanceGains {
  int red = 64;
  int green = 64;
  int blue = 64;
  bool operator==(const WhiteBalanceGains&) const = default;
};

// The range the camera takes its colour gains in.
constexpr int kMinColourGain = 20;
constexpr int kMaxColourGain = 200;

// Bytes in front of the samples of a raw frame (the frame marker).
constexpr std::size_t kRawFrameHeaderBytes = 512;

// Asks the camera for one automatic white balance, gives it `settle_ms` on the
// clock and reads its gains into the record. The camera's answer to the
// request is returned; the gains are read whatever it was.
int RunAutoWhiteBalance(CameraParam& param, CameraCalls& calls, std::uint64_t settle_ms);

// The model's black balance: colour enhancement off and the model's
// black-balance gains as the white-balance gains. False (nothing changed)
// for a model without black-balance gains.
bool ApplyBlackBalance(CameraParam& param, CameraCalls& calls);

// The image pixels (top-down) under a selection on the drawing surface. The
// surface shows `shown` (the crop, or the whole image) scaled to its size, so
// each axis is scaled by its own factor and the result lies inside `shown`.
// The selection's corners may come in any order; an empty selection gives an
// empty rectangle.
CropRect MapSelectionToImage(const SurfaceSelection& selection, int surface_width,
                             int surface_height, const CropRect& shown);

// The gains that make the region (top-down image pixels) of a raw Bayer frame
// grey: the frame's samples (after its header) are spread into RGB24 and
// demosaicked, the region's channels averaged to B, G, R (each at least 1),
// and red = G x 64 / R, blue = G x 64 / B, green 64, limited to the camera's
// range. Nothing for an empty region, a layout without a Bayer pattern (4) or
// a frame shorter than its samples.
std::optional<WhiteBalanceGains> AreaWhiteBalanceGains(std::span<const std::uint8_t> raw_frame,
                                                       int width, int height, int layout,
                                                       const CropRect& region);

}  // namespace camera_ui
