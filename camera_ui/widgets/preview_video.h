// What a preview window needs of the video behind it, whichever camera it
// shows: whether it runs, the image size and the crop of "Video Cut". The USB
// window's PreviewPipeline and the video-device window's DSPreviewGrabber
// both answer it; the window thread calls it.
#pragma once

#include "camera_ui/core/crop_region.h"

namespace camera_ui {

class PreviewVideo {
 public:
  virtual ~PreviewVideo() = default;
  // The threads run and frames come.
  virtual bool IsRunning() const = 0;
  virtual int ImageWidth() const = 0;
  virtual int ImageHeight() const = 0;
  virtual CropRect Crop() const = 0;
  virtual bool CropActive() const = 0;
  virtual void SetCrop(const CropRect& crop) = 0;
  virtual void RestoreCrop() = 0;
};

}  // namespace camera_ui
