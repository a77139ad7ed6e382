#include "camera_ui/widgets/ds_camera_frame.h"

#include <QMenuBar>
#include <QToolBar>

#include "camera_ui/core/camera_messages.h"
#include "camera_ui/core/ds_camera_calls.h"
#include "camera_ui/widgets/camera_frame_layout.h"
#include "camera_ui/widgets/camera_settings.h"
#include "camera_ui/widgets/ds_camera_preview_wnd.h"
#include "camera_ui/widgets/region_selector.h"
#include "camera_ui/widgets/save_config_dlg.h"
#include "camera_ui/widgets/solid_progress_bar.h"
#include "ui/framework/command_bars.h"
#include "ui/framework/command_map.h"
#include "ui/framework/message_map.h"
#include "ui/framework/modal_loop.h"
#include "ui/framework/window_messages.h"
#include "ui/resources/resource_ids.h"
#include "ui/resources/string_table.h"

using namespace camera_ui;

namespace {

// Strings of the toolbar prompts.
constexpr UINT kStrSnapPrompt = 1230;
constexpr UINT kStrStartRecord = 1246;
constexpr UINT kStrStopRecord = 1247;
// The byte the library takes for "no device chosen".
constexpr int kDeviceIndexMask = 0xFF;
// Where the profile keeps the customised bars.
const QString kBarsSection = QStringLiteral("VideoDeviceBars");

}  // namespace

// The frame's own window timers.
class CDSCameraFrame::OwnTimers final : public CaptureTimers {
 public:
  explicit OwnTimers(CDSCameraFrame& frame) : frame_(frame) {}
  void SetTimer(UINT id, int interval_ms) override {
    frame_.ui::MessageWindow::SetTimer(id, interval_ms);
  }
  void KillTimer(UINT id) override { frame_.ui::MessageWindow::KillTimer(id); }

 private:
  CDSCameraFrame& frame_;
};

CDSCameraFrame::CDSCameraFrame(DSCameraCalls& calls, DSCameraFrameEnvironment environment)
    : calls_(calls),
      environment_(std::move(environment)),
      recorder_(GetSafeHwnd(), environment_.main_window) {
  setObjectName(QStringLiteral("CDSCameraFrame"));
  setAttribute(Qt::WA_DeleteOnClose);
  param_.nType = 0;
  if (environment_.make_region_selector)
    region_selector_ = environment_.make_region_selector();
  timers_ =
      environment_.timers ? std::move(environment_.timers) : std::make_unique<OwnTimers>(*this);
}

CDSCameraFrame::~CDSCameraFrame() {
  timers_->KillTimer(TIMER_CAMERA_START);
  if (pacer_.Started()) {
    // A shot request on its way is a send to this frame: the handle goes
    // first, which answers it, then the thread is joined.
    pacer_.RequestStop();
    ReleaseHandle();
    pacer_.Join();
  }
  if (preview_ != nullptr) {
    preview_->Grabber().SetRecorder(nullptr);
    recorder_.StopNow();
    // A frame that goes without closing still lets go of the camera.
    if (param_.nState == kCameraRunning || starting_) {
      preview_->StopPreview();
      calls_.Stop();
      calls_.UnInit();
    }
    delete preview_;
    preview_ = nullptr;
  }
}

CDSCameraFrame* CDSCameraFrame::Open(int device_index, DSCameraCalls& calls,
                                     DSCameraFrameEnvironment environment) {
  auto* frame = new CDSCameraFrame(calls, std::move(environment));
  frame->SetDevice(device_index);
  if (!frame->Create()) {
    delete frame;
    return nullptr;
  }
  frame->show();
  return frame;
}

void CDSCameraFrame::SetDevice(int index) {
  param_.nType = 0;
  device_index_ = index;
}

bool CDSCameraFrame::CameraIdle() const {
  return param_.nState == kCameraRunning && busy_ == kIdle;
}

// ---- creation

bool CDSCameraFrame::Create() {
  LoadFrame(kFrameResource);
  return OnCreate();
}

bool CDSCameraFrame::OnCreate() {
  preview_ = new CDSCameraPreviewWnd(calls_, this);
  setCentralWidget(preview_);
  preview_->SetFrameWindow(GetSafeHwnd());
  preview_->SetRegionSelector(region_selector_.get());
  preview_->Grabber().SetRecorder(&recorder_);
  meter_ = CreateCameraStatusBar(*this);
  if (QMenuBar* bar = Bars().MenuBar())
    bar->hide();
  camera_bar_ = Bars().AddToolBar(kToolBar, QStringLiteral("Camera"));
  if (camera_bar_ == nullptr)
    return false;
  if (!environment_.title.isEmpty())
    setWindowTitle(environment_.title);
  // Half the size, around the same centre.
  const QRect before = geometry();
  resize(before.width() / 2, before.height() / 2);
  move(before.center() - QPoint(width() / 2, height() / 2));
  PostCreate();
  return true;
}

