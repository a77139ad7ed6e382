// What the two exposure pop-ups share: a small frameless window that the
// camera frame opens over its "Exposure" button, with an auto-exposure check
// box, a bitmap slider (control 1080) and an exposure-time control. The frame
// sets them up with SetExposureRange, EnableAeCheck, SetAeState, SetExposure,
// the step flag and SelectMillisecondPart; they read and write the frame's
// settings record, call the camera for the auto exposure, and talk to the
// frame with WM_SET_EXPOSURE and WM_EXPOSURE_POPUP (1 when the pop-up loses
// the activation, which closes it).
//
// Enter does nothing; Escape closes the pop-up as the frame would (the base
// dialog's closed message is WM_EXPOSURE_POPUP 0). The window is dragged by
// any point of its client area.
#pragma once

#include <QPoint>
#include <QRect>

#include "camera_ui/core/camera_param.h"
#include "camera_ui/widgets/camera_dialog_base.h"
#include "ui/framework/message_window.h"

class CExposureTimeCtrl;
class QCheckBox;
class QLabel;

namespace camera_ui {
class CameraCalls;
}

namespace ui {
class CImageSliderCtrl;
}

class CExposurePopupBase : public camera_ui::CameraDialogBase, public ui::MessageWindow {
 public:
  static constexpr int kSliderId = 1080;
  static constexpr int kAeCheckId = 1037;
  static constexpr COLORREF kBackground = RGB(177, 204, 255);
  static constexpr COLORREF kTimeBackground = RGB(177, 204, 247);

  // The record and the calls are the frame's and outlive the pop-up.
  CExposurePopupBase(QWidget* frame_widget, HWND frame, camera_ui::CameraParam& param,
                     camera_ui::CameraCalls& calls);
  ~CExposurePopupBase() override;

  // The slider's range; the time control's maximum is the range's maximum
  // in ms, or 59:59.999 when the values are exposure steps.
  void SetExposureRange(int minimum, int maximum, BOOL steps);
  void EnableAeCheck(BOOL enable);
  // Passes the low byte on to the time control's SelectPart.
  void SelectMillisecondPart(int part);
  // Whether exposures read from the camera are shown as steps.
  void SetStepValues(BOOL steps) { step_values_ = steps; }
  virtual void SetAeState(BOOL on) = 0;
  virtual void SetExposure(int value) = 0;

  // The auto-exposure check box as it stands.
  BOOL AeChecked() const;

  ui::CImageSliderCtrl& Slider() const { return *slider_; }
  QCheckBox& AeCheck() const { return *ae_check_; }
  QLabel& AeLabel() const { return *ae_label_; }
  // The size that holds every control with a small edge around.
  QSize FittingSize() const;
  CExposureTimeCtrl& TimeCtrl() const { return *time_ctrl_; }

  LRESULT WindowProc(const platform::Message& message) override;

 protected:
  // Where a pop-up puts its controls (pixels).
  struct Placement {
    QRect time_ctrl;
    QPoint slider;
    QRect ae_check;
    QPoint ae_text;
  };
  // The steps both pop-ups take when they are made.
  void InitControls(const Placement& placement);
  // TRUE: the AE member from the check box; FALSE: the check box from it.
  void UpdateData(BOOL save);
  // The AE check's part that both share: the record and the camera follow
  // the box; returns the camera's exposure read back (a step with step
  // values).
  int FollowAeCheck();
  void EnableTimeAndSlider(bool enable);

  virtual void OnAeClicked() = 0;
  virtual void OnSliderMoved(int position) = 0;
  virtual LRESULT OnTimeChange(WPARAM, LPARAM) = 0;

  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

  camera_ui::CameraParam& param_;
  camera_ui::CameraCalls& calls_;
  HWND frame_;
  ui::CImageSliderCtrl* slider_;
  QCheckBox* ae_check_;
  CExposureTimeCtrl* time_ctrl_;
  BOOL ae_ = FALSE;
  BOOL step_values_ = FALSE;

 private:
  LRESULT OnSliderMessage(WPARAM id, LPARAM position);
  void PopupDragByClient(QMouseEvent& event);
  void MakeRoomForTheLabel();

  QLabel* ae_label_;  // "Auto-Exposure" beside the check
  // A drag the window system would not take: the press, in global and
  // window coordinates.
  bool dragging_ = false;
  QPoint drag_start_;
  QPoint window_start_;
};
