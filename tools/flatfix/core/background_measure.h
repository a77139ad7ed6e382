// Flatfix's measurement of a camera's background: it opens the camera as the
// camera window does (the preview resolution, the current parameter team),
// averages decoded frames of the empty field, writes the correction records
// for the camera and image size, and closes the camera again, whatever
// happened.
#pragma once

#include <cstddef>
#include <functional>

#include "tools/flatfix/core/flat_field.h"

namespace camera_ui {
class CameraCalls;
}

namespace flatfix {

struct MeasureSettings {
  int preview_resolution = 0;
  int frames = 8;
  int threshold_percent = kDefaultThresholdPercent;
  // Failed grabs in a row before the measurement gives up.
  int max_failed_grabs = 20;
};

enum class MeasureOutcome { kDone, kCancelled, kNoCamera, kNoFrames, kNotSaved };

struct MeasureResult {
  MeasureOutcome outcome = MeasureOutcome::kNoCamera;
  int camera_id = -1;
  int width = 0;
  int height = 0;
  std::size_t records = 0;
};

// Frames averaged so far of the total; false asks to stop.
using MeasureProgress = std::function<bool(int done, int total)>;

MeasureResult MeasureBackground(camera_ui::CameraCalls& calls, const MeasureSettings& settings,
                                const MeasureProgress& progress = {});

}  // namespace flatfix
