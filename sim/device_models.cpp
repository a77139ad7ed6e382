// Which device model simulates which camera.
#include "sim/fixed_frame_model.h"
#include "sim/simulated_bus.h"
#include "sim/xomii_model.h"

namespace sim {
namespace {

// Until the colour sensor model serves its own frames, that camera streams a
// full-size 8-bit frame (header plus 2592 x 1944 samples).
constexpr std::size_t kXavFrameBytes = 512 + 2592 * 1944;
constexpr std::uint64_t kFramePeriodMs = 40;

}  // namespace

std::unique_ptr<DeviceModel> CreateDeviceModel(CameraModel model) {
  switch (model) {
    case CameraModel::kXomII:
      return std::make_unique<XomIIModel>();
    case CameraModel::kXav:
      return std::make_unique<FixedFrameModel>(kQuorvelVendorId, kXavProductId, kXavFrameBytes,
                                               kFramePeriodMs);
    case CameraModel::kNone:
      break;
  }
  return nullptr;
}

}  // namespace sim
