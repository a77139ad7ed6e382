// The video capture devices of the machine, in the one order both camera
// libraries use for listing and for binding: /dev/video<N> by N, keeping only
// nodes that capture video by streaming (a camera's metadata node, an output
// or a memory-to-memory node is left out). The device index the user picks
// from a list is the position in this list.
#pragma once

#include <string>
#include <vector>

#include "video_device/v4l2_io.h"

namespace video_device {

struct VideoDeviceInfo {
  std::string path;  // "/dev/video2"
  std::string name;  // the driver's card name, as the user knows the camera
};

std::vector<VideoDeviceInfo> ListVideoCaptureDevices(V4l2Io& io);

// The path of the device at `index` of that list; empty when there is none.
std::string VideoDevicePathAt(V4l2Io& io, int index);

}  // namespace video_device
