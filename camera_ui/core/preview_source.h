// What a camera window needs of the live video behind it, whichever camera it
// shows: whether it runs, the image size, the crop of "Video Cut", the frame
// rate a recording starts with, and the recording the shown frames go to. The
// USB window's PreviewPipeline and the video-device window's DSPreviewGrabber
// both answer it; the window thread calls it.
#pragma once

#include "camera_ui/core/crop_region.h"

namespace camera_ui {

class FrameRecorder;

class PreviewSource {
 public:
  virtual ~PreviewSource() = default;
  // The threads run and frames come.
  virtual bool IsRunning() const = 0;
  virtual int ImageWidth() const = 0;
  virtual int ImageHeight() const = 0;
  virtual CropRect Crop() const = 0;
  virtual bool CropActive() const = 0;
  virtual void SetCrop(const CropRect& crop) = 0;
  virtual void RestoreCrop() = 0;
  // Frames per second over about the last second.
  virtual float AverageFrameRate() const = 0;
  // The recording the shown frames (the crop when one is active) go to; null:
  // none. Not used after the call returns.
  virtual void SetRecorder(FrameRecorder* recorder) = 0;
};

// The size of the frames a recording takes: the crop's while one is active,
// else the image's.
struct RecordedSize {
  int width = 0;
  int height = 0;
};
inline RecordedSize RecordedFrameSize(const PreviewSource& source) {
  if (!source.CropActive())
    return {source.ImageWidth(), source.ImageHeight()};
  const CropRect crop = source.Crop();
  return {crop.Width(), crop.Height()};
}

}  // namespace camera_ui
