/*
 * Runs the USB camera's window: it opens and closes the camera, keeps its settings in param_, and
 * shares commands and messages with a list of extensions. Open builds the window and its
 * extensions, then sends WM_CAMERA_INIT, which starts the preview and fills the record;
 * WM_CAMERA_UNINIT takes the same steps down. Two states guard the work: param_.nState tells
 * whether the camera runs, and busy_ which operation holds the frame. Commands and messages go to
 * the frame's own map first, then to the extensions, then to the base window. Settings are read
 * from the profile before the camera starts and written back after it stops.
 */
#include "camera_ui/widgets/camera_frame.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QMoveEvent>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

#include "camera_ui/capture/snapshot_saver.h"
#include "camera_ui/core/back_correction.h"
#include "camera_ui/core/camera_calls.h"
#include "camera_ui/core/camera_catalogue.h"
#include "camera_ui/core/camera_messages.h"
#include "camera_ui/core/capture_folder.h"
#include "camera_ui/core/frame_geometry.h"
#include "camera_ui/widgets/camera_frame_layout.h"
#include "camera_ui/widgets/camera_preview_wnd.h"
#include "camera_ui/widgets/camera_settings.h"
#include "camera_ui/widgets/region_selector.h"
#include "camera_ui/widgets/solid_progress_bar.h"
#include "platform/clock.h"
#include "ui/controls/sys_colors.h"
#include "ui/framework/command_bars.h"
#include "ui/framework/command_map.h"
#include "ui/framework/dialog_service.h"
#include "ui/framework/message_map.h"
#include "ui/framework/window_messages.h"
#include "ui/resources/resource_ids.h"
#include "ui/resources/string_table.h"

using namespace camera_ui;

namespace {

// The camera's settings have this long to take after the preview starts.
constexpr std::uint64_t kStartSettleMs = 200;

// Strings of the toolbar prompts.
constexpr UINT kStrExposureSetTime = 1244;
constexpr UINT kStrExposure = 1245;

// Buttons hidden once the frame is built, until the user shows them.
constexpr UINT kHiddenButtons[] = {32979, 32927, 32984, 32985, 32986, 6003, 32938, 32940, 284};
// Where the profile keeps the customised bars.
const QString kCameraBarsSection = QStringLiteral("CameraBars");

}  // namespace

CCameraFrame::CCameraFrame(CameraCalls& calls, CameraFrameEnvironment environment)
    : calls_(calls), environment_(std::move(environment)) {
  setObjectName(QStringLiteral("CCameraFrame"));
  // The frame deletes itself when it is closed, so the pointer returned by Open is not the
  // caller's to delete.
  setAttribute(Qt::WA_DeleteOnClose);
  if (environment_.parts.make_region_selector)
    region_selector_ = environment_.parts.make_region_selector();
}

CCameraFrame::~CCameraFrame() {
  // The extensions keep references to the frame and reach its preview and calls, so they go while
  // all of these still exist.
  extensions_.Clear();
  if (preview_ != nullptr) {
    // A frame that goes without closing still lets go of the camera.
    if (param_.nState == kCameraRunning) {
      preview_->StopPreview();
      calls_.UnInit();
    }
    // Deleted here and not left to Qt's child cleanup, which runs only after this class's members,
    // param_ among them, are gone.
    delete preview_;
    preview_ = nullptr;
  }
}

CCameraFrame* CCameraFrame::Open(int type, bool long_exposure, CameraCalls& calls,
                                 CameraFrameEnvironment environment) {
  auto* frame = new CCameraFrame(calls, std::move(environment));
  // Has to come before Create, which already sends WM_CAMERA_INIT; with a type of -1 that message
  // is refused. Create fails only when the toolbar cannot be made. A camera that does not open
  // still leaves a usable window, so null does not stand for "no camera".
  frame->SetCameraType(type, long_exposure);
  if (!frame->Create()) {
    delete frame;
    return nullptr;
  }
  frame->show();
  return frame;
}

void CCameraFrame::SetCameraType(int type, bool long_exposure) {
  param_.nType = type;
  param_.bLongExposure = long_exposure ? 1 : 0;
}

