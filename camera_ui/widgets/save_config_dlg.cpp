/*
 * Binds one camera record to the tab pages and keeps a copy of its capture settings, so edits are
 * committed or undone as a whole. ShowPage sets the record and CopySettings(TRUE) then fills the
 * copy, which both Cancel and the restart check in OnOk read, so both calls must come before the
 * user ends the dialog. OK pulls the pages' values into the record; Cancel writes the copy back
 * over it.
 */
#include "camera_ui/widgets/save_config_dlg.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QTabWidget>

#include "camera_ui/core/camera_messages.h"
#include "camera_ui/widgets/resolution_page.h"
#include "camera_ui/widgets/snap_save_page.h"
#include "camera_ui/widgets/video_save_page.h"
#include "platform/clock.h"
#include "ui/controls/dialog_controls.h"
#include "ui/resources/string_table.h"

namespace camera_ui {
namespace {

constexpr UINT kStrSnap = 1255;
constexpr UINT kStrVideo = 1256;
constexpr UINT kStrResolution = 61446;
// The camera is given this long between closing and opening again.
constexpr std::uint64_t kRestartPauseMs = 200;

}  // namespace

CSaveConfigDlg::CSaveConfigDlg(QWidget* frame_widget, HWND frame, Options options)
    : CameraDialogBase(frame_widget, frame, WM_SAVE_CONFIG_DLG_CLOSED),
      frame_(frame),
      tabs_(new QTabWidget(this)),
      snap_page_(new CSnapSavePage(tabs_)),
      video_page_(new CVideoSavePage(
          tabs_, options.compressors ? *options.compressors : media::InstalledCompressors())),
      resolution_page_(new CResolutionPage(tabs_, options.fill_resolution_list)),
      ok_(ui::MakeClickOnlyButton(this, kOk, QStringLiteral("OK"))),
      cancel_(ui::MakeClickOnlyButton(this, kCancel, QStringLiteral("Cancel"))) {
  setWindowTitle(QStringLiteral("Config Property of Save"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  tabs_->addTab(snap_page_, ui::res::LoadString(kStrSnap));
  tabs_->addTab(video_page_, ui::res::LoadString(kStrVideo));
  // Made in any case, shown only where the resolutions can be chosen.
  if (options.no_resolution_page)
    resolution_page_->hide();
  else
    tabs_->addTab(resolution_page_, ui::res::LoadString(kStrResolution));

  LayOutTabs(tabs_, ok_, cancel_);

  connect(ok_, &QPushButton::clicked, this, [this] { OnOk(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { OnCancelButton(); });
}

CSaveConfigDlg::~CSaveConfigDlg() = default;

void CSaveConfigDlg::ShowPage(CameraParam* record, int page) {
  param_ = record;
  snap_page_->SetParam(record);
  video_page_->SetParam(record);
  resolution_page_->SetParam(record);
  // Without the resolution tab the count is 2, so page 2 leaves the current tab as it is.
  if (page >= 0 && page < tabs_->count())
    tabs_->setCurrentIndex(page);
}

void CSaveConfigDlg::CopySettings(BOOL to_copy) {
  if (param_ == nullptr)
    return;
  const CameraParam& from = to_copy ? *param_ : saved_;
  CameraParam& to = to_copy ? saved_ : *param_;
  to.Snap = from.Snap;
  to.bFineMode = from.bFineMode;
  // The video folder is not the dialog's (the video-device window keeps it).
  const std::string video_path = to.Video.sPath;
  // The whole group is assigned and the target's own folder put back, so a folder changed while
  // the dialog is open survives Cancel.
  to.Video = from.Video;
  to.Video.sPath = video_path;
  to.ResLock = from.ResLock;
  to.byPreviewRes = from.byPreviewRes;
  to.byCaptureRes = from.byCaptureRes;
}

void CSaveConfigDlg::OnOk() {
  if (param_ != nullptr) {
    snap_page_->StoreValues(param_);
    video_page_->StoreValues(param_);
    // Without its tab the resolutions are not the dialog's to write.
    if (tabs_->indexOf(resolution_page_) >= 0)
      resolution_page_->StoreValues(param_);
    // The copy still holds the value from opening: 0 there and 2 in the record restarts the
    // camera, while a changed capture resolution alone does not.
    if (param_->byPreviewRes != saved_.byPreviewRes) {
      // SendMessage returns once the frame has handled the message, so the pause starts after the
      // closing, and the record already holds the new resolution.
      SendMessage(frame_, WM_CAMERA_UNINIT, 0, 0);
      platform::CurrentClock().SleepMs(kRestartPauseMs);
      SendMessage(frame_, WM_CAMERA_INIT, 1, 0);
    }
  }
  accept();
}

void CSaveConfigDlg::OnCancelButton() {
  CopySettings(FALSE);
  reject();
}

void CSaveConfigDlg::OnCancel() {
  OnCancelButton();
}

void CSaveConfigDlg::closeEvent(QCloseEvent* event) {
  // The event is ignored because reject() ends the dialog. CopySettings is not called, so the
  // record stays as it is.
  event->ignore();
  reject();
}

}  // namespace camera_ui
