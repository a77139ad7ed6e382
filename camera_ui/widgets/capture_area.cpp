#include "camera_ui/widgets/capture_area.h"

#include "camera_ui/capture/capture_file_name.h"
#include "camera_ui/core/camera_calls.h"
#include "camera_ui/core/camera_messages.h"
#include "camera_ui/widgets/camera_frame.h"
#include "camera_ui/widgets/camera_preview_wnd.h"
#include "camera_ui/widgets/capture_dialogs.h"
#include "camera_ui/widgets/progress_dlg.h"
#include "ui/framework/command_map.h"
#include "ui/framework/dialog_service.h"
#include "ui/framework/window_messages.h"
#include "ui/resources/string_table.h"

namespace camera_ui {
namespace {

constexpr UINT kStrDefaultName = 61455;
// Fine mode of long-exposure snapshots: speed mode and analog gain.
constexpr int kFineSpeedMode = 3;
constexpr int kFineGain = 171;

// Models whose long-exposure shots are written at once, with a "Wait a
// moment!" dialog over the frame: their drivers wait out the exposure
// themselves.
bool WritesLongExposureAtOnce(int type) {
  if (type < 9 || type > 37)
    return true;
  switch (type) {
    case 15:
    case 18:
    case 19:
    case 20:
    case 22:
    case 25:
    case 26:
    case 27:
    case 28:
    case 29:
    case 30:
    case 31:
    case 34:
    case 35:
      return true;
    default:
      return false;
  }
}

// Models whose long exposures need no wait: their drivers return the frame
// when it is there.
bool WaitsOwnExposure(int type) {
  return type == 36 || type == 37;
}

class PreviewTimers final : public CaptureTimers {
 public:
  explicit PreviewTimers(CCameraPreviewWnd& preview) : preview_(preview) {}
  void SetTimer(UINT id, int interval_ms) override { preview_.SetTimer(id, interval_ms); }
  void KillTimer(UINT id) override { preview_.KillTimer(id); }

