/*
 * Offers each command or message to the extensions in the order they were added and stops at the
 * first that takes it. Handles sends a probe update down the same path, so order and outcome match
 * real routing.
 */
#include "camera_ui/widgets/camera_frame_extension.h"

namespace camera_ui {

bool CameraFrameExtensions::OnCmdMsg(UINT id, ui::CommandUpdate* update) const {
  for (const auto& extension : extensions_) {
    if (extension->OnCmdMsg(id, update))
      return true;
  }
  return false;
}

bool CameraFrameExtensions::Handles(UINT command) const {
  ui::CommandUpdate probe(command, ui::CommandUpdate::Kind::kProbe);
  return OnCmdMsg(command, &probe);
}

std::optional<LRESULT> CameraFrameExtensions::OnMessage(const platform::Message& message) const {
  for (const auto& extension : extensions_) {
    if (auto result = extension->OnMessage(message))
      return result;
  }
  return std::nullopt;
}

}  // namespace camera_ui
