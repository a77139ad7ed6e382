// The exposure area of the USB camera frame: WM_SET_EXPOSURE and the
// exposure read-back of the frame's parameter synchronisation (through an
// ExposureControl on the frame's record, camera and preview), the software
// auto exposure's camera calls, and the exposure pop-ups: command 32928
// opens the one of the frame's mode above the toolbar's "Exposure" button
// (busy state 6); losing the activation, Escape, the command again, or the
// frame moving closes it, taking its auto-exposure check into the record.
#pragma once

#include <QPointer>
#include <QRect>
#include <memory>

#include "camera_ui/core/exposure_control.h"
#include "camera_ui/widgets/camera_frame_extension.h"

class CExposurePopupBase;

namespace camera_ui {

// Where a pop-up goes: its bottom on the toolbar's top, its left edge 35
// pixels left of the button's (screen coordinates); under the toolbar when
// there is no room above (a frame at the top of the screen), never over the
// button; moved sideways as little as needed to lie on the screen.
QRect ExposurePopupRect(const QRect& toolbar, int button_left, QSize size, const QRect& screen);

class ExposureArea : public CameraFrameExtension {
 public:
  explicit ExposureArea(CCameraFrame& frame);
  ~ExposureArea() override;

  bool OnCmdMsg(UINT id, ui::CommandUpdate* update) override;
  std::optional<LRESULT> OnMessage(const platform::Message& message) override;
  bool ApplyExposure(bool auto_speed, unsigned ms) override;
  std::optional<int> SoftwareAutoExposure(int brightness) override;
  void OnParamsChanged() override;

  // Command 32928.
  void OnCameraExposure();
  // The open pop-up, or null.
  CExposurePopupBase* Popup() const;
  ExposureControl& Control() { return control_; }

 private:
  LRESULT OnExposurePopup(WPARAM activated);
  void OpenPopup();
  void ClosePopups();
  QRect PopupRect(QSize size) const;

  CCameraFrame& frame_;
  ExposureControl control_;
  QPointer<CExposurePopupBase> popup_;
  QPointer<CExposurePopupBase> long_popup_;
};

// Makes the area for a frame (the frame's parts list).
std::unique_ptr<CameraFrameExtension> MakeExposureArea(CCameraFrame& frame);

}  // namespace camera_ui