 private:
  CCameraPreviewWnd& preview_;
};

}  // namespace

CaptureArea::CaptureArea(CCameraFrame& frame, std::unique_ptr<CaptureTimers> timers)
    : frame_(frame),
      timers_(timers ? std::move(timers) : std::make_unique<PreviewTimers>(frame.Preview())),
      saver_(frame.Calls(), frame.Preview().Pipeline()),
      recorder_(frame.GetSafeHwnd(), frame.MainWindow()) {
  frame_.Preview().AddMessageHandler(
      [this](const platform::Message& message) { return OnPreviewMessage(message); });
  frame_.Preview().Pipeline().SetRecorder(&recorder_);
}

CaptureArea::~CaptureArea() {
  // The display thread stops using the recorder before it goes.
  frame_.Preview().Pipeline().SetRecorder(nullptr);
  timers_->KillTimer(TIMER_SNAP_PROGRESS);
  timers_->KillTimer(TIMER_RECORD_LIMIT);
  if (pacer_.Started()) {
    // A shot request still on its way is a send to the frame: its handle
    // goes first, which answers the send, then the thread is joined.
    pacer_.RequestStop();
    frame_.ReleaseHandle();
    pacer_.Join();
  }
  recorder_.StopNow();
  DestroyProgress();
}

std::unique_ptr<CameraFrameExtension> MakeCaptureArea(CCameraFrame& frame) {
  return std::make_unique<CaptureArea>(frame);
}

bool CaptureArea::OnCmdMsg(UINT id, ui::CommandUpdate* update) {
  static const auto map = ui::CommandMap<CaptureArea>()
                              .On(ID_CAMERA_SNAP, &CaptureArea::OnCameraSnap)
                              .On(ID_CAMERA_RECORD, &CaptureArea::OnCameraRecord);
  return map.Dispatch(*this, id, update);
}

std::optional<LRESULT> CaptureArea::OnMessage(const platform::Message& message) {
  switch (message.msg) {
    case WM_CAMERA_SNAP:
      return OnCameraSnapShot(static_cast<int>(message.wParam));
    case WM_SNAP_THREAD_DONE:
      return OnSnapThreadDone();
    case WM_FILE_SAVED:
      return OnFileSaved(message);
    case WM_RECORD_TIME_LIMIT:
      OnCameraRecord();
      return 0;
    case WM_RECORD_WRITE_FAILED:
      return OnRecordWriteFailed(message);
    default:
      return std::nullopt;
  }
}

std::optional<LRESULT> CaptureArea::OnPreviewMessage(const platform::Message& message) {
  if (message.msg == WM_AVI_CLOSED) {
    recorder_.OnAviClosed();
    return 0;
  }
  if (message.msg != ui::WM_TIMER)
    return std::nullopt;
  switch (message.wParam) {
    case TIMER_SNAP_PROGRESS:
      OnSnapProgressTimer();
      return 0;
    case TIMER_RECORD_LIMIT:
      OnRecordLimitTimer();
      return 0;
    default:
      return std::nullopt;
  }
}

void CaptureArea::OnCameraStarted() {
  camera_running_ = true;
}

void CaptureArea::OnCameraStopping() {
  camera_running_ = false;
  EndRecording();
}

void CaptureArea::OnFrameClosing() {
  closing_ = true;
  EndRecording();
  // A time lapse ends here; its thread is joined when the frame goes.
  pacer_.RequestStop();
  timers_->KillTimer(TIMER_SNAP_PROGRESS);
  DestroyProgress();
}

std::string CaptureArea::SavePath() const {
  return frame_.DefaultSavePath().toStdString();
}

// ---- snapshots

void CaptureArea::OnCameraSnap() {
  if (frame_.BusyState() != kIdle || pacer_.Started())
    return;
  frame_.SetBusyState(kBusySnapshot);
  const SnapshotSettings& snap = frame_.Param().Snap;
  pacer_.Start(
      SnapshotPacer::PlanFor(snap.bConfig != 0, snap.bLapse != 0, snap.nCount, snap.nSpace),
      SnapshotPacer::MessagesTo(frame_.GetSafeHwnd(), [this] { return camera_running_.load(); }));
  frame_.RequestCommandUpdate();
}

LRESULT CaptureArea::OnSnapThreadDone() {
  pacer_.Join();
  frame_.SetBusyState(kIdle);
  frame_.RequestCommandUpdate();
  return 0;
}

std::optional<std::string> CaptureArea::AskSnapshotPath() {
  return camera_ui::AskSnapshotPath(&frame_, frame_.Param().Snap, InitialName(), true);
}

std::optional<std::string> CaptureArea::AskVideoPath() {
  return camera_ui::AskVideoPath(&frame_, InitialName());
}

QString CaptureArea::InitialName() const {
  return QString::fromStdString(SavePath()) + QLatin1Char('/') +
         ui::res::LoadString(kStrDefaultName);
}

LRESULT CaptureArea::OnCameraSnapShot(int index) {
  if (closing_) {
    // A request that came while the frame closes: no shot.
    pacer_.SetReady();
    return 0;
  }
  const CameraParam& param = frame_.Param();
  std::string path;
  if (param.Snap.bConfig) {
    path = MakeCaptureFileName(param, SavePath(), index, false,
                               frame_.Preview().Pipeline().CropActive());
  } else {
    std::optional<std::string> chosen = AskSnapshotPath();
    if (!chosen) {
      // No file and nothing to report: the shot is over.
      pacer_.SetReady();
      return 0;
    }
    path = std::move(*chosen);
  }
  TakeSnapshot(path);
  return 0;
}

void CaptureArea::TakeSnapshot(const std::string& path) {
  CameraParam& param = frame_.Param();
  shot_path_ = path;
  shot_file_type_ = param.Snap.uiFiletype;
  wait_.Start(0);
  if (param.bLongExposure && !WaitsOwnExposure(param.nType)) {
    // The exposure under way restarts, so the frame written is a whole one.
    PreviewPipeline& pipeline = frame_.Preview().Pipeline();
    pipeline.StopThreads();
    pipeline.StartThreads();
    pipeline.SetSkipNext();
    unsigned exposure_ms = 0;
    frame_.Calls().GetExposureTime(exposure_ms);
    wait_.Start(LongExposureWait::TicksFor(exposure_ms));
    if (WritesLongExposureAtOnce(param.nType)) {
      CProgressDlg wait_dialog(&frame_);
      wait_dialog.Create();
      wait_dialog.SetBusy();
      SaveSnapshot();
      return;
    }
  }
  if (progress_ == nullptr)
    StartProgress();
  // Without an exposure to wait out, no per-cent is known until the file is
  // written.
  if (wait_.Total() == 0)
    progress_->SetBusy();
  timers_->SetTimer(TIMER_SNAP_PROGRESS, LongExposureWait::kTickMs);
}

void CaptureArea::StartProgress() {
  progress_ = new CProgressDlg(&frame_);
  progress_->setAttribute(Qt::WA_DeleteOnClose, false);
  progress_->SetRange(0, 100);
  progress_->SetCancelAllowed(true);
  progress_->Create();
  progress_->SetPos(0);
}

void CaptureArea::DestroyProgress() {
  delete progress_.data();
  progress_ = nullptr;
}

void CaptureArea::OnSnapProgressTimer() {
  const bool cancelled = progress_ != nullptr && progress_->IsCancelled();
  switch (wait_.Tick(cancelled)) {
    case LongExposureWait::Step::kWait:
      if (progress_ != nullptr)
        progress_->SetPos(wait_.Percent());
      return;
    case LongExposureWait::Step::kCancel:
      timers_->KillTimer(TIMER_SNAP_PROGRESS);
      DestroyProgress();
      SendMessage(frame_.GetSafeHwnd(), WM_FILE_SAVED, 0, 0);
      return;
    case LongExposureWait::Step::kSave: {
      timers_->KillTimer(TIMER_SNAP_PROGRESS);
      // A busy dialog stays up while the file is written (the window's
      // thread waits for the driver meanwhile); a per-cent is done now.
      QPointer<CProgressDlg> busy;
      if (progress_ != nullptr && progress_->IsBusy()) {
        busy = progress_;
        progress_ = nullptr;
        busy->repaint();
      }
      DestroyProgress();
      if (frame_.Param().bFineMode)
        SaveInFineMode();
      else
        SaveSnapshot();
      delete busy.data();
      return;
    }
  }
}

void CaptureArea::SaveInFineMode() {
  CameraCalls& calls = frame_.Calls();
  unsigned exposure_ms = 0;
  std::uint16_t gain = 0;
  std::uint8_t speed_mode = 0;
  calls.GetExposureTime(exposure_ms);
  calls.GetAnalogGain(gain);
  calls.GetSpeedMode(speed_mode);
  calls.SetSpeedMode(kFineSpeedMode);
  calls.SetAnalogGain(kFineGain);
  calls.SetExposureTime(exposure_ms);
  SaveSnapshot();
  calls.SetSpeedMode(speed_mode);
  calls.SetAnalogGain(gain);
  calls.SetExposureTime(exposure_ms);
}

void CaptureArea::SaveSnapshot() {
  CameraParam shot = frame_.Param();
  shot.Snap.uiFiletype = static_cast<std::uint8_t>(shot_file_type_);
  const SnapshotOutcome outcome = saver_.Save(shot_path_, shot);
  const HWND frame = frame_.GetSafeHwnd();
  if (!outcome.Written()) {
    ShowSnapshotFailure(outcome);
    SendMessage(frame, WM_FILE_SAVED, 0, 0);
    return;
  }
  // Sent: the path lives until the frame and the main window have it.
  SendMessage(frame, WM_FILE_SAVED, 0, reinterpret_cast<LPARAM>(outcome.path.c_str()));
}

LRESULT CaptureArea::OnFileSaved(const platform::Message& message) {
  pacer_.SetReady();
  // Raw files are not pictures the start page can show.
  if (frame_.Param().Snap.uiFiletype != kCaptureRaw)
    SendMessage(frame_.MainWindow(), WM_FILE_SAVED, message.wParam, message.lParam);
  return 0;
}

// ---- recording

void CaptureArea::OnCameraRecord() {
  const int busy = frame_.BusyState();
  if (busy != kIdle && busy != kBusyRecording)
    return;
  if (!frame_.IsRecording()) {
    const CameraParam& param = frame_.Param();
    std::optional<std::string> path;
    if (param.Video.bConfig) {
      path =
          MakeCaptureFileName(param, SavePath(), 0, true, frame_.Preview().Pipeline().CropActive());
    } else {
      path = AskVideoPath();
    }
    if (path && StartRecord(*path)) {
      frame_.SetRecording(true);
      frame_.SetBusyState(kBusyRecording);
    }
  } else if (StopRecord()) {
    frame_.SetRecording(false);
    frame_.SetBusyState(kIdle);
  }
  frame_.UpdateToolbarPrompts();
  frame_.RequestCommandUpdate();
}

bool CaptureArea::StartRecord(const std::string& path) {
  if (recorder_.IsRecording())
    return false;
  const CameraParam& param = frame_.Param();
  PreviewPipeline& pipeline = frame_.Preview().Pipeline();
  const CropRect crop = pipeline.Crop();
  const bool cropped = pipeline.CropActive();
  const int width = cropped ? crop.Width() : pipeline.Width();
  const int height = cropped ? crop.Height() : pipeline.Height();
  const VideoRecorder::Started started =
      recorder_.StartRecord(path, param.Video, pipeline.AverageFrameRate(), width, height);
  if (!started.ok) {
    ShowRecordFailure(path, started.error);
    return false;
  }
  if (!started.note.empty())
    frame_.SetPaneText(0, QString::fromStdString(started.note));
  if (const std::optional<int> limit = VideoRecorder::TimeLimitMs(param.Video))
    timers_->SetTimer(TIMER_RECORD_LIMIT, *limit);
  return true;
}

bool CaptureArea::StopRecord() {
  // Every stop ends the time limit, so it cannot stop a later recording.
  timers_->KillTimer(TIMER_RECORD_LIMIT);
  return recorder_.StopRecord(frame_.Preview().GetSafeHwnd());
}

void CaptureArea::OnRecordLimitTimer() {
  timers_->KillTimer(TIMER_RECORD_LIMIT);
  PostMessage(frame_.GetSafeHwnd(), WM_RECORD_TIME_LIMIT, 0, 0);
}

LRESULT CaptureArea::OnRecordWriteFailed(const platform::Message& message) {
  const auto* reason = reinterpret_cast<const char*>(message.lParam);
  const std::string path = recorder_.Path();
  const int frames = recorder_.File().GetFrameCount();
  if (frame_.IsRecording() && StopRecord()) {
    frame_.SetRecording(false);
    frame_.SetBusyState(kIdle);
    frame_.UpdateToolbarPrompts();
    frame_.RequestCommandUpdate();
  }
  ShowRecordingStopped(reason, frames, path);
  return 0;
}

void CaptureArea::EndRecording() {
  timers_->KillTimer(TIMER_RECORD_LIMIT);
  recorder_.StopNow();
  if (frame_.IsRecording()) {
    frame_.SetRecording(false);
    if (frame_.BusyState() == kBusyRecording)
      frame_.SetBusyState(kIdle);
    frame_.UpdateToolbarPrompts();
  }
}

}  // namespace camera_ui
