/*
 * Runs one measurement from opening the camera to saving the correction records. MeasureBackground
 * fills the camera id and image size into the result first, because Average sizes its buffers from
 * them. The averaged frames then become the flat field that is saved. Each step that fails sets
 * its own outcome and ends the run, and once Init has succeeded every return comes after UnInit.
 */
#include "tools/flatfix/core/background_measure.h"

#include <vector>

#include "camera_ui/core/back_correction.h"
#include "camera_ui/core/camera_calls.h"
#include "camera_ui/core/preview_pipeline.h"

namespace flatfix {
namespace {

// The camera's first frame may still be exposed with its old settings.
constexpr int kFramesSkipped = 1;

MeasureOutcome Average(camera_ui::CameraCalls& calls, const MeasureSettings& settings,
                       const MeasureProgress& progress, MeasureResult& result,
                       FrameAverager& averager) {
  const std::size_t bytes =
      camera_ui::PreviewBufferBytes(result.camera_id, result.width, result.height);
  std::vector<std::uint8_t> raw(bytes);
  std::vector<std::uint8_t> rgb(bytes);
  int failed = 0;
  int skipped = 0;
  // Progress is asked before each grab, failed ones included, so a camera that delivers nothing
  // can still be cancelled.
  while (averager.Frames() < settings.frames) {
    if (progress && !progress(averager.Frames(), settings.frames))
      return MeasureOutcome::kCancelled;
    if (calls.GrabFrame(raw) != 1 || calls.Decode(raw, rgb, result.width, result.height) != 1) {
      // Only failures in a row count: with a limit of 20, the twentieth ends the run, while one
      // decoded frame starts the count again.
      if (++failed >= settings.max_failed_grabs)
        return MeasureOutcome::kNoFrames;
      continue;
    }
    failed = 0;
    // Skipped frames do not count towards the average, so 8 frames take 9 successful grabs.
    if (skipped < kFramesSkipped) {
      ++skipped;
      continue;
    }
    averager.Add(rgb);
  }
  // The closing report; its answer is ignored, since nothing is left to stop.
  if (progress)
    progress(averager.Frames(), settings.frames);
  return MeasureOutcome::kDone;
}

}  // namespace

MeasureResult MeasureBackground(camera_ui::CameraCalls& calls, const MeasureSettings& settings,
                                const MeasureProgress& progress) {
  MeasureResult result;
  result.camera_id = calls.GetCameraID().id;
  // A negative id ends the run before Init is tried.
  if (result.camera_id < 0 ||
      calls.Init(static_cast<std::uint8_t>(settings.preview_resolution), nullptr, nullptr) != 1) {
    result.outcome = MeasureOutcome::kNoCamera;
    return result;
  }
  std::uint8_t team = 0;
  if (calls.GetCurrentParameterTeam(team) == 1 && team != 0)
    calls.ReadParameter(team);
  if (calls.GetImageSize(result.width, result.height) != 1 || result.width <= 0 ||
      result.height <= 0) {
    calls.UnInit();
    result.outcome = MeasureOutcome::kNoFrames;
    return result;
  }
  FrameAverager averager(result.width, result.height);
  result.outcome = Average(calls, settings, progress, result, averager);
  // The camera goes back to the window before the files are written.
  calls.UnInit();
  if (result.outcome != MeasureOutcome::kDone)
    return result;
  const std::vector<camera_ui::BackCorrPoint> points =
      ComputeFlatField(averager.Average(), result.width, result.height, settings.threshold_percent);
  if (!camera_ui::SaveBackCorrection(result.camera_id, result.width, result.height, points)) {
    result.outcome = MeasureOutcome::kNotSaved;
    return result;
  }
  result.records = points.size();
  return result;
}

}  // namespace flatfix
