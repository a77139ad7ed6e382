/*
 * Rules out a stopped preview, an unwritable folder and a missing frame, in that order, before the
 * library is asked to write a copy of the frame; each case gets its own result, and the path is
 * set in all of them.
 */
#include "camera_ui/capture/ds_snapshot_saver.h"

#include <cerrno>

#include "camera_ui/capture/capture_file_name.h"
#include "camera_ui/core/ds_camera_calls.h"
#include "camera_ui/core/ds_preview_grabber.h"

namespace camera_ui {

SnapshotOutcome DSSnapshotSaver::Save(const std::string& path, const CameraParam& param) {
  SnapshotOutcome outcome;
  outcome.path = path;
  if (grabber_.GetRunState() != DSPreviewGrabber::kRunning) {
    outcome.result = SnapshotOutcome::kNotRunning;
    return outcome;
  }
  if (std::optional<std::string> problem = FolderWriteProblem(path)) {
    outcome.result = SnapshotOutcome::kFolderNotWritable;
    outcome.reason = std::move(*problem);
    return outcome;
  }
  const std::optional<DSPreviewGrabber::Shot> shot = grabber_.CopyShot();
  if (!shot) {
    outcome.result = SnapshotOutcome::kNoFrame;
    return outcome;
  }
  // The library answers 0 or 1; the system's reason is what it left in errno.
  errno = 0;
  const int saved = calls_.ImageSave(shot->pixels, static_cast<int>(param.Snap.uiFiletype),
                                     shot->width, shot->height, path.c_str());
  // Copied at once, since the stat call inside FileExists can overwrite errno.
  const int error = errno;
  // An answer of 1 isn't enough: a file must also be found at the path.
  outcome.result =
      saved == 1 && FileExists(path) ? SnapshotOutcome::kWritten : SnapshotOutcome::kWriteFailed;
  if (!outcome.Written())
    outcome.reason = SystemReason(error);
  return outcome;
}

}  // namespace camera_ui
