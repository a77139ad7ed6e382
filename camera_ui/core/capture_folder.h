// The folder the next snapshot file goes to, as the camera frame shows it in
// its title: the save folder, and any folder part of the snapshot base name
// (which a time-stamped name does not use). Worked out from the names alone:
// the frame asks for it with every frame, so it looks at no file.
#pragma once

#include <string>
#include <string_view>

#include "camera_ui/core/camera_param.h"

namespace camera_ui {

// Ends with the separator.
std::string SnapshotFolder(const CameraParam& param, std::string_view save_path);

}  // namespace camera_ui
