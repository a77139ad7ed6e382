// The two modal dialogs of the video-device library, behind a Qt-free
// interface: the exports call these, and the Qt side defines them. Each
// returns 1 when the user confirmed and the change took, else 0 (also when
// no dialog can be shown: no camera ready, or no Qt application running).
#pragma once

#include "video_device/ds_camera.h"

namespace video_device {

int RunResolutionDialog(DsCamera& camera);
int RunPropertyDialog(DsCamera& camera);
// Ends the dialog that runs now, as cancelled, without putting anything back
// on the camera: the camera is going (its window closes, the device left).
void EndCameraDialogs();

}  // namespace video_device
