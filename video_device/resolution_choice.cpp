/*
 * Reads the camera's size list once, at construction, and lets a caller label or apply its entries
 * by position. The camera is held by reference and must outlive this object.
 */
#include "video_device/resolution_choice.h"

#include <algorithm>

namespace video_device {

ResolutionChoice::ResolutionChoice(DsCamera& camera)
    : camera_(camera), sizes_(camera.AvailableSizes()) {
  const auto found = std::ranges::find(sizes_, camera.CurrentSize());
  current_ = found == sizes_.end() ? -1 : static_cast<int>(found - sizes_.begin());
}

std::string ResolutionChoice::Label(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= sizes_.size())
    return {};
  const FrameSize& size = sizes_[static_cast<std::size_t>(index)];
  return std::to_string(size.width) + " x " + std::to_string(size.height);
}

bool ResolutionChoice::Apply(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= sizes_.size())
    return false;
  if (!camera_.ChangeResolution(sizes_[static_cast<std::size_t>(index)]))
    return false;
  // Set only after the camera accepted, so a refusal leaves the former selection in place.
  current_ = index;
  return true;
}

}  // namespace video_device
