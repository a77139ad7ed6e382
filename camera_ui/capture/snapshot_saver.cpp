/*
 * Turns a snapshot request into a file: it checks the folder and the preview's state, then picks a
 * writer from the model, the file type and the crop. Two writers pass a copied frame to the
 * library while the preview goes on; the other two stop the preview threads, let the driver
 * capture to a file and start the threads again. Save judges the result in one place for all four.
 * PrepareShot restarts a long exposure and returns the time to wait, and SaveFine wraps Save in
 * temporary camera settings.
 */
#include "camera_ui/capture/snapshot_saver.h"

#include <cerrno>
#include <vector>

#include "camera_ui/core/camera_calls.h"
#include "camera_ui/core/crop_region.h"
#include "camera_ui/core/preview_pipeline.h"

namespace camera_ui {
namespace {

// The drivers capture raw files at their full data width, in speed mode 1.
constexpr int kCaptureSpeedMode = 1;
// Fine mode of long-exposure snapshots: speed mode and analog gain.
constexpr int kFineSpeedMode = 3;
constexpr int kFineGain = 171;

// Models whose long-exposure shots are written at once, with a "Wait a
// moment!" dialog over the frame: their drivers wait out the exposure
// themselves.
bool WritesLongExposureAtOnce(int type) {
  // Types outside 9 to 37 count as writing at once, so 8 and 38 give true while 16 falls to the
  // default and gives false. Types 36 and 37 also reach the default, but PrepareShot has returned
  // for them before it asks.
  if (type < 9 || type > 37)
    return true;
  switch (type) {
    case 15:
    case 18:
    case 19:
    case 20:
    case 22:
    case 25:
    case 26:
    case 27:
    case 28:
    case 29:
    case 30:
    case 31:
    case 34:
    case 35:
      return true;
    default:
      return false;
  }
}

// Models whose long exposures need no wait: their drivers return the frame
// when it is there.
bool WaitsOwnExposure(int type) {
  return type == 36 || type == 37;
}

}  // namespace

ShotWait SnapshotSaver::PrepareShot(const CameraParam& param) {
  if (!param.bLongExposure || WaitsOwnExposure(param.nType))
    return {};
  // The exposure under way restarts, so the frame written is a whole one.
  pipeline_.StopThreads();
  pipeline_.StartThreads();
  pipeline_.SetSkipNext();
  // Stays 0 if the call does not fill it in, and the caller then gets a wait of 0 ms.
  unsigned exposure_ms = 0;
  calls_.GetExposureTime(exposure_ms);
  return {WritesLongExposureAtOnce(param.nType), exposure_ms};
}

SnapshotOutcome SnapshotSaver::SaveFine(const std::string& path, const CameraParam& param) {
  unsigned exposure_ms = 0;
  std::uint16_t gain = 0;
  std::uint8_t speed_mode = 0;
  // All three settings are read before the first is changed, since these values are what gets
  // restored after the write.
  calls_.GetExposureTime(exposure_ms);
  calls_.GetAnalogGain(gain);
  calls_.GetSpeedMode(speed_mode);
  calls_.SetSpeedMode(kFineSpeedMode);
  calls_.SetAnalogGain(kFineGain);
  calls_.SetExposureTime(exposure_ms);
  // Save returns its failures in the outcome, so the settings below are put back after a failed
  // write too. The exposure time is set last in both directions, after speed mode and gain.
  SnapshotOutcome outcome = Save(path, param);
  calls_.SetSpeedMode(speed_mode);
  calls_.SetAnalogGain(gain);
  calls_.SetExposureTime(exposure_ms);
  return outcome;
}

SnapshotOutcome SnapshotSaver::Save(const std::string& path, const CameraParam& param) {
  SnapshotOutcome outcome;
  outcome.path = path;
  // Checked before anything touches the camera, so an unwritable folder never interrupts the
  // preview.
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
      // Cleared so that a value left by some earlier call is not reported as the reason for this
      // failure.
      errno = 0;
      result = SaveFrame(path, file_type, frame, writer == SnapshotWriter::kSaveCrop) ? 1 : 0;
      error = errno;
      break;
    }
    case SnapshotWriter::kCaptureFrame:
      // The driver gets the base name and adds the extension itself, so the outcome must name that
      // file for the existence check below to look in the right place.
      outcome.path = base + SnapshotExtension(writer, file_type);
      result = CaptureFrame(base, file_type, param, error);
      break;
    case SnapshotWriter::kCaptureAtSize:
      outcome.path = base + SnapshotExtension(writer, file_type);
      result = CaptureAtSize(base, file_type, param, error);
      break;
  }
  // Both conditions are needed: a result of 1 without a file counts as a failure, and so does a
  // file that is there when the result is not 1.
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
  // Three bytes per pixel with no room for row padding: a 640 x 480 crop takes 921600 bytes. The
  // cast comes first so the product is computed in size_t.
  std::vector<std::uint8_t> cut(static_cast<std::size_t>(region.Width()) * region.Height() * 3);
  CopyCropRegion(region, frame, pipeline_.Width(), pipeline_.Height(), cut);
  return calls_.Save(file_type, path.c_str(), cut, region.Width(), region.Height()) == 1;
}

int SnapshotSaver::CaptureFrame(const std::string& base, unsigned file_type,
                                const CameraParam& param, int& error) {
  pipeline_.StopThreads();
  std::uint8_t speed_mode = 0;
  // Remembers whether the read worked. If it failed, speed_mode is still 0, and writing that back
  // would set a mode the camera never reported.
  const bool had_speed_mode = calls_.GetSpeedMode(speed_mode) == 1;
  calls_.SetSpeedMode(kCaptureSpeedMode);
  calls_.SetDataWide(1);
  errno = 0;
  const int result =
      calls_.CaptureFile(base.c_str(), static_cast<int>(file_type), param.byCaptureRes);
  // Saved before the restoring calls below, which could overwrite errno. The preview threads start
  // again only after data width and speed mode are back.
  error = errno;
  calls_.SetDataWide(0);
  if (had_speed_mode)
    calls_.SetSpeedMode(speed_mode);
  pipeline_.StartThreads();
  return result;
}

int SnapshotSaver::CaptureAtSize(const std::string& base, unsigned file_type,
                                 const CameraParam& param, int& error) {
  // Unlike CaptureFrame, this leaves speed mode and data width as they are; only the threads are
  // stopped around the call.
  pipeline_.StopThreads();
  errno = 0;
  const int result =
      calls_.CaptureFile(base.c_str(), static_cast<int>(file_type), param.byCaptureRes);
  error = errno;
  pipeline_.StartThreads();
  return result;
}

}  // namespace camera_ui
