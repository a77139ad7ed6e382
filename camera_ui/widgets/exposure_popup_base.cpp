#include "camera_ui/widgets/exposure_popup_base.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include "camera_ui/core/camera_calls.h"
#include "camera_ui/core/camera_messages.h"
#include "camera_ui/core/exposure_steps.h"
#include "camera_ui/widgets/exposure_time_ctrl.h"
#include "camera_ui/widgets/sans_serif_font.h"
#include "ui/controls/control_messages.h"
#include "ui/controls/dialog_controls.h"
#include "ui/controls/image_slider_ctrl.h"
#include "ui/controls/mask_blit.h"
#include "ui/controls/sys_colors.h"
#include "ui/framework/message_map.h"
#include "ui/framework/window_messages.h"
#include "ui/resources/string_table.h"

using namespace camera_ui;

namespace {

constexpr UINT kSliderChannel = 200;
constexpr UINT kSliderChannelActive = 201;
constexpr UINT kSliderThumb = 202;
constexpr UINT kSliderThumbActive = 199;
constexpr QSize kSliderSize(115, 18);
// The slider's range until the frame gives the exposure's.
constexpr int kInitialRangeMax = 10000;
constexpr int kTimeEditHeight = 18;
constexpr int kTextPixels = 13;
constexpr UINT kStrAutoExposure = 1248;
// The longest time the control offers for exposure steps: 59:59.999.
constexpr int kStepsMaxMinutes = 59;
constexpr int kStepsMaxSeconds = 59;
constexpr int kStepsMaxMs = 999;

}  // namespace

CExposurePopupBase::CExposurePopupBase(QWidget* frame_widget, HWND frame, CameraParam& param,
                                       CameraCalls& calls)
    : CameraDialogBase(frame_widget, frame, WM_EXPOSURE_POPUP),
      param_(param),
      calls_(calls),
      frame_(frame),
      slider_(new ui::CImageSliderCtrl(this)),
      ae_check_(new QCheckBox(this)),
      time_ctrl_(new CExposureTimeCtrl()),
      ae_label_(new QLabel(ui::res::LoadString(kStrAutoExposure), this)) {
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  setAutoFillBackground(false);
  ui::SetDlgCtrlID(*slider_, kSliderId);
  ui::SetDlgCtrlID(*ae_check_, kAeCheckId);
  connect(ae_check_, &QCheckBox::clicked, this, [this] { OnAeClicked(); });
  // A label, not painted text: it takes the room its font needs, and the
  // controls beside it are laid out around it.
  ae_label_->setFont(SansSerifFont(kTextPixels));
  ae_label_->setBuddy(ae_check_);
}

CExposurePopupBase::~CExposurePopupBase() {
  // Nothing the children posted reaches a pop-up that is going.
  ReleaseHandle();
}

void CExposurePopupBase::InitControls(const Placement& placement) {
  time_ctrl_->SetBkColor(kTimeBackground);
  time_ctrl_->Create(this, placement.time_ctrl, static_cast<UINT>(-1));
  time_ctrl_->SelectPart(3);
  time_ctrl_->ShowSlider(FALSE);
  time_ctrl_->SetEditHeight(kTimeEditHeight);

  // The track's plain background is left out, so a greyed slider shows no
  // grey box on the pop-up.
  slider_->SetChannelBitmaps(kSliderChannel, kSliderChannelActive, TRUE, ui::kColorFromPixel, 0, 0);
  slider_->SetThumbBitmaps(kSliderThumb, kSliderThumbActive, TRUE, ui::kColorFromPixel, 0, 0);
  slider_->SetMargins(2, 3, 2, 0);
  slider_->SetRange(0, kInitialRangeMax, FALSE);
  slider_->setGeometry(QRect(placement.slider, kSliderSize));

  ae_check_->setGeometry(placement.ae_check);
  ae_label_->move(placement.ae_text);
  ae_label_->resize(ae_label_->sizeHint());
  MakeRoomForTheLabel();

  UpdateData(TRUE);
  time_ctrl_->EnableControl(!ae_);
}

