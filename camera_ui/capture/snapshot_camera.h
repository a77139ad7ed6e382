// How the camera behind a window takes a snapshot, as the window's capture
// area asks for it: what the window waits for before the file is written,
// and the writing itself, checked before it counts as written (what is
// reported exists). The USB window's SnapshotSaver (the camera library, with
// long exposures and the fine mode) and the video-device window's
// DSSnapshotSaver (the video-device library) answer it, on the window's
// thread.
#pragma once

#include <optional>
#include <string>

#include "camera_ui/core/camera_param.h"

namespace camera_ui {

struct SnapshotOutcome {
  enum Result {
    kWritten,
    kFolderNotWritable,  // missing or read-only folder
    kNotRunning,         // the preview was stopped
    kNoFrame,            // nothing decoded yet
    kNoWriter,           // the model writes no snapshots
    kWriteFailed,        // the writer failed or left no file
  };
  Result result = kWriteFailed;
  // The file written (its extension may be the driver's own), or the file
  // that was meant.
  std::string path;
  // Why the folder could not take it or the write failed, as the system
  // said (empty when it said nothing).
  std::string reason;

  bool Written() const { return result == kWritten; }
};

// What the window does between asking for a shot and writing it.
struct ShotWait {
  // Written at once, under a busy "Wait a moment!" dialog; else the window's
  // progress dialog ticks first and the file is written when the wait is
  // over.
  bool at_once = false;
  // A long exposure under way (ms), which the wait lasts out.
  std::optional<unsigned> exposure_ms;
};

class SnapshotCamera {
 public:
  virtual ~SnapshotCamera() = default;
  // Readies the camera for a shot of the record's settings.
  virtual ShotWait PrepareShot(const CameraParam& param) = 0;
  // Writes the shot at `path` as param.Snap.uiFiletype.
  virtual SnapshotOutcome Save(const std::string& path, const CameraParam& param) = 0;
  // The same with the camera in its fine mode for the write, where the model
  // has one.
  virtual SnapshotOutcome SaveFine(const std::string& path, const CameraParam& param) {
    return Save(path, param);
  }
};

// Why no file can be made in the folder of a path (missing, not a folder, not
// writable), as the system says it; nothing when files can be made there.
std::optional<std::string> FolderWriteProblem(const std::string& path);
// The system's text for an errno value; empty for 0.
std::string SystemReason(int error);
// Whether the folder of a path exists and files can be made in it.
bool FolderWritable(const std::string& path);

}  // namespace camera_ui
