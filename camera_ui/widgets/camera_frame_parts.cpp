// The areas every USB camera frame is built from, beside its own work. Each
// area adds its extension maker here, and the region selection its maker.
#include "camera_ui/core/camera_calls.h"
#include "camera_ui/widgets/balance_commands.h"
#include "camera_ui/widgets/camera_dialogs_area.h"
#include "camera_ui/widgets/camera_frame.h"
#include "camera_ui/widgets/camera_frame_extension.h"
#include "camera_ui/widgets/capture_area.h"
#include "camera_ui/widgets/capture_settings_area.h"
#include "camera_ui/widgets/exposure_area.h"
#include "camera_ui/widgets/region_select_dlg.h"
#include "camera_ui/widgets/region_selector.h"

namespace camera_ui {

CameraFrameParts DefaultCameraFrameParts() {
  CameraFrameParts parts;
  parts.extensions.push_back(MakeExposureArea);
  parts.extensions.push_back(
      [](CCameraFrame& frame) { return std::make_unique<CaptureArea>(frame); });
  parts.extensions.push_back([](CCameraFrame& frame) { return MakeBalanceCommands(frame); });
  parts.extensions.push_back(MakeCameraDialogsArea);
  parts.extensions.push_back([](CCameraFrame& frame) {
    return std::make_unique<CaptureSettingsArea>(frame, [&calls = frame.Calls()] {
      CSaveConfigDlg::Options options;
      options.fill_resolution_list = [&calls](HWND list) { return calls.Registerpixel(list); };
      return options;
    });
  });
  parts.make_region_selector = [] { return std::make_unique<RegionSelectDialogSelector>(); };
  return parts;
}

}  // namespace camera_ui
