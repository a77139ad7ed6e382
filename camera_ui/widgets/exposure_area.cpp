#include "camera_ui/widgets/exposure_area.h"

#include <QScreen>
#include <QToolBar>
#include <algorithm>

#include "camera_ui/core/camera_messages.h"
#include "camera_ui/widgets/camera_frame.h"
#include "camera_ui/widgets/camera_preview_wnd.h"
#include "camera_ui/widgets/exposure_popup.h"
#include "camera_ui/widgets/long_exposure_popup.h"
#include "ui/framework/command_bars.h"

namespace camera_ui {
namespace {

constexpr int kPopupLeftOfButton = 35;

}  // namespace

QRect ExposurePopupRect(const QRect& toolbar, int button_left, QSize size, const QRect& screen) {
  QRect rect(
      QPoint(toolbar.left() + button_left - kPopupLeftOfButton, toolbar.top() - size.height()),
      size);
  if (screen.isEmpty())
    return rect;
  rect.moveLeft(std::clamp(rect.left(), screen.left(), screen.right() + 1 - size.width()));
  // Without room above, it hangs under the toolbar: moved down only as far as
  // the screen's top it would cover the button that opened it.
  if (rect.top() < screen.top())
    rect.moveTop(toolbar.bottom() + 1);
  rect.moveTop(std::clamp(rect.top(), screen.top(), screen.bottom() + 1 - size.height()));
  return rect;
}

ExposureArea::ExposureArea(CCameraFrame& frame)
    : frame_(frame), control_(frame.Param(), frame.Calls(), frame.Preview().Pipeline()) {}

ExposureArea::~ExposureArea() {
  // The pop-ups work on the frame's record: they go first.
  delete popup_.data();
  delete long_popup_.data();
}

bool ExposureArea::OnCmdMsg(UINT id, ui::CommandUpdate* update) {
  if (id != CCameraFrame::ID_CAMERA_EXPOSURE)
    return false;
  if (update == nullptr)
    OnCameraExposure();
  // The frame's update handler enables and checks the button.
  return update == nullptr || update->IsProbe();
}

std::optional<LRESULT> ExposureArea::OnMessage(const platform::Message& message) {
  switch (message.msg) {
    case WM_SET_EXPOSURE:
      control_.SetExposure(static_cast<unsigned>(message.wParam));
      return 0;
    case WM_EXPOSURE_POPUP:
      return OnExposurePopup(message.wParam);
    case WM_MOVE:
      // The pop-up stands at the toolbar; a frame that moves leaves it behind.
      ClosePopups();
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

bool ExposureArea::ApplyExposure(bool auto_speed, unsigned ms) {
  control_.ApplyExposure(auto_speed, ms);
  return true;
}

std::optional<int> ExposureArea::SoftwareAutoExposure(int brightness) {
  return control_.SoftwareAutoExposure(brightness);
}

void ExposureArea::OnParamsChanged() {
  // The long-exposure pop-up shows what the software auto exposure settled
  // on; the other one keeps what the user is setting.
  auto* popup = long_popup_.data();
  if (popup == nullptr)
    return;
  const CameraParam& p = frame_.Param();
  if (p.Ae.bSupported)
    popup->SetAeState(p.Ae.nValue);
  popup->SetExposure(p.Exposure.nValue);
  popup->SetStepValues(p.bLongExposure);
}

CExposurePopupBase* ExposureArea::Popup() const {
  return popup_ != nullptr ? popup_.data() : long_popup_.data();
}

// ---- the pop-ups

void ExposureArea::OnCameraExposure() {
  if (frame_.BusyState() != kIdle) {
    // Busy with the pop-up (or anything else): the command closes it.
    SendMessage(frame_.GetSafeHwnd(), WM_EXPOSURE_POPUP, 0, 0);
    return;
  }
  if (frame_.Param().bLongExposure && long_popup_ != nullptr)
    return;
  OpenPopup();
}

QRect ExposureArea::PopupRect(QSize size) const {
  const QScreen* screen = frame_.screen();
  const QRect on = screen != nullptr ? screen->availableGeometry() : QRect();
  QToolBar* bar = frame_.CameraBar();
  if (bar == nullptr)
    return ExposurePopupRect(frame_.geometry(), 0, size, on);
  const QRect toolbar(bar->mapToGlobal(QPoint(0, 0)), bar->size());
  QWidget* button =
      frame_.Bars().ToolBarWidget(CCameraFrame::kToolBar, CCameraFrame::ID_CAMERA_EXPOSURE);
  return ExposurePopupRect(toolbar, button != nullptr ? button->geometry().left() : 0, size, on);
}

void ExposureArea::OpenPopup() {
  CameraParam& p = frame_.Param();
  const bool long_exposure = p.bLongExposure != 0;
  CExposurePopupBase* popup = nullptr;
  if (long_exposure) {
    popup = new CLongExposurePopup(&frame_, frame_.GetSafeHwnd(), p, frame_.Calls());
    long_popup_ = popup;
  } else {
    popup = new CExposurePopup(&frame_, frame_.GetSafeHwnd(), p, frame_.Calls());
    popup_ = popup;
  }
  popup->SetExposureRange(p.Exposure.nMin, p.Exposure.nMax, p.bLongExposure);
  popup->EnableAeCheck(p.Ae.bSupported);
  if (p.Ae.bSupported)
    popup->SetAeState(p.Ae.nValue);
  popup->SetExposure(p.Exposure.nValue);
  popup->SetStepValues(p.bLongExposure);
  popup->setGeometry(PopupRect(popup->FittingSize()));
  popup->show();
  popup->activateWindow();
  popup->SelectMillisecondPart(3);
  frame_.SetBusyState(kBusyExposurePopup);
  frame_.UpdateToolbarPrompts();
}

LRESULT ExposureArea::OnExposurePopup(WPARAM activated) {
  if (activated == 0) {
    ClosePopups();
    return 0;
  }
  for (CExposurePopupBase* popup : {popup_.data(), long_popup_.data()}) {
    if (popup == nullptr)
      continue;
    if (popup->isVisible())
      OnCameraExposure();
    else
      frame_.SetBusyState(kBusyExposurePopup);
  }
  return 0;
}

void ExposureArea::ClosePopups() {
  bool closed = false;
  for (QPointer<CExposurePopupBase>* slot : {&popup_, &long_popup_}) {
    CExposurePopupBase* popup = slot->data();
    if (popup == nullptr)
      continue;
    frame_.Param().Ae.nValue = popup->AeChecked();
    // Later: this may run inside the pop-up's own handlers.
    *slot = nullptr;
    popup->hide();
    popup->deleteLater();
    closed = true;
  }
  // Only a pop-up's busy state ends here; a dialog's or a recording's stays.
  if (!closed)
    return;
  frame_.SetBusyState(kIdle);
  frame_.UpdateToolbarPrompts();
}

std::unique_ptr<CameraFrameExtension> MakeExposureArea(CCameraFrame& frame) {
  return std::make_unique<ExposureArea>(frame);
}

}  // namespace camera_ui
