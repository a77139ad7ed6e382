// Writes one snapshot of a camera window, on the window's thread, the way the
// camera model wants it: the crop or the whole of the last decoded frame
// through the camera library, or a capture of the driver's own (the preview's
// threads stop around it, since the capture reads the camera itself). The
// file is checked before it counts as written: what is reported exists.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "camera_ui/capture/capture_file_name.h"
#include "camera_ui/core/camera_param.h"

namespace camera_ui {

class CameraCalls;
class PreviewPipeline;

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

class SnapshotSaver {
 public:
  // The calls and the pipeline outlive the saver.
  SnapshotSaver(CameraCalls& calls, PreviewPipeline& pipeline)
      : calls_(calls), pipeline_(pipeline) {}

  // Writes the snapshot at `path` (the driver's captures take the path
  // without its extension and add their own) as param.Snap.uiFiletype.
  SnapshotOutcome Save(const std::string& path, const CameraParam& param);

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

// Why no file can be made in the folder of a path (missing, not a folder, not
// writable), as the system says it; nothing when files can be made there.
std::optional<std::string> FolderWriteProblem(const std::string& path);
// The system's text for an errno value; empty for 0.
std::string SystemReason(int error);
// Whether the folder of a path exists and files can be made in it.
bool FolderWritable(const std::string& path);

}  // namespace camera_ui
