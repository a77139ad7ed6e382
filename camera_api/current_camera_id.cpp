/*
 * Defines the one shared current camera id, which starts as kNoCamera.
 */
#include "camera_api/current_camera_id.h"

#include "camera_api/camera_type_table.h"

namespace camera_api {

std::atomic<int> CurrentCameraId{kNoCamera};

}  // namespace camera_api
