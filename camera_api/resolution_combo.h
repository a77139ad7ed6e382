// Fills the host's resolution combo box for a camera id.
#pragma once

#include "camera_api/video_input_devices.h"
#include "platform/messages.h"

namespace camera_api {

// Appends the id's resolution entries (for id 0: "Support Camera", then the
// video input devices) with CB_ADDSTRING and selects the id's default entry
// with CB_SETCURSEL. Never clears the box; ids without entries add nothing.
void FillResolutionCombo(HWND combo_box, int camera_id, VideoInputDevices& devices);

}  // namespace camera_api