QString CCameraFrame::DefaultSavePath() const {
  return environment_.default_save_path ? environment_.default_save_path() : QString();
}

CPreviewWndBase& CCameraFrame::CapturePreview() {
  return *preview_;
}

std::unique_ptr<SnapshotCamera> CCameraFrame::MakeSnapshotCamera() {
  return std::make_unique<SnapshotSaver>(calls_, preview_->Pipeline());
}

std::string CCameraFrame::CaptureFolder(CaptureKind) const {
  return DefaultSavePath().toStdString();
}

bool CCameraFrame::CameraIdle() const {
  return param_.nState == kCameraRunning && busy_ == kIdle;
}

// ---- creation

bool CCameraFrame::Create() {
  LoadFrame(kFrameResource);
  return OnCreate();
}

bool CCameraFrame::OnCreate() {
  preview_ = new CCameraPreviewWnd(calls_, this);
  setCentralWidget(preview_);
  preview_->SetFrameWindow(GetSafeHwnd());
  preview_->SetRegionSelector(region_selector_.get());
  CreateStatusBarAndMeter();
  if (!CreateBars())
    return false;
  // Half the size, around the same centre.
  const QRect before = geometry();
  // The old rectangle is read before the resize. A frame at 100,100 of 800 by 600 has its centre
  // at 499,399; it becomes 400 by 300 and moves to 299,249.
  resize(before.width() / 2, before.height() / 2);
  move(before.center() - QPoint(width() / 2, height() / 2));
  // The extensions have to be in the list before PostCreate, whose camera start notifies them and
  // may route the automatic white balance to one of them. A factory may return null, and then
  // nothing is added.
  for (const auto& make : environment_.parts.extensions) {
    if (auto extension = make(*this))
      extensions_.Add(std::move(extension));
  }
  PostCreate();
  return true;
}

void CCameraFrame::CreateStatusBarAndMeter() {
  meter_ = CreateCameraStatusBar(*this);
}

bool CCameraFrame::CreateBars() {
  if (QMenuBar* bar = Bars().MenuBar())
    bar->hide();
  camera_bar_ = Bars().AddToolBar(kToolBar, QStringLiteral("Camera"));
  return camera_bar_ != nullptr;
}

void CCameraFrame::PostCreate() {
  busy_ = kIdle;
  param_.nState = kCameraClosed;
  param_.nBrightnessMean = 0;
  if (environment_.profile != nullptr)
    ReadCameraSettings(*environment_.profile, param_);
  // The bars as the user left them before the camera starts: the window
  // fits the picture below them.
  for (UINT id : kHiddenButtons)
    Bars().SetControlVisible(id, false);
  // Comes after the loop that hides the default buttons, so that what the user saved for them has
  // the last word.
  LoadCameraBars(*this, environment_.profile, kCameraBarsSection);
  // A new frame shows the whole picture, whatever the bars were left with.
  Bars().SetControlVisible(ID_VIDEO_CUT, true);
  Bars().SetControlVisible(ID_VIDEO_RESTORE, false);
  SendMessage(GetSafeHwnd(), WM_CAMERA_INIT, 0, 0);
}

// ---- messages

LRESULT CCameraFrame::WindowProc(const platform::Message& message) {
  // A message found in this map ends here and does not reach the extensions.
  // WM_PROPERTY_DLG_CLOSED is deliberately not in it: the frame acts on it below and the extension
  // that owns the dialog still gets it.
  static const ui::MessageMap<CCameraFrame> map{
      {WM_CAMERA_INIT, &CCameraFrame::OnCameraInit},
      {WM_CAMERA_UNINIT, &CCameraFrame::OnCameraUnInit},
      {WM_CAMERA_READ_PARAMS, &CCameraFrame::OnCameraReadParams},
      {WM_PARAMS_REFRESH, &CCameraFrame::OnParamsRefresh},
      {WM_FRAME_BRIGHTNESS, &CCameraFrame::OnFrameBrightness},
      {WM_STATUS_TEXT, &CCameraFrame::OnStatusText},
  };
  if (auto result = map.Dispatch(*this, message))
    return *result;
  // The dialog's OK stores "Use Back Correction" into the record; it acts at
  // once, not from the next camera start.
  if (message.msg == WM_PROPERTY_DLG_CLOSED)
    ApplyBackCorrectionSwitch();
  if (auto result = extensions_.OnMessage(message))
    return *result;
  return ui::FrameWindow::WindowProc(message);
}