void CDSCameraFrame::PostCreate() {
  busy_ = kIdle;
  param_.nState = kCameraClosed;
  // The bars as the user left them before the camera starts: the window
  // fits the picture below them.
  Bars().SetControlVisible(ID_CAMERA_TOOLBAR, false);
  LoadCameraBars(*this, environment_.profile, kBarsSection);
  // A new frame shows the whole picture, whatever the bars were left with.
  Bars().SetControlVisible(ID_VIDEO_CUT, true);
  Bars().SetControlVisible(ID_VIDEO_RESTORE, false);
  SendMessage(GetSafeHwnd(), WM_CAMERA_INIT, 0, 0);
}

// ---- messages

LRESULT CDSCameraFrame::WindowProc(const platform::Message& message) {
  static const ui::MessageMap<CDSCameraFrame> map{
      {WM_CAMERA_INIT, &CDSCameraFrame::OnCameraInit},
      {WM_CAMERA_UNINIT, &CDSCameraFrame::OnCameraUnInit},
      {WM_CAMERA_SNAP, &CDSCameraFrame::OnCameraSnapShot},
      {WM_SNAP_THREAD_DONE, &CDSCameraFrame::OnSnapThreadDone},
      {WM_CAMERA_READ_PARAMS, &CDSCameraFrame::OnCameraReadParams},
      {WM_SAVE_CONFIG_DLG_CLOSED, &CDSCameraFrame::OnSaveConfigDlgClosed},
      {WM_FRAME_BRIGHTNESS, &CDSCameraFrame::OnFrameBrightness},
      {WM_STATUS_TEXT, &CDSCameraFrame::OnStatusText},
  };
  if (auto result = map.Dispatch(*this, message))
    return *result;
  switch (message.msg) {
    case WM_FILE_SAVED:
      return OnFileSaved(message);
    case WM_RECORD_WRITE_FAILED:
      return OnRecordWriteFailed(message);
    case ui::WM_TIMER:
      if (message.wParam == TIMER_CAMERA_START) {
        OnStartWaitOver();
        return 0;
      }
      break;
    default:
      break;
  }
  return ui::FrameWindow::WindowProc(message);
}

LRESULT CDSCameraFrame::OnCameraInit(WPARAM, LPARAM) {
  if (param_.nState != kCameraClosed || starting_)
    return 1;
  // An empty choice (-1) reaches the library as 255, which opens nothing.
  const auto index = static_cast<std::uint8_t>(device_index_ & kDeviceIndexMask);
  if (calls_.Init(index, preview_->GetSafeHwnd()) != 1 || calls_.Play() != 1) {
    // The window stays open without a camera.
    calls_.UnInit();
    SetPaneText(0, ui::res::LoadString(ui::res::kStrCameraNotOpened));
    return 1;
  }
  // The device settles before its frames are asked for; the window's thread
  // goes on meanwhile.
  starting_ = true;
  timers_->SetTimer(TIMER_CAMERA_START, kStartWaitMs);
  return 1;
}

void CDSCameraFrame::OnStartWaitOver() {
  timers_->KillTimer(TIMER_CAMERA_START);
  if (!starting_)
    return;
  starting_ = false;
  if (!preview_->StartPreview()) {
    // No frame size, or no memory for it: nothing to show.
    calls_.Stop();
    calls_.UnInit();
    SetPaneText(0, ui::res::LoadString(ui::res::kStrCameraNotOpened));
    return;
  }
  if (environment_.profile != nullptr)
    ReadVideoDeviceSettings(*environment_.profile, param_, environment_.default_folder);
  UpdateToolbarPrompts();
  FitWindowToImage();
  param_.nState = kCameraRunning;
  camera_running_ = true;
  RequestCommandUpdate();
}

LRESULT CDSCameraFrame::OnCameraUnInit(WPARAM, LPARAM) {
  if (starting_) {
    // Closed during the start wait: the device was opened and goes again.
    timers_->KillTimer(TIMER_CAMERA_START);
    starting_ = false;
    calls_.Stop();
    calls_.UnInit();
    return 0;
  }
  if (param_.nState != kCameraRunning)
    return 0;
  camera_running_ = false;
  if (recorder_.StopNow()) {
    SetRecording(false);
    if (busy_ == kBusyRecording)
      busy_ = kIdle;
  }
  preview_->StopPreview();
  calls_.Stop();
  calls_.UnInit();
  if (environment_.profile != nullptr)
    WriteVideoDeviceSettings(*environment_.profile, param_);
  param_.nState = kCameraClosed;
  RequestCommandUpdate();
  return 0;
}

