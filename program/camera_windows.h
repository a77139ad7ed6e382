// The camera windows as the program provides them to the main frame: the USB
// camera window with its choice dialog, the video-device window with its
// device dialog, and the hot-plug listener. Orvex installs them at start;
// tests that start the whole program install the same.
#pragma once

class CQvViewApp;

namespace camera_ui {
class CameraCalls;
class DSCameraCalls;
}  // namespace camera_ui

// The camera libraries' calls outlive the application object.
void InstallCameraWindows(CQvViewApp& app, camera_ui::CameraCalls& usb_calls,
                          camera_ui::DSCameraCalls& video_calls);
