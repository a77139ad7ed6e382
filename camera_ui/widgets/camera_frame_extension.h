// How the camera frame's further areas join it: snapshots and recording,
// exposure pop-ups and software auto exposure, the property and capture
// settings dialogs, the balance commands and background correction. Each area
// is one extension object the frame makes when it is created; the frame routes
// commands to it (after its own), hands it the messages it does not handle
// itself, and calls it at the steps of its own work that belong to the area.
// A command nobody handles stays disabled, so an area that is not there yet
// leaves its buttons greyed.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/messages.h"
#include "ui/framework/command_target.h"

class CCameraFrame;

namespace camera_ui {

class RegionSelector;

class CameraFrameExtension : public ui::CommandTarget {
 public:
  // Commands and update handlers: ui::CommandTarget::OnCmdMsg.

  // A message to the frame that the frame does not handle itself
  // (WM_CAMERA_SNAP, WM_SET_EXPOSURE, WM_PROPERTY_DLG_CLOSED ...); nothing
  // when it is not this area's.
  virtual std::optional<LRESULT> OnMessage(const platform::Message&) { return std::nullopt; }

  // The camera has started (the end of WM_CAMERA_INIT), or is about to stop
  // (WM_CAMERA_UNINIT, before the preview stops: a recording ends here).
  virtual void OnCameraStarted() {}
  virtual void OnCameraStopping() {}

  // The frame is closing: pop-ups go, a recording stops (and clears the
  // frame's recording flag). Dialogs are closed afterwards by their closed
  // messages, which the frame sends itself.
  virtual void OnFrameClosing() {}

  // The exposure read back from the camera (ms) is applied: the speed mode
  // follows it, a long exposure restarts. False when this area does not apply
  // exposures; the frame then only keeps the value in its record.
  virtual bool ApplyExposure(bool /*auto_speed*/, unsigned /*ms*/) { return false; }

  // One step of the software auto exposure for a frame's brightness: 0 when
  // the exposure has settled, 1 when a new one was set; nothing when this
  // area does not run it.
  virtual std::optional<int> SoftwareAutoExposure(int /*brightness*/) { return std::nullopt; }

  // The record changed outside the area (parameters refreshed, the software
  // auto exposure settled): open dialogs and pop-ups show it again.
  virtual void OnParamsChanged() {}
};

// The areas a camera frame hosts, in the order they joined it: a command or
// a message goes to the first that takes it; the frame's steps reach each.
class CameraFrameExtensions {
 public:
  using List = std::vector<std::unique_ptr<CameraFrameExtension>>;

  void Add(std::unique_ptr<CameraFrameExtension> extension) {
    extensions_.push_back(std::move(extension));
  }
  void Clear() { extensions_.clear(); }
  const List& All() const { return extensions_; }
  List::const_iterator begin() const { return extensions_.begin(); }
  List::const_iterator end() const { return extensions_.end(); }

  // A command or its update handler; false when no area has it.
  bool OnCmdMsg(UINT id, ui::CommandUpdate* update) const;
  // Whether an area handles the command.
  bool Handles(UINT command) const;
  // A message of the frame's that an area handles.
  std::optional<LRESULT> OnMessage(const platform::Message& message) const;

 private:
  List extensions_;
};

// What a new camera frame gets from the program: the areas it is made of and
// how it asks for a screen rectangle.
struct CameraFrameParts {
  std::vector<std::function<std::unique_ptr<CameraFrameExtension>(CCameraFrame&)>> extensions;
  std::function<std::unique_ptr<RegionSelector>()> make_region_selector;
};

// The parts the program builds every camera frame with (camera_frame_parts.cpp).
CameraFrameParts DefaultCameraFrameParts();

}  // namespace camera_ui
