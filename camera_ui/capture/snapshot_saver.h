// Writes one snapshot of a USB camera window, on the window's thread, the way
// the camera model wants it: the crop or the whole of the last decoded frame
// through the camera library, or a capture of the driver's own (the preview's
// threads stop around it, since the capture reads the camera itself). Before
// the shot a long exposure under way is restarted, so the frame written is a
// whole one; the fine mode takes its own speed mode and gain for the write.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "camera_ui/capture/capture_file_name.h"
#include "camera_ui/capture/snapshot_camera.h"
#include "camera_ui/core/camera_param.h"

namespace camera_ui {

class CameraCalls;
class PreviewPipeline;

class SnapshotSaver final : public SnapshotCamera {
 public:
  // The calls and the pipeline outlive the saver.
  SnapshotSaver(CameraCalls& calls, PreviewPipeline& pipeline)
      : calls_(calls), pipeline_(pipeline) {}

  ShotWait PrepareShot(const CameraParam& param) override;
  // Writes the snapshot at `path` (the driver's captures take the path
  // without its extension and add their own) as param.Snap.uiFiletype.
  SnapshotOutcome Save(const std::string& path, const CameraParam& param) override;
  // Speed mode 3 and gain 171 at the exposure read for the write; the
  // camera's own settings come back afterwards.
  SnapshotOutcome SaveFine(const std::string& path, const CameraParam& param) override;

 private:
  // `frame` is the snapshot copy of the last decoded frame.
  bool SaveFrame(const std::string& path, unsigned file_type, std::span<const std::uint8_t> frame,
                 bool crop);
  // The driver's captures; `error` gets what errno was right after the call.
  int CaptureFrame(const std::string& base, unsigned file_type, const CameraParam& param,
                   int& error);
  int CaptureAtSize(const std::string& base, unsigned file_type, const CameraParam& param,
                    int& error);

  CameraCalls& calls_;
  PreviewPipeline& pipeline_;
};

}  // namespace camera_ui
