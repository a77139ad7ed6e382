/*
 * Answers for camera id 0 from the current V4L2 layer and its capture device list, querying both
 * anew on each call and caching nothing; names keep the list's order because position serves as
 * the device index.
 */
#include "camera_api/video_input_devices.h"

#include "video_device/video_device_list.h"

namespace camera_api {
namespace {

class V4l2VideoInputDevices final : public VideoInputDevices {
 public:
  bool Available() override { return video_device::CurrentV4l2Io().Available(); }
  std::vector<std::string> FriendlyNames() override {
    std::vector<std::string> names;
    for (auto& device : video_device::ListVideoCaptureDevices(video_device::CurrentV4l2Io()))
      names.push_back(std::move(device.name));
    return names;
  }
};

}  // namespace

std::unique_ptr<VideoInputDevices> MakeSystemVideoInputDevices() {
  return std::make_unique<V4l2VideoInputDevices>();
}

}  // namespace camera_api
