#include "camera_ui/widgets/camera_property_dlg.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QTabWidget>

#include "camera_ui/core/camera_calls.h"
#include "camera_ui/core/camera_messages.h"
#include "camera_ui/widgets/exposure_page.h"
#include "camera_ui/widgets/image_adjust_page.h"
#include "camera_ui/widgets/long_exposure_page.h"
#include "camera_ui/widgets/parameter_page.h"
#include "ui/controls/dialog_controls.h"
#include "ui/framework/message_map.h"
#include "ui/resources/string_table.h"

namespace camera_ui {
namespace {

constexpr UINT kStrMain = 1249;
constexpr UINT kStrImageAdjust = 1250;
constexpr UINT kStrParameter = 1251;

}  // namespace

CCameraPropertyDlg::CCameraPropertyDlg(QWidget* frame_widget, HWND frame, CameraParam& record,
                                       CameraCalls& calls)
    : CameraDialogBase(frame_widget, frame, WM_PROPERTY_DLG_CLOSED),
      frame_(frame),
      calls_(calls),
      param_(&record),
      saved_(record),
      tabs_(new QTabWidget(this)),
      ok_(ui::MakeClickOnlyButton(this, kOk, QStringLiteral("OK"))),
      cancel_(ui::MakeClickOnlyButton(this, kCancel, QStringLiteral("Cancel"))) {
  setWindowTitle(QStringLiteral("Digital Camera Setting"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  if (record.bLongExposure)
    main_page_ = new CLongExposurePage(tabs_, GetSafeHwnd(), frame, calls);
  else
    main_page_ = new CExposurePage(tabs_, GetSafeHwnd(), frame, calls);
  image_adjust_page_ = new CImageAdjustPage(tabs_, calls);
  parameter_page_ = new CParameterPage(tabs_, frame, calls);
  tabs_->addTab(main_page_, ui::res::LoadString(kStrMain));
  tabs_->addTab(image_adjust_page_, ui::res::LoadString(kStrImageAdjust));
  tabs_->addTab(parameter_page_, ui::res::LoadString(kStrParameter));

  LayOutTabs(tabs_, ok_, cancel_);

  connect(ok_, &QPushButton::clicked, this, [this] { OnOk(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { OnCancelButton(); });
}

CCameraPropertyDlg::~CCameraPropertyDlg() {
  ReleaseHandle();
}

void CCameraPropertyDlg::SetParam(CameraParam* record) {
  param_ = record;
  main_page_->SetParam(record);
  image_adjust_page_->SetParam(record);
  parameter_page_->SetParam(record);
}

void CCameraPropertyDlg::RefreshExposure() {
  main_page_->RefreshFromCamera();
}

void CCameraPropertyDlg::CopyParam(BOOL to_copy) {
  CameraParam& from = to_copy ? *param_ : saved_;
  CameraParam& to = to_copy ? saved_ : *param_;
  to.pBackCorr = from.pBackCorr;
  to.nBackCorrCount = from.nBackCorrCount;
  to.bFineModeSupported = from.bFineModeSupported;
  to.bFineMode = from.bFineMode;
  to.Ae.bSupported = from.Ae.bSupported;
  to.Ae.nValue = from.Ae.nValue;
  to.bSoftwareAe = from.bSoftwareAe;
  to.bAutoSpeed = from.bAutoSpeed;
}

// ---- OK and Cancel

void CCameraPropertyDlg::OnOk() {
  main_page_->StoreSliderValues(param_);
  image_adjust_page_->StoreValues(param_);
  parameter_page_->StoreValues(param_);
  calls_.SaveParameter(0);
  accept();
}

void CCameraPropertyDlg::RestoreSavedSettings() {
  CameraParam& p = *param_;
  CameraParam restored = saved_;
  // What mirrors the camera is not taken from the copy. The camera's
  // exposure is not known once its team is reloaded (its own auto exposure
  // may have moved it meanwhile), so the refresh sends the saved one
  // whatever the camera holds.
  restored.nLastExposure = -1;
  restored.nBrightnessMean = p.nBrightnessMean;
  restored.nState = p.nState;
  restored.nWidth = p.nWidth;
  restored.nHeight = p.nHeight;
  restored.bySpeedMode = p.bySpeedMode;
  // Not the dialog's: the capture settings.
  restored.Snap = p.Snap;
  restored.Video = p.Video;
  restored.byCaptureRes = p.byCaptureRes;
  restored.byPreviewRes = p.byPreviewRes;
  restored.ResLock = p.ResLock;
  p = std::move(restored);
}

void CCameraPropertyDlg::OnCancelButton() {
  // Everything the pages changed goes back, not only the fields of
  // CopyParam: the record, then the camera through the frame's refresh.
  RestoreSavedSettings();
  const CameraParam& p = *param_;
  calls_.ReadParameter(p.byTeam);
  // The refresh reads the colour gains from the camera: it gets the saved
  // ones first.
  if (p.RedGain.bSupported || p.GreenGain.bSupported || p.BlueGain.bSupported) {
    calls_.SetGain(static_cast<std::uint16_t>(p.RedGain.nValue),
                   static_cast<std::uint16_t>(p.GreenGain.nValue),
                   static_cast<std::uint16_t>(p.BlueGain.nValue));
  }
  SendMessage(frame_, WM_PARAMS_REFRESH, 0, 0);
  calls_.SaveParameter(0);
  reject();
}

void CCameraPropertyDlg::OnCancel() {
  OnCancelButton();
}

void CCameraPropertyDlg::closeEvent(QCloseEvent* event) {
  event->ignore();
  reject();
}

// ---- the balances of the "Main" page

LRESULT CCameraPropertyDlg::WindowProc(const platform::Message& message) {
  static const ui::MessageMap<CCameraPropertyDlg> map{
      {WM_CAMERA_AUTO_WB, &CCameraPropertyDlg::OnAutoWhiteBalance},
      {WM_BLACK_BALANCE_RESET, &CCameraPropertyDlg::OnBlackBalanceReset},
  };
  if (auto result = map.Dispatch(*this, message))
    return *result;
  return ui::MessageWindow::WindowProc(message);
}

LRESULT CCameraPropertyDlg::OnAutoWhiteBalance(WPARAM, LPARAM) {
  // The frame's balance area runs it and reads the gains into the record.
  SendMessage(frame_, WM_CAMERA_AUTO_WB, 0, 0);
  parameter_page_->SetParam(param_);
  return 0;
}

LRESULT CCameraPropertyDlg::OnBlackBalanceReset(WPARAM, LPARAM) {
  // 1: the model has no black balance, and nothing changed.
  const LRESULT result = SendMessage(frame_, WM_BLACK_BALANCE_RESET, 0, 0);
  if (result != 0)
    return result;
  image_adjust_page_->SetParam(param_);
  parameter_page_->SetParam(param_);
  return 0;
}

}  // namespace camera_ui