// Returns 0 once the camera runs and 1 if it could not be started. The first parameter is passed
// down to LoadBackCorrection; the frame's own sends give 0.
LRESULT CCameraFrame::OnCameraInit(WPARAM back_correction_on, LPARAM) {
  if (param_.nType == -1)
    return 1;
  if (param_.nState == kCameraClosed &&
      calls_.Init(param_.byPreviewRes, GetSafeHwnd(), preview_->GetSafeHwnd()) != 1) {
    // The camera stays closed; command 6003 tries again.
    SetPaneText(0, ui::res::LoadString(ui::res::kStrCameraNotOpened));
    return 1;
  }
  if (!StartCamera(back_correction_on))
    return 1;

  // If the camera does not report its current team, the record keeps the number it had. Team 0 is
  // not read back.
  std::uint8_t team = 0;
  if (calls_.GetCurrentParameterTeam(team) == 1)
    param_.byTeam = team;
  if (param_.byTeam != 0)
    calls_.ReadParameter(param_.byTeam);
  // Until another team is chosen, the next start uses the present one, and OnCameraUnInit reads
  // and saves that same team.
  param_.byNextTeam = param_.byTeam;

  if (environment_.profile != nullptr) {
    const CrossHairSettings cross_hair = ReadCrossHair(*environment_.profile);
    cross_hair_ = cross_hair.show;
    cross_hair_colour_ = cross_hair.colour;
    preview_->SetCrossHair(cross_hair_, cross_hair_colour_);
  }

  // Settings flow in opposite directions here: on a first run the record is written to the camera,
  // otherwise the camera's values replace the record's.
  if (CheckFirstRun(param_) == 1) {
    // A model new on this computer gets the catalogue's settings and one
    // automatic white balance.
    ApplyParamsToCamera();
    RouteCommand(ID_AUTO_WHITE_BALANCE, nullptr);
  } else {
    ReadParamsFromCamera();
  }
  // Done after the record has its final settings from either branch above. If the row time cannot
  // be read, the exposure limit stays unchanged.
  if (param_.bRowExposure == 1) {
    int row_time_us = 0;
    if (calls_.GetRowTime(row_time_us) == 1)
      ApplyRowExposureMaximum(param_, row_time_us);
  }
  FitWindowToImage();
  // Set only now, so CameraIdle and the update handlers treat the camera as not running during the
  // whole start. The extensions are told afterwards and already see it running.
  param_.nState = kCameraRunning;
  for (const auto& extension : extensions_)
    extension->OnCameraStarted();
  RequestCommandUpdate();
  return 0;
}

bool CCameraFrame::StartCamera(WPARAM back_correction_on) {
  InitCameraParam(param_, calls_);
  // The preview is started with this record, so the image size has to be in it beforehand.
  calls_.GetImageSize(param_.nWidth, param_.nHeight);
  if (!preview_->StartPreview(param_)) {
    // No memory for the frames: nothing to show, so the camera closes again.
    calls_.UnInit();
    param_.nState = kCameraClosed;
    SetPaneText(0, ui::res::LoadString(ui::res::kStrCameraNotOpened));
    return false;
  }
  platform::CurrentClock().SleepMs(kStartSettleMs);
  // Loading puts the correction data into the record; the call after it hands data and switch to
  // the pipeline. In the other order the pipeline would get the record's previous data.
  LoadBackCorrection(param_, calls_, back_correction_on != 0);
  ApplyBackCorrectionSwitch();
  UpdateToolbarPrompts();
  return true;
}

