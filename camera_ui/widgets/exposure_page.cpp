/*
 * Builds the exposure page and keeps the bound record, the controls and the camera in step.
 * SetParam fills the controls from the record and ends in RefreshFromCamera, which replaces
 * exposure and gain with the camera's own values. Changes by the user run the other way: gain,
 * target and auto exposure go straight to the record and the camera, while exposures from the
 * slider or the time control meet in OnTimeChange and reach the frame as a message. Changes that
 * need the record are dropped while none is bound. The virtual methods let a derived page give
 * slider positions another meaning.
 */
#include "camera_ui/widgets/exposure_page.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "camera_ui/core/camera_calls.h"
#include "camera_ui/core/camera_catalogue.h"
#include "camera_ui/core/camera_messages.h"
#include "camera_ui/core/gain_tables.h"
#include "camera_ui/core/slider_conversions.h"
#include "camera_ui/widgets/exposure_time_ctrl.h"
#include "ui/controls/image_slider_ctrl.h"
#include "ui/framework/message_map.h"
#include "ui/framework/window_messages.h"

namespace camera_ui {
namespace {

constexpr UINT kAeTargetChannel = 191;
constexpr UINT kExposureChannel = 189;
constexpr COLORREF kPageColour = RGB(216, 231, 252);
// The time control's place in the template (77 x 23 dialog units).
constexpr QSize kTimeCtrlSize(140, 36);
constexpr int kGainEditWidth = 72;

// The zeros are appended as text, not multiplied, so index 0 reads "ISO:000".
QString GainText(int index) {
  // "ISO:300" for index 3.
  return QStringLiteral("ISO:") + QString::number(index) + QStringLiteral("00");
}

}  // namespace

CExposurePage::CExposurePage(QWidget* parent, HWND dialog, HWND frame, CameraCalls& calls)
    : CExposurePage(parent, dialog, frame, calls, Layout{QStringLiteral("Gain"), false, false}) {}

CExposurePage::CExposurePage(QWidget* parent, HWND dialog, HWND frame, CameraCalls& calls,
                             const Layout& layout)
    : CCameraPage(parent), calls_(calls), dialog_(dialog), frame_(frame) {
  auto* exposure = MakeGroup(kExposureGroup, QStringLiteral("Exposure"));
  auto* auto_exposure = MakeRadio(kAutoExposure, QStringLiteral("Auto Exposure"));
  auto* manual_exposure = MakeRadio(kManualExposure, QStringLiteral("Manual Exposure"));
  auto* dark = MakeText(kDarkText, QStringLiteral("Dark"));
  auto* bright = MakeText(kBrightText, QStringLiteral("Bright"));
  ae_target_slider_ = MakeSlider(kAeTargetSlider, kAeTargetChannel, kAeTargetChannel, true);
  auto* exposure_text = MakeText(kExposureText, QStringLiteral("Exposure Time:"));
  time_ctrl_ = new CExposureTimeCtrl();
  time_ctrl_->Create(this, QRect(QPoint(0, 0), kTimeCtrlSize), kTimeCtrl);
  // The grid places the control later and could stretch it; the fixed size keeps the measure given
  // to Create.
  time_ctrl_->setFixedSize(kTimeCtrlSize);
  time_ctrl_->SelectPart(CExposureTimeCtrl::kMillisecondPart);
  time_ctrl_->ShowSlider(FALSE);
  time_ctrl_->SetBkColor(kPageColour);
  exposure_slider_ = MakeSlider(kExposureSlider, kExposureChannel, kExposureChannel, false);
  auto* gain_text = MakeText(kGainText, layout.gain_text);
  gain_slider_ = MakeSlider(kGainSlider, kGainChannel, kGainChannel, false);
  gain_edit_ = MakeEdit(kGainEdit, layout.centred_gain);
  gain_edit_->setFixedWidth(kGainEditWidth);

  auto* target_texts = new QHBoxLayout;
  target_texts->addWidget(dark);
  target_texts->addStretch();
  target_texts->addWidget(bright);
  auto* target = new QVBoxLayout;
  target->setSpacing(0);
  target->addLayout(target_texts);
  target->addWidget(ae_target_slider_);
  auto* gain_row = new QHBoxLayout;
  gain_row->addWidget(gain_slider_);
  gain_row->addWidget(gain_edit_);

  auto* grid = new QGridLayout(exposure);
  grid->addWidget(auto_exposure, 0, 0, Qt::AlignBottom);
  grid->addLayout(target, 0, 1);
  grid->addWidget(manual_exposure, 1, 0);
  grid->addWidget(exposure_text, 2, 0);
  grid->addWidget(time_ctrl_, 2, 1, Qt::AlignRight);
  grid->addWidget(exposure_slider_, 3, 0, 1, 2);
  // Rows 0 to 3 are taken. With the update button it gets row 4, the gain text row 5 and the gain
  // slider row 6; without it the last two move up to rows 4 and 5.
  int row = 4;
  if (layout.update_time_button) {
    auto* update_time = MakeButton(kUpdateTime, QString());
    grid->addWidget(update_time, row++, 1, Qt::AlignRight);
  }
  grid->addWidget(gain_text, row++, 0);
  grid->addLayout(gain_row, row, 0, 1, 2);

  auto* white_balance = MakeGroup(kWhiteBalanceGroup, QStringLiteral("White Balance"));
  auto* balance_row = new QHBoxLayout(white_balance);
  auto* wb = MakeButton(kWhiteBalance, QStringLiteral("W.Balance"));
  auto* bb = MakeButton(kBlackBalance, QStringLiteral("B.Balance"));
  balance_row->addWidget(wb);
  balance_row->addWidget(bb);

  auto* default_button = MakeButton(kDefault, QStringLiteral("Default"));
  auto* default_row = new QHBoxLayout;
  default_row->addStretch();
  default_row->addWidget(default_button);
  default_row->addStretch();

  auto* page = new QVBoxLayout(this);
  page->addWidget(exposure);
  page->addWidget(white_balance);
  page->addLayout(default_row);
  page->addStretch();

  // Connected to clicked, not toggled: CheckControl may change the radios from code without
  // running these handlers and calling the camera.
  connect(auto_exposure, &QRadioButton::clicked, this, [this] { OnAutoExposure(); });
  connect(manual_exposure, &QRadioButton::clicked, this, [this] { OnManualExposure(); });
  // The gain is shown, not typed: whatever is typed is put back.
  connect(gain_edit_, &QLineEdit::textChanged, this, [this] {
    // Putting the text back fires textChanged once more; by then the text matches the slider, so
    // the second call ends here.
    if (gain_edit_->text() != GainText(gain_slider_->GetPos()))
      ShowGainText();
  });
  connect(default_button, &QPushButton::clicked, this, [this] { OnDefault(); });
  connect(wb, &QPushButton::clicked, this,
          [this] { SendMessage(dialog_, WM_CAMERA_AUTO_WB, 0, 0); });
  connect(bb, &QPushButton::clicked, this,
          [this] { SendMessage(dialog_, WM_BLACK_BALANCE_RESET, 0, 0); });
}

CExposurePage::~CExposurePage() = default;

// ---- showing the record

void CExposurePage::SetParam(CameraParam* record) {
  // Null unbinds the page and leaves the controls as they were.
  param_ = record;
  if (param_ == nullptr)
    return;
  const CameraParam& p = *param_;
  EnableControl(kAutoExposure, p.Ae.bSupported != 0);
  EnableControl(kManualExposure, p.Ae.bSupported != 0);
  CheckControl(kAutoExposure, p.Ae.nValue != 0);
  CheckControl(kManualExposure, p.Ae.nValue == 0);
  for (auto [slider, range] :
       {std::pair{ae_target_slider_, p.AeTarget}, std::pair{exposure_slider_, p.Exposure}}) {
    slider->EnableSlider(range.bSupported);
    // The range goes in before the position, since the slider holds a position to the range it has
    // at that moment.
    slider->SetRange(range.nMin, range.nMax, FALSE);
    slider->SetPos(range.nValue);
  }
  time_ctrl_->EnableControl(p.Exposure.bSupported);
  SetTimeLimits();
  // The time comes from the slider, not the record, so both controls agree after the limit: with a
  // maximum of 500, a recorded 800 shows as 500 in both.
  time_ctrl_->SetTimeMs(TimeOfSliderPosition(exposure_slider_->GetPos()));
  time_ctrl_->SelectPart(CExposureTimeCtrl::kMillisecondPart);
  gain_slider_->EnableSlider(p.Gain.bSupported);
  gain_slider_->SetRange(p.Gain.nMin, p.Gain.nMax, FALSE);
  gain_slider_->SetPos(p.Gain.nValue);
  gain_slider_->SetTickDivisions(p.Gain.nMax);
  ShowGainText();
  EnableControl(kWhiteBalanceGroup, p.bWbSupported != 0);
  EnableControl(kWhiteBalance, p.bWbSupported != 0);
  // Comes last because it needs the ranges set above to place the values read from the camera.
  RefreshFromCamera();
}

void CExposurePage::SetTimeLimits() {
  const int maximum = param_->Exposure.nMax;
  time_ctrl_->SetMaxTimeMs(maximum);
}

unsigned CExposurePage::TimeOfSliderPosition(int position) const {
  // A negative position becomes 0; cast directly, -1 would turn into a huge unsigned time.
  return static_cast<unsigned>(std::max(position, 0));
}

int CExposurePage::ExposureValueOfMs(unsigned ms) const {
  return static_cast<int>(ms);
}

// The two modes exclude each other: with auto exposure on only the target may open, with it off
// only exposure time and gain. Each part also needs the camera's support, so a mode can leave
// everything closed. Needs a bound record.
void CExposurePage::EnableForAutoExposure(bool ae) {
  const CameraParam& p = *param_;
  const bool target = ae && p.AeTarget.bSupported;
  for (int id : {kAeTargetSlider, kDarkText, kBrightText})
    EnableControl(id, target);
  const bool exposure = !ae && p.Exposure.bSupported;
  EnableControl(kExposureSlider, exposure);
  EnableControl(kExposureText, exposure);
  time_ctrl_->EnableControl(exposure ? TRUE : FALSE);
  const bool gain = !ae && p.Gain.bSupported;
  for (int id : {kGainSlider, kGainEdit, kGainText})
    EnableControl(id, gain);
}

void CExposurePage::RefreshFromCamera() {
  if (param_ == nullptr)
    return;
  CameraParam& p = *param_;
  const bool ae = p.Ae.nValue != 0;
  // Taken from the record's state, not from the radio buttons; a caller that switches the mode
  // must store it in the record first.
  EnableForAutoExposure(ae);

  unsigned ms = 0;
  calls_.GetExposureTime(ms);
  p.nLastExposure = static_cast<int>(ms);
  const int value = ExposureValueOfMs(ms);
  p.Exposure.nValue = value;
  exposure_slider_->SetPos(value);
  time_ctrl_->SetTimeMs(TimeOfSliderPosition(exposure_slider_->GetPos()));
  time_ctrl_->SelectPart(CExposureTimeCtrl::kMillisecondPart);

  // A camera that does not answer keeps the gain the record holds.
  std::uint16_t gain = static_cast<std::uint16_t>(SliderIndexToGain(p.nType, p.Gain.nValue));
  calls_.GetAnalogGain(gain);
  gain_slider_->SetPos(GainToSliderIndex(p.nType, gain & 0xFFFF));
  // Read back from the slider, so the record holds an index inside the gain range even if the
  // camera's gain converts to one outside it.
  p.Gain.nValue = gain_slider_->GetPos();
  ShowGainText();

  CheckControl(kAutoExposure, ae);
  CheckControl(kManualExposure, !ae);
}

void CExposurePage::StoreSliderValues(CameraParam* record) {
  // The record passed in also becomes the bound one, so later changes on the page go to it.
  param_ = record;
  if (param_ == nullptr)
    return;
  param_->AeTarget.nValue = ae_target_slider_->GetPos();
  param_->Exposure.nValue = exposure_slider_->GetPos();
  param_->Gain.nValue = gain_slider_->GetPos();
}

void CExposurePage::ShowGainText() {
  const QString text = GainText(gain_slider_->GetPos());
  // Called from the textChanged handler too; leaving an equal text alone avoids needless signals.
  if (gain_edit_->text() != text)
    gain_edit_->setText(text);
}

// ---- the user's changes

void CExposurePage::OnManualExposure() {
  // A click on the radio that is already chosen arrives here as well and must not send the camera
  // anything.
  if (param_ == nullptr || param_->Ae.nValue == 0)
    return;
  // Stored before the refresh, which opens the controls and sets the radios by this value.
  param_->Ae.nValue = 0;
  calls_.SetAeState(0);
  RefreshFromCamera();
}

void CExposurePage::OnAutoExposure() {
  if (param_ == nullptr || param_->Ae.nValue != 0)
    return;
  param_->Ae.nValue = 1;
  // The camera's own auto exposure stays off while the program runs its own.
  calls_.SetAeState(param_->bSoftwareAe ? 0 : 1);
  RefreshFromCamera();
}

void CExposurePage::OnSliderMoved(int id, int position) {
  if (param_ == nullptr)
    return;
  CameraParam& p = *param_;
  switch (id) {
    case kExposureSlider:
      OnExposureSliderMoved(position);
      break;
    case kAeTargetSlider:
      p.AeTarget.nValue = position;
      // The record keeps the slider's level, while the camera gets the target value converted from
      // it.
      calls_.SetAeTarget(AeTargetOfLevel(position));
      break;
    case kGainSlider:
      ShowGainText();
      p.Gain.nValue = position;
      // The record keeps the index; the conversion to the camera's gain depends on the camera
      // type, and RefreshFromCamera does the reverse.
      calls_.SetAnalogGain(SliderIndexToGain(p.nType, position));
      break;
    default:
      break;
  }
}

void CExposurePage::OnExposureSliderMoved(int position) {
  param_->Exposure.nValue = position;
  time_ctrl_->SetTimeMs(TimeOfSliderPosition(position));
  time_ctrl_->SelectPart(CExposureTimeCtrl::kMillisecondPart);
  // The page sends this to itself, so a dragged slider takes the same way as an edited time.
  // Position 40 shows as 40 ms, comes back through WindowProc to OnTimeChange, and leaves for the
  // frame as WM_SET_EXPOSURE with 40.
  SendMessage(GetSafeHwnd(), ui::WM_TIMECHANGE, 0, 0);
}

LRESULT CExposurePage::WindowProc(const platform::Message& message) {
  // One map serves every page: it holds only member pointers, and Dispatch gets the page to call
  // them on.
  static const ui::MessageMap<CExposurePage> map{
      {ui::WM_TIMECHANGE, &CExposurePage::OnTimeChangeMessage},
  };
  if (auto result = map.Dispatch(*this, message))
    return *result;
  return CCameraPage::WindowProc(message);
}

LRESULT CExposurePage::OnTimeChangeMessage(WPARAM, LPARAM) {
  // OnTimeChange uses the record without a test of its own, so the check has to stand here.
  if (param_ != nullptr)
    OnTimeChange();
  return 0;
}

void CExposurePage::OnTimeChange() {
  // Through the slider, so a time outside the range is sent as its end.
  exposure_slider_->SetPos(time_ctrl_->GetTimeMs());
  param_->Exposure.nValue = exposure_slider_->GetPos();
  // The camera is not called from here; the frame's exposure area handles the message and sets the
  // exposure. For a range ending at 500, an entered 800 is sent as 500.
  SendMessage(frame_, WM_SET_EXPOSURE, static_cast<WPARAM>(exposure_slider_->GetPos()), 0);
}

void CExposurePage::OnDefault() {
  if (param_ == nullptr)
    return;
  // The catalogue keeps the loaded background correction and its switch.
  InitCameraParam(*param_, calls_);
  // The record was refilled in place, so the binding still holds; the controls are not touched
  // here, and the frame is told to refresh from the new values.
  SendMessage(frame_, WM_PARAMS_REFRESH, 0, 0);
}

}  // namespace camera_ui
