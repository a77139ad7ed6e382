// The video capture devices that camera id 0 can drive, named as the user knows
// them. The resolution combo box of id 0 lists them after "Support Camera", so
// their order is the device index the host later passes back.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace camera_api {

class VideoInputDevices {
 public:
  virtual ~VideoInputDevices() = default;
  // Whether there is a video-device layer to ask.
  virtual bool Available() { return true; }
  // Friendly names in device-index order; devices without a readable name are
  // left out.
  virtual std::vector<std::string> FriendlyNames() = 0;
};

// The machine's V4L2 capture devices (or the simulated ones), in the order
// of the video-device list both camera libraries bind by.
std::unique_ptr<VideoInputDevices> MakeSystemVideoInputDevices();

}  // namespace camera_api
