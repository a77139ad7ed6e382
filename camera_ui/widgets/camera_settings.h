// The camera frame's settings in the program's profile: the snapshot and
// video output ("FileSave", "VideoSave"), the model's resolutions and lock (in
// the section of its display name), and the cross-hair ("Cross"). The USB
// frame neither reads nor writes the "sPath" keys: its files go to the
// program's save folder.
#pragma once

#include <string>

#include "camera_ui/core/camera_param.h"
#include "platform/wintypes.h"

namespace ui {
class Profile;
}

namespace camera_ui {

// Read when the frame is created, written when it closes.
void ReadCameraSettings(const ui::Profile& profile, CameraParam& param);
void WriteCameraSettings(ui::Profile& profile, const CameraParam& param);

// The video-device window's: the same sections with their own folders
// ("sPath", `default_folder` when unset), read at its camera start (the time
// limit is not read) and written at its camera stop (the time limit under
// "bbTimeLimit" and "TimeLimit"); no model section.
void ReadVideoDeviceSettings(const ui::Profile& profile, CameraParam& param,
                             const std::string& default_folder);
void WriteVideoDeviceSettings(ui::Profile& profile, const CameraParam& param);

// Read at every camera start, written at every camera stop.
struct CrossHairSettings {
  bool show = false;
  COLORREF colour = RGB(255, 0, 0);
};
CrossHairSettings ReadCrossHair(const ui::Profile& profile);
void WriteCrossHair(ui::Profile& profile, const CrossHairSettings& cross_hair);

}  // namespace camera_ui
