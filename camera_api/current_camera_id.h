// The camera id that every QvVCamera export answers for.
#pragma once

#include <atomic>

namespace camera_api {

// -1 until a camera is detected or chosen. Written by QvVCamera_ReflashCamera,
// QvVCamera_SetCamera and QvVCameraGetCameraID (which resets ids without a
// model), read by every dispatching export from the host's camera threads.
// The host writes it only while no camera runs; the atomic only keeps those
// reads well defined, it orders nothing.
extern std::atomic<int> CurrentCameraId;

}  // namespace camera_api