// Passes both the data and the on/off value each time, so it can be repeated after any change to
// either. The preview may not exist yet, hence the test.
void CCameraFrame::ApplyBackCorrectionSwitch() {
  if (preview_ != nullptr)
    preview_->Pipeline().SetBackCorrection(param_.pBackCorr, param_.BackCorrection.nValue != 0);
}

// Does nothing unless the camera runs, so it can be sent without asking first, as OnClose does.
LRESULT CCameraFrame::OnCameraUnInit(WPARAM, LPARAM) {
  if (param_.nState != kCameraRunning)
    return 0;
  // The team chosen for the next start becomes the driver's current one.
  calls_.ReadParameter(param_.byNextTeam);
  calls_.SaveParameter(param_.byNextTeam);
  if (environment_.profile != nullptr)
    WriteCrossHair(*environment_.profile, {cross_hair_, cross_hair_colour_});
  // The extensions are told while the preview and the camera are still up, so they can finish work
  // that needs them.
  for (const auto& extension : extensions_)
    extension->OnCameraStopping();
  preview_->StopPreview();
  calls_.UnInit();
  param_.pBackCorr.reset();
  param_.nBackCorrCount = 0;
  // The record dropped its correction data just above; the pipeline has to drop its own as well,
  // or the next start would begin with the old correction still set.
  preview_->Pipeline().SetBackCorrection({}, false);
  param_.nState = kCameraClosed;
  RequestCommandUpdate();
  return 0;
}

// After the record is read, it takes the same path as an edited one: WM_PARAMS_REFRESH applies it
// to the camera and tells the extensions, which brings an open property dialog up to date.
LRESULT CCameraFrame::OnCameraReadParams(WPARAM, LPARAM) {
  ReadParamsFromCamera();
  SendMessage(GetSafeHwnd(), WM_PARAMS_REFRESH, 0, 0);
  return 0;
}

LRESULT CCameraFrame::OnParamsRefresh(WPARAM, LPARAM) {
  ApplyParamsToCamera();
  ApplyBackCorrectionSwitch();
  for (const auto& extension : extensions_)
    extension->OnParamsChanged();
  return 0;
}

LRESULT CCameraFrame::OnFrameBrightness(WPARAM brightness, LPARAM) {
  // Only the low byte counts, which keeps the meter within 0 to 255: 0x1A5 shows as 0xA5, or 165.
  meter_->SetPos(static_cast<int>(brightness & 0xFF));
  SetTitleFolder(QString::fromStdString(SnapshotFolder(param_, DefaultSavePath().toStdString())));
  if (param_.bSoftwareAe && param_.Ae.nValue) {
    SetTitleFolder(QStringLiteral("%1 ms").arg(param_.Exposure.nValue));
    RunSoftwareAutoExposure(static_cast<int>(brightness & 0xFF));
  }
  return 0;
}

void CCameraFrame::SetTitleFolder(const QString& title) {
  // Every frame asks: the title changes only when its text does.
  if (title == title_folder_)
    return;
  title_folder_ = title;
  setWindowTitle(title);
}

void CCameraFrame::RunSoftwareAutoExposure(int brightness) {
  // The first extension that returns a value has handled the frame and the rest are not asked.
  // Zero means the exposure has settled; another value leaves Ae on, so the next frame's
  // brightness continues the adjustment.
  for (const auto& extension : extensions_) {
    const std::optional<int> result = extension->SoftwareAutoExposure(brightness);
    if (!result)
      continue;
    if (*result == 0) {
      // Settled: the software auto exposure runs once per request.
      param_.nBrightnessMean = 0;
      param_.Ae.nValue = 0;
      // All extensions hear that Ae has been switched off, including the one that settled it, so
      // pages showing the setting can follow.
      for (const auto& other : extensions_)
        other->OnParamsChanged();
    }
    return;
  }
}

LRESULT CCameraFrame::OnStatusText(WPARAM, LPARAM text) {
  ShowPostedStatusText(*this, reinterpret_cast<const char*>(text), recording_);
  return 0;
}

void CCameraFrame::SetRecording(bool recording) {
  recording_ = recording;
  if (!recording)
    ClearFrameCount(*this);
}

