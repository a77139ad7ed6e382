#include "camera_ui/widgets/ds_camera_frame.h"

#include <QMenuBar>
#include <QToolBar>

#include "camera_ui/capture/ds_snapshot_saver.h"
#include "camera_ui/core/camera_messages.h"
#include "camera_ui/core/ds_camera_calls.h"
#include "camera_ui/widgets/camera_frame_layout.h"
#include "camera_ui/widgets/camera_settings.h"
#include "camera_ui/widgets/capture_settings_area.h"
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
// The byte the library takes for "no device chosen".
constexpr int kDeviceIndexMask = 0xFF;
// Where the profile keeps the customised bars.
const QString kVideoDeviceBarsSection = QStringLiteral("VideoDeviceBars");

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
    : calls_(calls), environment_(std::move(environment)) {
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
  // The areas go before the preview they use: a time lapse's thread is
  // joined, a recording finished.
  extensions_.Clear();
  if (preview_ != nullptr) {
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

CPreviewWndBase& CDSCameraFrame::CapturePreview() {
  return *preview_;
}

std::unique_ptr<SnapshotCamera> CDSCameraFrame::MakeSnapshotCamera() {
  return std::make_unique<DSSnapshotSaver>(calls_, preview_->Grabber());
}

std::string CDSCameraFrame::CaptureFolder(CaptureKind kind) const {
  return kind == CaptureKind::kVideo ? param_.Video.sPath : param_.Snap.sPath;
}

CaptureRules CDSCameraFrame::Rules() const {
  CaptureRules rules;
  rules.offer_raw_snapshots = false;
  rules.dialogs_open_in_capture_folder = false;
  rules.report_unwritten_shots = false;
  rules.record_time_limit = false;
  rules.finish_recording_at_once = true;
  return rules;
}

CSaveConfigDlg* CDSCameraFrame::CaptureSettingsDialog() const {
  return capture_settings_->CaptureSettingsDialog();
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
  auto capture = std::make_unique<CaptureArea>(*this);
  capture_ = capture.get();
  extensions_.Add(std::move(capture));
  auto capture_settings = std::make_unique<CaptureSettingsArea>(*this, [] {
    CSaveConfigDlg::Options options;
    // The device's sizes are "Bin"'s business here.
    options.no_resolution_page = true;
    return options;
  });
  capture_settings_ = capture_settings.get();
  extensions_.Add(std::move(capture_settings));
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
  LoadCameraBars(*this, environment_.profile, kVideoDeviceBarsSection);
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
      {WM_CAMERA_READ_PARAMS, &CDSCameraFrame::OnCameraReadParams},
      {WM_FRAME_BRIGHTNESS, &CDSCameraFrame::OnFrameBrightness},
      {WM_STATUS_TEXT, &CDSCameraFrame::OnStatusText},
  };
  if (auto result = map.Dispatch(*this, message))
    return *result;
  if (auto result = extensions_.OnMessage(message))
    return *result;
  if (message.msg == ui::WM_TIMER && message.wParam == TIMER_CAMERA_START) {
    OnStartWaitOver();
    return 0;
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
  for (const auto& extension : extensions_)
    extension->OnCameraStarted();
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
  for (const auto& extension : extensions_)
    extension->OnCameraStopping();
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

LRESULT CDSCameraFrame::OnFrameBrightness(WPARAM brightness, LPARAM) {
  meter_->SetPos(static_cast<int>(brightness & 0xFF));
  return 0;
}

LRESULT CDSCameraFrame::OnStatusText(WPARAM, LPARAM text) {
  ShowPostedStatusText(*this, reinterpret_cast<const char*>(text), recording_);
  return 0;
}

void CDSCameraFrame::SetRecording(bool recording) {
  recording_ = recording;
  if (!recording)
    ClearFrameCount(*this);
}

void CDSCameraFrame::UpdateToolbarPrompts() {
  Bars().SetPrompt(ID_CAMERA_SNAP, ui::res::LoadString(ui::res::kStrSnapPrompt));
  Bars().SetPrompt(ID_CAMERA_RECORD, ui::res::LoadString(recording_ ? ui::res::kStrStopRecord
                                                                    : ui::res::kStrStartRecord));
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
  // A recording ends and a time lapse stops here; the time lapse's thread is
  // joined when the frame goes.
  for (const auto& extension : extensions_)
    extension->OnFrameClosing();
  const HWND self = GetSafeHwnd();
  SendMessage(self, WM_SAVE_CONFIG_DLG_CLOSED, 0, 0);
  SendMessage(self, WM_CAMERA_UNINIT, 0, 0);
  busy_ = kIdle;
  SaveCameraBars(*this, environment_.profile, kVideoDeviceBarsSection);
  return true;
}

// ---- commands

bool CDSCameraFrame::OnCmdMsg(UINT id, ui::CommandUpdate* update) {
  static const auto map = ui::CommandMap<CDSCameraFrame>()
                              .OnUpdate(ID_CAMERA_SNAP, &CDSCameraFrame::OnUpdateWhileRunning)
                              .OnUpdate(ID_CAMERA_RECORD, &CDSCameraFrame::OnUpdateRecord)
                              .On(ID_CAMERA_TOOLBAR, &CDSCameraFrame::OnToggleToolbar)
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
  if (extensions_.OnCmdMsg(id, update))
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
  CustomizeCameraBars(*this, kToolBar, environment_.profile, kVideoDeviceBarsSection);
}

void CDSCameraFrame::OnFilter() {
  if (!CameraIdle())
    return;
  RunDeviceDialog(&DSCameraCalls::Property);
}
