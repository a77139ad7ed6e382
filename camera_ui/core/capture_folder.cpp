/*
 * Joins the save path and the base name as text and keeps what precedes the last slash, slash
 * included.
 */
#include "camera_ui/core/capture_folder.h"

namespace camera_ui {

std::string SnapshotFolder(const CameraParam& param, std::string_view save_path) {
  std::string base(save_path);
  if (!base.empty() && base.back() != '/')
    base += '/';
  if (!param.Snap.bTimeStamp)
    base += param.Snap.sFilename;
  // With no slash at all, npos + 1 wraps to 0 and the result is empty.
  return base.substr(0, base.rfind('/') + 1);
}

}  // namespace camera_ui
