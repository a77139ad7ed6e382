#include "camera_api/resolution_combo.h"

#include "camera_api/camera_type_table.h"
#include "camera_api/directshow_backend.h"

namespace camera_api {
namespace {

void AddString(HWND combo_box, const char* text) {
  // The send is synchronous, so the text outlives the receiver's copy of it.
  SendMessage(combo_box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

}  // namespace

void FillResolutionCombo(HWND combo_box, int camera_id, VideoInputDevices& devices) {
  const CameraType* row = FindCameraType(camera_id);
  if (row == nullptr)
    return;
  for (const char* entry : row->resolutions)
    AddString(combo_box, entry);
  if (camera_id == kVideoDeviceCameraId)
    DirectShowListDevices(combo_box, devices);
  if (row->selected_resolution != kNoSelection) {
    SendMessage(combo_box, CB_SETCURSEL, static_cast<WPARAM>(row->selected_resolution), 0);
  }
}

}  // namespace camera_api