// The time and the slider stand beside the label in the long pop-up: they
// move over as far as the label's font needs.
void CExposurePopupBase::MakeRoomForTheLabel() {
  constexpr int kGap = 6;
  const QRect label = ae_label_->geometry();
  const QRect time = time_ctrl_->geometry();
  const bool beside =
      time.left() > label.left() && time.top() <= label.bottom() && time.bottom() >= label.top();
  const int shift = label.right() + 1 + kGap - time.left();
  if (!beside || shift <= 0)
    return;
  time_ctrl_->move(time.topLeft() + QPoint(shift, 0));
  slider_->move(slider_->pos() + QPoint(shift, 0));
}

QSize CExposurePopupBase::FittingSize() const {
  constexpr int kEdge = 3;
  const QRect children = childrenRect();
  return QSize(children.right() + 1 + kEdge, children.bottom() + 1 + kEdge);
}

void CExposurePopupBase::SetExposureRange(int minimum, int maximum, BOOL steps) {
  if (steps)
    time_ctrl_->SetMaxTime(kStepsMaxMinutes, kStepsMaxSeconds, kStepsMaxMs);
  else
    time_ctrl_->SetMaxTimeMs(maximum);
  slider_->SetRange(minimum, maximum, FALSE);
}

void CExposurePopupBase::EnableAeCheck(BOOL enable) {
  ae_check_->setEnabled(enable != FALSE);
}

void CExposurePopupBase::SelectMillisecondPart(int part) {
  time_ctrl_->SelectPart(part & 0xFF);
}

BOOL CExposurePopupBase::AeChecked() const {
  return ae_check_->isChecked() ? TRUE : FALSE;
}

void CExposurePopupBase::UpdateData(BOOL save) {
  if (save)
    ae_ = AeChecked();
  else
    ae_check_->setChecked(ae_ != FALSE);
}

void CExposurePopupBase::EnableTimeAndSlider(bool enable) {
  time_ctrl_->EnableControl(enable ? TRUE : FALSE);
  slider_->setEnabled(enable);
}

int CExposurePopupBase::FollowAeCheck() {
  param_.Ae.nValue = ae_;
  // The camera's own auto exposure stays off while the program runs its own.
  calls_.SetAeState(param_.bSoftwareAe ? 0 : param_.Ae.nValue);
  unsigned ms = static_cast<unsigned>(std::max(param_.nLastExposure, 0));
  calls_.GetExposureTime(ms);
  return step_values_ ? ExposureMsToStep(ms) : static_cast<int>(ms);
}

// ---- messages

LRESULT CExposurePopupBase::WindowProc(const platform::Message& message) {
  static const ui::MessageMap<CExposurePopupBase> map{
      {ui::WM_SLIDER_MOVING, &CExposurePopupBase::OnSliderMessage},
      {ui::WM_SLIDER_MOVED, &CExposurePopupBase::OnSliderMessage},
      {ui::WM_TIMECHANGE, &CExposurePopupBase::OnTimeChange},
  };
  if (auto result = map.Dispatch(*this, message))
    return *result;
  return ui::MessageWindow::WindowProc(message);
}

LRESULT CExposurePopupBase::OnSliderMessage(WPARAM id, LPARAM position) {
  if (static_cast<int>(id) == kSliderId)
    OnSliderMoved(static_cast<int>(position));
  return 0;
}

void CExposurePopupBase::changeEvent(QEvent* event) {
  CameraDialogBase::changeEvent(event);
  // Losing the activation closes the pop-up (the frame does it). Qt
  // activates the pop-up when it is shown; that activation says nothing.
  if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
    SendMessage(frame_, WM_EXPOSURE_POPUP, 1, 0);
}

// ---- painting and dragging

void CExposurePopupBase::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QColor background = ui::ToQColor(kBackground);
  p.fillRect(rect(), background);
}

void CExposurePopupBase::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton)
    PopupDragByClient(*event);
  CameraDialogBase::mousePressEvent(event);
}

void CExposurePopupBase::PopupDragByClient(QMouseEvent& event) {
  // The window has no caption: any point of it drags it, through the window
  // system where it can, else by hand.
  if (windowHandle() != nullptr && windowHandle()->startSystemMove())
    return;
  dragging_ = true;
  drag_start_ = event.globalPosition().toPoint();
  window_start_ = pos();
}

void CExposurePopupBase::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_)
    move(window_start_ + (event->globalPosition().toPoint() - drag_start_));
  CameraDialogBase::mouseMoveEvent(event);
}

void CExposurePopupBase::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton)
    dragging_ = false;
  CameraDialogBase::mouseReleaseEvent(event);
}
