// What the resolution dialog shows and does, without the dialog: the sizes
// the camera offers, the one it streams at, and switching to another.
#pragma once

#include <string>
#include <vector>

#include "video_device/ds_camera.h"

namespace video_device {

class ResolutionChoice {
 public:
  explicit ResolutionChoice(DsCamera& camera);

  const std::vector<FrameSize>& Sizes() const { return sizes_; }
  // The position of the current size, or -1 when the list lacks it.
  int CurrentIndex() const { return current_; }
  // "1920 x 1080".
  std::string Label(int index) const;
  // Switches the camera to the size at `index`; false when it refused (the
  // old size streams on) or the index is out of range.
  bool Apply(int index);

 private:
  DsCamera& camera_;
  std::vector<FrameSize> sizes_;
  int current_ = -1;
};

}  // namespace video_device