LRESULT CDSCameraFrame::OnCameraReadParams(WPARAM, LPARAM) {
  // This camera has no parameters to read; the refresh it asks for finds no
  // handler here.
  SendMessage(GetSafeHwnd(), WM_PARAMS_REFRESH, 0, 0);
  return 0;
}

CSaveConfigDlg* CDSCameraFrame::CaptureSettingsDialog() const {
  return capture_settings_.data();
}

void CDSCameraFrame::OnCaptureSettings(int page) {
  if (capture_settings_ != nullptr) {
    capture_settings_->raise();
    capture_settings_->activateWindow();
    return;
  }
  if (busy_ != kIdle)
    return;
  busy_ = kBusyCaptureSettings;
  CSaveConfigDlg::Options options;
  // The device's sizes are "Bin"'s business here.
  options.no_resolution_page = true;
  auto* dialog = new CSaveConfigDlg(this, GetSafeHwnd(), std::move(options));
  capture_settings_ = dialog;
  dialog->show();
  dialog->ShowPage(&param_, page);
  dialog->CopySettings(TRUE);
  RequestCommandUpdate();
}

LRESULT CDSCameraFrame::OnSaveConfigDlgClosed(WPARAM, LPARAM) {
  if (CSaveConfigDlg* dialog = capture_settings_.data()) {
    capture_settings_ = nullptr;
    dialog->hide();
    dialog->deleteLater();
  }
  // However the dialog ended, its busy state ends with it.
  if (busy_ == kBusyCaptureSettings)
    busy_ = kIdle;
  RequestCommandUpdate();
  return 0;
}

LRESULT CDSCameraFrame::OnFrameBrightness(WPARAM brightness, LPARAM) {
  meter_->SetPos(static_cast<int>(brightness & 0xFF));
  return 0;
}

LRESULT CDSCameraFrame::OnStatusText(WPARAM, LPARAM text) {
  if (text == 0)
    return 0;
  const QString shown = QString::fromUtf8(reinterpret_cast<const char*>(text));
  // A count posted before the recording stopped comes too late to show.
  if (!recording_ && IsFrameCountText(shown))
    return 0;
  SetPaneText(0, shown);
  return 0;
}

void CDSCameraFrame::SetRecording(bool recording) {
  recording_ = recording;
  if (!recording)
    ClearFrameCount(*this);
}

void CDSCameraFrame::UpdateToolbarPrompts() {
  Bars().SetPrompt(ID_CAMERA_SNAP, ui::res::LoadString(kStrSnapPrompt));
  Bars().SetPrompt(ID_CAMERA_RECORD,
                   ui::res::LoadString(recording_ ? kStrStopRecord : kStrStartRecord));
  if (camera_bar_ != nullptr)
    camera_bar_->update();
}

void CDSCameraFrame::FitWindowToImage() {
  int width = 0;
  int height = 0;
  std::optional<QSize> image;
  if (calls_.GetImageSize(width, height) == 1)
    image = QSize(width, height);
  FitCameraFrameToImage(*this, camera_bar_, image);
}

// ---- closing

bool CDSCameraFrame::OnClose() {
  // Before anything is let go: the dialogs work on the camera.
  EndOwnedDialogs();
  closing_ = true;
  if (recording_ && StopRecord()) {
    SetRecording(false);
    UpdateToolbarPrompts();
  }
  // A time lapse ends here; its thread is joined when the frame goes.
  pacer_.RequestStop();
  const HWND self = GetSafeHwnd();
  SendMessage(self, WM_SAVE_CONFIG_DLG_CLOSED, 0, 0);
  SendMessage(self, WM_CAMERA_UNINIT, 0, 0);
  busy_ = kIdle;
  SaveCameraBars(*this, environment_.profile, kBarsSection);
  return true;
}

// ---- commands