// ---- window

void CCameraFrame::FitWindowToImage() {
  int width = 0;
  int height = 0;
  // Stays empty if the camera gives no size, and the layout code is then called without one, not
  // with 0 by 0.
  std::optional<QSize> image;
  if (calls_.GetImageSize(width, height) == 1)
    image = QSize(width, height);
  FitCameraFrameToImage(*this, camera_bar_, image);
}

// Works as a toggle: in full screen the same command leads back out.
void CCameraFrame::OnFullScreen() {
  if (busy_ != kIdle)
    return;
  if (full_screen_) {
    // Called while busy_ is still kIdle, because OnLeaveFullScreen makes the same test and would
    // otherwise return at once.
    OnLeaveFullScreen();
    return;
  }
  busy_ = kBusyEnterFullScreen;
  // Taken before the bars are hidden and the window flags change, since leaving full screen
  // restores exactly this rectangle.
  saved_frame_rect_ = geometry();
  saved_preview_rect_ = preview_->rect();
  if (camera_bar_ != nullptr)
    camera_bar_->hide();
  statusBar()->hide();
  QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
  setWindowFlag(Qt::FramelessWindowHint, true);
  if (screen != nullptr)
    setGeometry(screen->geometry());
  // Changing a window flag hides the window in Qt, so it has to be shown again. The picture is
  // fitted afterwards, to the preview's new size.
  show();
  preview_->FitDisplayRect();
  full_screen_ = true;
  busy_ = kIdle;
}

void CCameraFrame::OnLeaveFullScreen() {
  // Only a frame in full screen has a rectangle to go back to.
  if (busy_ != kIdle || !full_screen_)
    return;
  busy_ = kBusyLeaveFullScreen;
  setWindowFlag(Qt::FramelessWindowHint, false);
  setGeometry(saved_frame_rect_);
  if (camera_bar_ != nullptr)
    camera_bar_->show();
  statusBar()->show();
  show();
  preview_->FitDisplayRect();
  full_screen_ = false;
  busy_ = kIdle;
}

// The extensions get WM_MOVE straight from here and their answer is not used. The message carries
// no position; a receiver has to take it from the frame.
void CCameraFrame::moveEvent(QMoveEvent* event) {
  ui::FrameWindow::moveEvent(event);
  platform::Message moved;
  moved.msg = WM_MOVE;
  extensions_.OnMessage(moved);
}

void CCameraFrame::UpdateToolbarPrompts() {
  Bars().SetPrompt(ID_CAMERA_SNAP, ui::res::LoadString(ui::res::kStrSnapPrompt));
  Bars().SetPrompt(ID_CAMERA_RECORD, ui::res::LoadString(recording_ ? ui::res::kStrStopRecord
                                                                    : ui::res::kStrStartRecord));
  // The record and exposure prompts reflect recording_ and busy_ at the moment of this call; they
  // do not follow later changes by themselves.
  Bars().SetPrompt(
      ID_CAMERA_EXPOSURE,
      ui::res::LoadString(busy_ == kBusyExposurePopup ? kStrExposureSetTime : kStrExposure));
  if (camera_bar_ != nullptr)
    camera_bar_->update();
}

// ---- closing

bool CCameraFrame::OnClose() {
  // Before anything is let go: the dialogs work on the camera.
  EndOwnedDialogs();
  // The camera is still open at this point, so an extension can end its work in an orderly way.
  for (const auto& extension : extensions_)
    extension->OnFrameClosing();
  const HWND self = GetSafeHwnd();
  // Sent, not posted, because the frame is about to be deleted and a posted message might not be
  // handled in time. The dialogs' messages go before WM_CAMERA_UNINIT so that their owners let go
  // while the camera still runs. Those with nothing open have to accept the message too.
  SendMessage(self, WM_SAVE_CONFIG_DLG_CLOSED, 0, 0);
  SendMessage(self, WM_PROPERTY_DLG_CLOSED, 0, 0);
  SendMessage(self, WM_EXPOSURE_POPUP, 0, 0);
  SendMessage(self, WM_CAMERA_UNINIT, 0, 0);
  busy_ = kIdle;
  if (environment_.profile != nullptr)
    WriteCameraSettings(*environment_.profile, param_);
  SaveCameraBars(*this, environment_.profile, kCameraBarsSection);
  return true;
}

