// Camera id 0 inside the camera library: any video capture device, driven
// through the capture object (CDSCaptureWnd). The exports of id 0 land here;
// they are serialised with each other, while frames arrive on the capture
// thread.
#pragma once

#include "camera_api/video_input_devices.h"
#include "platform/messages.h"

namespace camera_api {

// Adds the name of every video capture device to the combo box; their count,
// or -1 when there is no video-device layer.
int DirectShowListDevices(HWND combo_box, VideoInputDevices& devices);

// Creates the capture object when there is none and builds its chain for
// device `index` shown in `owner`. 1 when a new chain was built; 0 when one is
// built already or the build failed (the object then stays, flagged built,
// until DirectShowUnInit).
int DirectShowInit(HWND parent, BYTE index, HWND owner);
// 1 when streaming started; 0 without a capture object, after a failed build,
// or when streaming does not start.
int DirectShowPlay();
// 1 when a stream was stopped; 0 without a usable capture object.
int DirectShowStop();
// Tears the chain down and deletes the capture object. 1.
int DirectShowUnInit();
// Asks for the next frame as `base_name` + ".bmp". 1 when asked; 0 without a
// streaming capture object.
int DirectShowCaptureFile(const char* base_name);

}  // namespace camera_api
