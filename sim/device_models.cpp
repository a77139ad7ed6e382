// Which device model simulates which camera.
#include "sim/fixed_frame_model.h"
#include "sim/simulated_bus.h"

namespace sim {
namespace {

// Until the sensor models serve each mode's own frames, both cameras stream a
// full-size 8-bit frame (header plus 1360 x 1024 or 2592 x 1944 samples).
constexpr std::size_t kXomIIFrameBytes = 512 + 1360 * 1024;
constexpr std::size_t kXavFrameBytes = 512 + 2592 * 1944;
constexpr std::uint64_t kFramePeriodMs = 40;

}  // namespace

std::unique_ptr<DeviceModel> CreateDeviceModel(CameraModel model) {
  switch (model) {
    case CameraModel::kXomII:
      return std::make_unique<FixedFrameModel>(kQuorvelVendorId, kXomIIProductId, kXomIIFrameBytes,
                                               kFramePeriodMs);
    case CameraModel::kXav:
      return std::make_unique<FixedFrameModel>(kQuorvelVendorId, kXavProductId, kXavFrameBytes,
                                               kFramePeriodMs);
    case CameraModel::kNone:
      break;
  }
  return nullptr;
}

}  // namespace sim
