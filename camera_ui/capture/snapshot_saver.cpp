#include "camera_ui/capture/snapshot_saver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

#include "camera_ui/core/camera_calls.h"
#include "camera_ui/core/crop_region.h"
#include "camera_ui/core/preview_pipeline.h"

namespace camera_ui {
namespace {

// The drivers capture raw files at their full data width, in speed mode 1.
constexpr int kCaptureSpeedMode = 1;

}  // namespace

std::string SystemReason(int error) {
  return error != 0 ? std::generic_category().message(error) : std::string();
}

std::optional<std::string> FolderWriteProblem(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0)
    return SystemReason(errno);
  if (!S_ISDIR(info.st_mode))
    return SystemReason(ENOTDIR);
  if (::access(folder.c_str(), W_OK) != 0)
    return SystemReason(errno);
  return std::nullopt;
}

bool FolderWritable(const std::string& path) {
  return !FolderWriteProblem(path);
}

SnapshotOutcome SnapshotSaver::Save(const std::string& path, const CameraParam& param) {
  SnapshotOutcome outcome;
  outcome.path = path;
  if (std::optional<std::string> problem = FolderWriteProblem(path)) {
    outcome.result = SnapshotOutcome::kFolderNotWritable;
    outcome.reason = std::move(*problem);
    return outcome;
  }
  if (pipeline_.GetRunState() != PreviewPipeline::kRunning) {
    outcome.result = SnapshotOutcome::kNotRunning;
    return outcome;
  }
  const unsigned file_type = param.Snap.uiFiletype;
  const SnapshotWriter writer =
      ChooseSnapshotWriter(param.nType, file_type, pipeline_.CropActive());
  const std::string base = CutExtension(path);
  int result = 0;
  // The libraries answer 0 or 1; the system's reason for a failure is what
  // their last call left in errno.
  int error = 0;
  switch (writer) {
    case SnapshotWriter::kNothing:
      outcome.result = SnapshotOutcome::kNoWriter;
      return outcome;
    case SnapshotWriter::kSaveCrop:
    case SnapshotWriter::kSaveFrame: {
      const std::vector<std::uint8_t> frame = pipeline_.CopySnapshot();
      if (frame.empty()) {
        outcome.result = SnapshotOutcome::kNoFrame;
        return outcome;
      }
      errno = 0;
      result = SaveFrame(path, file_type, frame, writer == SnapshotWriter::kSaveCrop) ? 1 : 0;
      error = errno;
      break;
    }
    case SnapshotWriter::kCaptureFrame:
      outcome.path = base + SnapshotExtension(writer, file_type);
      result = CaptureFrame(base, file_type, param, error);
      break;
    case SnapshotWriter::kCaptureAtSize:
      outcome.path = base + SnapshotExtension(writer, file_type);
      result = CaptureAtSize(base, file_type, param, error);
      break;
  }
  outcome.result = result == 1 && FileExists(outcome.path) ? SnapshotOutcome::kWritten
                                                           : SnapshotOutcome::kWriteFailed;
  if (!outcome.Written())
    outcome.reason = SystemReason(error);
  return outcome;
}

bool SnapshotSaver::SaveFrame(const std::string& path, unsigned file_type,
                              std::span<const std::uint8_t> frame, bool crop) {
  if (!crop)
    return calls_.Save(file_type, path.c_str(), frame, pipeline_.Width(), pipeline_.Height()) == 1;
  const CropRect region = pipeline_.Crop();
  std::vector<std::uint8_t> cut(static_cast<std::size_t>(region.Width()) * region.Height() * 3);
  CopyCropRegion(region, frame, pipeline_.Width(), pipeline_.Height(), cut);
  return calls_.Save(file_type, path.c_str(), cut, region.Width(), region.Height()) == 1;
}

int SnapshotSaver::CaptureFrame(const std::string& base, unsigned file_type,
                                const CameraParam& param, int& error) {
  pipeline_.StopThreads();
  std::uint8_t speed_mode = 0;
  const bool had_speed_mode = calls_.GetSpeedMode(speed_mode) == 1;
  calls_.SetSpeedMode(kCaptureSpeedMode);
  calls_.SetDataWide(1);
  errno = 0;
  const int result =
      calls_.CaptureFile(base.c_str(), static_cast<int>(file_type), param.byCaptureRes);
  error = errno;
  calls_.SetDataWide(0);
  if (had_speed_mode)
    calls_.SetSpeedMode(speed_mode);
  pipeline_.StartThreads();
  return result;
}

int SnapshotSaver::CaptureAtSize(const std::string& base, unsigned file_type,
                                 const CameraParam& param, int& error) {
  pipeline_.StopThreads();
  errno = 0;
  const int result =
      calls_.CaptureFile(base.c_str(), static_cast<int>(file_type), param.byCaptureRes);
  error = errno;
  pipeline_.StartThreads();
  return result;
}

}  // namespace camera_ui