// ---- commands

bool CCameraFrame::OnCmdMsg(UINT id, ui::CommandUpdate* update) {
  // The last entries have update handlers but no command handlers: the frame decides how these
  // buttons look, while the commands themselves pass on to the extensions.
  static const auto map =
      ui::CommandMap<CCameraFrame>()
          .On(ID_CAMERA_PREVIEW, &CCameraFrame::OnCameraPreview)
          .On(ID_CAMERA_RESOLUTION, &CCameraFrame::OnResolution)
          .OnUpdate(ID_CAMERA_RESOLUTION, &CCameraFrame::OnUpdateWhileRunning)
          .On(ID_IMAGE_BROWSER, &CCameraFrame::OnImageBrowser)
          .On(ID_CAMERA_TOOLBAR, &CCameraFrame::OnToggleToolbar)
          .On(ID_VIDEO_CUT, &CCameraFrame::OnVideoCut)
          .OnUpdate(ID_VIDEO_CUT, &CCameraFrame::OnUpdateVideoCut)
          .On(ID_VIDEO_RESTORE, &CCameraFrame::OnVideoRestore)
          .OnUpdate(ID_VIDEO_RESTORE, &CCameraFrame::OnUpdateWhileRunning)
          .On(ID_FULL_SCREEN, &CCameraFrame::OnFullScreen)
          .On(ID_LEAVE_FULL_SCREEN, &CCameraFrame::OnLeaveFullScreen)
          .On(ID_CROSS_SHOW, &CCameraFrame::OnCrossShow)
          .On(ID_CROSS_HIDE, &CCameraFrame::OnCrossHide)
          .OnUpdateRange(ID_CROSS_SHOW, ID_CROSS_HIDE, &CCameraFrame::OnUpdateCross)
          .On(ID_CROSS_COLOR, &CCameraFrame::OnCrossColor)
          .On(ui::res::ID_VIEW_CUSTOMIZE, &CCameraFrame::OnCustomize)
          .OnUpdate(ID_CAMERA_SNAP, &CCameraFrame::OnUpdateAreaCommand)
          .OnUpdate(ID_CAMERA_RECORD, &CCameraFrame::OnUpdateAreaCommand)
          .OnUpdate(ID_AUTO_WHITE_BALANCE, &CCameraFrame::OnUpdateAreaCommand)
          .OnUpdate(ID_CAMERA_EXPOSURE, &CCameraFrame::OnUpdateAreaCommand)
          .OnUpdate(ID_CAMERA_PROPERTY, &CCameraFrame::OnUpdateAreaCommand)
          .OnUpdate(ID_QUICK_BLACK_BALANCE, &CCameraFrame::OnUpdateAreaCommand)
          .OnUpdate(ID_BLACK_BALANCE, &CCameraFrame::OnUpdateAreaCommand);
  if (map.Dispatch(*this, id, update))
    return true;
  if (extensions_.OnCmdMsg(id, update))
    return true;
  return ui::FrameWindow::OnCmdMsg(id, update);
}

void CCameraFrame::OnUpdateWhileRunning(ui::CommandUpdate& update) {
  update.Enable(param_.nState == kCameraRunning);
}

void CCameraFrame::OnUpdateAreaCommand(ui::CommandUpdate& update) {
  const UINT id = update.Id();
  // Handles asks whether an extension takes the command, so a button whose area was not added
  // stays disabled even with the camera running.
  bool enable = param_.nState == kCameraRunning && extensions_.Handles(id);
  // Models without a black balance keep both of its buttons disabled.
  if (id == ID_QUICK_BLACK_BALANCE || id == ID_BLACK_BALANCE)
    enable = enable && param_.bBlackBalance != 0;
  update.Enable(enable);
  switch (id) {
    case ID_CAMERA_SNAP:
      update.SetCheck(busy_ == kBusySnapshot ? 1 : 0);
      break;
    case ID_CAMERA_RECORD:
      update.SetCheck(recording_ ? 1 : 0);
      break;
    case ID_AUTO_WHITE_BALANCE:
      update.SetCheck(busy_ == kBusyAutoWhiteBalance ? 1 : 0);
      break;
    case ID_CAMERA_EXPOSURE:
      update.SetCheck(busy_ == kBusyExposurePopup ? 1 : 0);
      break;
    case ID_CAMERA_PROPERTY:
      update.SetCheck(property_dialog_ != nullptr ? 1 : 0);
      break;
    default:
      break;
  }
}