bool CDSCameraFrame::OnCmdMsg(UINT id, ui::CommandUpdate* update) {
  static const auto map = ui::CommandMap<CDSCameraFrame>()
                              .On(ID_CAMERA_SNAP, &CDSCameraFrame::OnCameraSnap)
                              .OnUpdate(ID_CAMERA_SNAP, &CDSCameraFrame::OnUpdateWhileRunning)
                              .On(ID_CAMERA_RECORD, &CDSCameraFrame::OnCameraRecord)
                              .OnUpdate(ID_CAMERA_RECORD, &CDSCameraFrame::OnUpdateRecord)
                              .On(ID_CAMERA_TOOLBAR, &CDSCameraFrame::OnToggleToolbar)
                              .On(ID_SNAP_CONFIG, &CDSCameraFrame::OnSnapConfig)
                              .On(ID_VIDEO_CONFIG, &CDSCameraFrame::OnVideoConfig)
                              .On(ID_VIDEO_CUT, &CDSCameraFrame::OnVideoCut)
                              .OnUpdate(ID_VIDEO_CUT, &CDSCameraFrame::OnUpdateVideoCut)
                              .On(ID_VIDEO_RESTORE, &CDSCameraFrame::OnVideoRestore)
                              .On(ID_DS_BIN, &CDSCameraFrame::OnBin)
                              .OnUpdate(ID_DS_BIN, &CDSCameraFrame::OnUpdateWhileRunning)
                              .On(ID_DS_FILTER, &CDSCameraFrame::OnFilter)
                              .On(ui::res::ID_VIEW_CUSTOMIZE, &CDSCameraFrame::OnCustomize)
                              .OnUpdate(ID_DS_FILTER, &CDSCameraFrame::OnUpdateWhileRunning);
  if (map.Dispatch(*this, id, update))
    return true;
  return ui::FrameWindow::OnCmdMsg(id, update);
}

// "Record" shows pressed while a recording runs.
void CDSCameraFrame::OnUpdateRecord(ui::CommandUpdate& update) {
  OnUpdateWhileRunning(update);
  update.SetCheck(recording_ ? 1 : 0);
}

void CDSCameraFrame::OnUpdateWhileRunning(ui::CommandUpdate& update) {
  update.Enable(param_.nType == 0 && param_.nState == kCameraRunning);
  if (update.Id() == ID_CAMERA_SNAP)
    update.SetCheck(busy_ == kBusySnapshot ? 1 : 0);
}

void CDSCameraFrame::OnUpdateVideoCut(ui::CommandUpdate& update) {
  // The cut asks for a rectangle on the screen: without a way to ask, it waits.
  update.Enable(param_.nType == 0 && param_.nState == kCameraRunning &&
                region_selector_ != nullptr);
}

void CDSCameraFrame::OnToggleToolbar() {
  if (camera_bar_ != nullptr)
    camera_bar_->setVisible(!camera_bar_->isVisible());
}

void CDSCameraFrame::OnVideoCut() {
  if (busy_ != kIdle)
    return;
  busy_ = kBusyVideoCut;
  preview_->VideoCut();
  // Whether or not a region was chosen, Restore takes the place of Cut.
  Bars().SetControlVisible(ID_VIDEO_CUT, false);
  Bars().SetControlVisible(ID_VIDEO_RESTORE, true);
  preview_->hide();
  preview_->show();
  busy_ = kIdle;
}

void CDSCameraFrame::OnVideoRestore() {
  if (busy_ != kIdle)
    return;
  busy_ = kBusyVideoRestore;
  preview_->VideoRestore();
  Bars().SetControlVisible(ID_VIDEO_CUT, true);
  Bars().SetControlVisible(ID_VIDEO_RESTORE, false);
  preview_->hide();
  preview_->show();
  busy_ = kIdle;
}

int CDSCameraFrame::RunDeviceDialog(int (DSCameraCalls::*dialog)()) {
  // The library's dialog runs a modal loop of its own, in which the window
  // may close (the camera pulled out): the window then outlives this call,
  // and the library ends its dialog when the camera is closed.
  ui::ModalLoop loop(this, {});
  return (calls_.*dialog)();
}

void CDSCameraFrame::OnBin() {
  if (!CameraIdle())
    return;
  DSPreviewGrabber& grabber = preview_->Grabber();
  grabber.StopThread();
  grabber.FreeBuffers();
  RunDeviceDialog(&DSCameraCalls::Resolution);
  // Closed meanwhile: the camera is gone, nothing to grab from.
  if (param_.nState != kCameraRunning)
    return;
  if (!grabber.AllocateForCurrentSize(DSPreviewGrabber::kResizeSlack)) {
    // Nothing to grab into: the preview stays stopped and says why.
    SetPaneText(0, QStringLiteral("The camera gave no picture size: the preview is stopped."));
    preview_->FitDisplayRect();
    return;
  }
  grabber.StartThread();
  preview_->FitDisplayRect();
  FitWindowToImage();
}

void CDSCameraFrame::OnCustomize() {
  CustomizeCameraBars(*this, kToolBar, environment_.profile, kBarsSection);
}

void CDSCameraFrame::OnFilter() {
  if (!CameraIdle())
    return;
  RunDeviceDialog(&DSCameraCalls::Property);
}