void CCameraFrame::OnUpdateVideoCut(ui::CommandUpdate& update) {
  // The cut asks for a rectangle on the screen: without a way to ask, it waits.
  update.Enable(param_.nState == kCameraRunning && region_selector_ != nullptr);
}

// The two commands form a radio pair: with the cross hair on, the show button is marked and the
// hide button is not, and the other way round.
void CCameraFrame::OnUpdateCross(ui::CommandUpdate& update) {
  update.SetRadio(update.Id() == ID_CROSS_SHOW ? cross_hair_ : !cross_hair_);
}

void CCameraFrame::OnCameraPreview() {
  // Only a stopped pipeline is started, so pressing the button again during a running preview has
  // no effect. After a failed start this is the way to try again.
  if (preview_->Pipeline().GetRunState() == PreviewPipeline::kStopped)
    SendMessage(GetSafeHwnd(), WM_CAMERA_INIT, 0, 0);
}

void CCameraFrame::OnImageBrowser() {
  SendMessage(environment_.main_window, ui::WM_COMMAND, ID_IMAGE_BROWSER, 0);
}

void CCameraFrame::OnToggleToolbar() {
  if (camera_bar_ != nullptr)
    camera_bar_->setVisible(!camera_bar_->isVisible());
}

void CCameraFrame::OnVideoCut() {
  if (busy_ != kIdle)
    return;
  busy_ = kBusyVideoCut;
  // The cut and restore buttons change places only after a successful cut, so just one of them is
  // offered at a time. If VideoCut returns false, the cut button stays.
  if (preview_->VideoCut()) {
    Bars().SetControlVisible(ID_VIDEO_CUT, false);
    Bars().SetControlVisible(ID_VIDEO_RESTORE, true);
  }
  busy_ = kIdle;
}

void CCameraFrame::OnVideoRestore() {
  if (busy_ != kIdle)
    return;
  busy_ = kBusyVideoRestore;
  preview_->VideoRestore();
  Bars().SetControlVisible(ID_VIDEO_CUT, true);
  Bars().SetControlVisible(ID_VIDEO_RESTORE, false);
  busy_ = kIdle;
}

// Changes only the member and the preview. The profile gets the value in OnCameraUnInit, and the
// next OnCameraInit reads it from there, so the choice survives a restart of the camera.
void CCameraFrame::OnCrossShow() {
  if (param_.nState != kCameraRunning)
    return;
  cross_hair_ = true;
  preview_->SetCrossHair(cross_hair_, cross_hair_colour_);
}

void CCameraFrame::OnCrossHide() {
  if (param_.nState != kCameraRunning)
    return;
  cross_hair_ = false;
  preview_->SetCrossHair(cross_hair_, cross_hair_colour_);
}

void CCameraFrame::OnCrossColor() {
  if (param_.nState != kCameraRunning)
    return;
  // The dialog opens with the present colour. Cancelling returns no value, and both colour and
  // preview stay untouched.
  const std::optional<QColor> chosen =
      ui::Dialogs().ColorDialog(this, ui::ToQColor(cross_hair_colour_));
  if (!chosen)
    return;
  cross_hair_colour_ = ui::ToColorRef(*chosen);
  preview_->SetCrossHair(cross_hair_, cross_hair_colour_);
  update();
}

void CCameraFrame::OnCustomize() {
  CustomizeCameraBars(*this, kToolBar, environment_.profile, kCameraBarsSection);
}
