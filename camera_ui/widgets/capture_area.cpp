/*
 * Turns the snap and record commands of a camera window into files. A snap command starts the
 * pacer, whose thread asks the window for each shot; the shot is named, waited out or taken at
 * once, saved, and announced by WM_FILE_SAVED, whose handler releases the pacer for the next one.
 * Recording is a toggle that keeps the recorder, the host's recording flag and its busy state in
 * step. Window messages come in through OnMessage, while timer ticks and the closing of an AVI
 * file come through the preview's handler. The host's busy state keeps snapshots and recordings
 * from overlapping.
 */
#include "camera_ui/widgets/capture_area.h"

#include "camera_ui/capture/capture_file_name.h"
#include "camera_ui/core/camera_messages.h"
#include "camera_ui/core/preview_source.h"
#include "camera_ui/widgets/capture_dialogs.h"
#include "camera_ui/widgets/capture_host.h"
#include "camera_ui/widgets/preview_wnd_base.h"
#include "camera_ui/widgets/progress_dlg.h"
#include "ui/framework/command_map.h"
#include "ui/framework/frame_window.h"
#include "ui/framework/view.h"
#include "ui/framework/window_messages.h"
#include "ui/resources/resource_ids.h"
#include "ui/resources/string_table.h"

namespace camera_ui {
namespace {

// Sets the timers on the preview window, so their ticks arrive in OnPreviewMessage and not in
// OnMessage. It keeps only a reference, so the preview must outlive it.
class PreviewTimers final : public CaptureTimers {
 public:
  explicit PreviewTimers(CPreviewWndBase& preview) : preview_(preview) {}
  void SetTimer(UINT id, int interval_ms) override { preview_.SetTimer(id, interval_ms); }
  void KillTimer(UINT id) override { preview_.KillTimer(id); }

 private:
  CPreviewWndBase& preview_;
};

}  // namespace

// A null `timers` selects the preview's own. The recorder is given its window handles once, here,
// so the capture window needs its handle before the area is made.
CaptureArea::CaptureArea(CaptureHost& host, std::unique_ptr<CaptureTimers> timers)
    : host_(host),
      snapshots_(host.MakeSnapshotCamera()),
      timers_(timers ? std::move(timers) : std::make_unique<PreviewTimers>(host.CapturePreview())),
      recorder_(host.CaptureWindow().GetSafeHwnd(), host.MainWindow()) {
  host_.CapturePreview().AddMessageHandler(
      [this](const platform::Message& message) { return OnPreviewMessage(message); });
  // The source only borrows the recorder, which is a member of this object; the destructor takes
  // it back before anything else.
  Source().SetRecorder(&recorder_);
}

CaptureArea::~CaptureArea() {
  // The preview's video stops using the recorder before it goes.
  Source().SetRecorder(nullptr);
  timers_->KillTimer(TIMER_SNAP_PROGRESS);
  timers_->KillTimer(TIMER_RECORD_LIMIT);
  if (pacer_.Started()) {
    // A shot request still on its way is a send to the window: its handle
    // goes first, which answers the send, then the thread is joined.
    pacer_.RequestStop();
    host_.CaptureWindow().ReleaseHandle();
    pacer_.Join();
  }
  // By now the source no longer has the recorder and the snapshot thread is joined, so nothing
  // here can feed it or ask for another shot while the file is finished.
  recorder_.StopNow();
  DestroyProgress();
}

bool CaptureArea::OnCmdMsg(UINT id, ui::CommandUpdate* update) {
  // The map is built on the first call and shared by all areas; the object is passed to Dispatch,
  // so the map holds no state of one window.
  static const auto map = ui::CommandMap<CaptureArea>()
                              .On(ID_CAMERA_SNAP, &CaptureArea::OnCameraSnap)
                              .On(ID_CAMERA_RECORD, &CaptureArea::OnCameraRecord);
  return map.Dispatch(*this, id, update);
}

// An empty result means the message is not the area's; a handled message gives a value even when
// that value is 0.
std::optional<LRESULT> CaptureArea::OnMessage(const platform::Message& message) {
  switch (message.msg) {
    case WM_CAMERA_SNAP:
      return OnCameraSnapShot(static_cast<int>(message.wParam));
    case WM_SNAP_THREAD_DONE:
      return OnSnapThreadDone();
    case WM_FILE_SAVED:
      return OnFileSaved(message);
    case WM_RECORD_TIME_LIMIT:
      // Posted: a recording stopped by hand meanwhile stays stopped.
      if (host_.IsRecording())
        OnCameraRecord();
      return 0;
    case WM_RECORD_WRITE_FAILED:
      return OnRecordWriteFailed(message);
    default:
      return std::nullopt;
  }
}

// WM_AVI_CLOSED comes here because StopRecord hands the recorder the preview's handle. Timers with
// other ids get an empty result, so the preview's own timers are left alone.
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

PreviewSource& CaptureArea::Source() {
  return host_.CapturePreview().Source();
}

bool CaptureArea::CameraRunning() {
  return host_.Param().nState == kCameraRunning;
}

void CaptureArea::OnCameraStarted() {
  // This atomic copy exists for the snapshot thread. CameraRunning reads the host's record instead
  // and is used by the command handlers.
  camera_running_ = true;
}

void CaptureArea::OnCameraStopping() {
  // Cleared before the recording ends, so the snapshot thread sees the stop as early as possible.
  // The pacer itself is not stopped here.
  camera_running_ = false;
  EndRecording();
}

void CaptureArea::OnFrameClosing() {
  // Set first: a shot request that still arrives is then answered by OnCameraSnapShot without
  // opening a save dialog on a closing window.
  closing_ = true;
  EndRecording();
  // A time lapse ends here; its thread is joined when the window goes.
  pacer_.RequestStop();
  timers_->KillTimer(TIMER_SNAP_PROGRESS);
  DestroyProgress();
}

// The path of a capture: made from the settings when they name captures,
// else asked for; nothing when the dialog was cancelled.
std::optional<std::string> CaptureArea::CapturePath(CaptureKind kind, int index) {
  CameraParam& param = host_.Param();
  const bool video = kind == CaptureKind::kVideo;
  // Each kind has its own switch for automatic names. The index goes only into a made name; a path
  // asked for does not use it.
  if (video ? param.Video.bConfig : param.Snap.bConfig)
    return MakeCaptureFileName(param, host_.CaptureFolder(kind), index, video,
                               Source().CropActive());
  QWidget* parent = &host_.CaptureWindow();
  if (video)
    return AskVideoPath(parent, InitialName(kind));
  // The dialog gets the host's own settings by reference and stores the chosen file type there, so
  // the path must be asked for before TakeSnapshot reads uiFiletype.
  return AskSnapshotPath(parent, param.Snap, InitialName(kind), host_.Rules().offer_raw_snapshots);
}

QString CaptureArea::InitialName(CaptureKind kind) const {
  const QString name = ui::res::LoadString(ui::res::kStrSaveDialogName);
  if (!host_.Rules().dialogs_open_in_capture_folder)
    return name;
  return QString::fromStdString(host_.CaptureFolder(kind)) + QLatin1Char('/') + name;
}

// ---- snapshots

void CaptureArea::OnCameraSnap() {
  // The pacer is tested besides the busy state, so a second thread is not started while the first
  // is still to be joined.
  if (host_.BusyState() != kIdle || pacer_.Started() || !CameraRunning())
    return;
  host_.SetBusyState(kBusySnapshot);
  const SnapshotSettings& snap = host_.Param().Snap;
  // The lambda runs outside the window's thread and uses this object, which is why the destructor
  // joins the pacer before the members go.
  pacer_.Start(
      SnapshotPacer::PlanFor(snap.bConfig != 0, snap.bLapse != 0, snap.nCount, snap.nSpace),
      SnapshotPacer::MessagesTo(host_.CaptureWindow().GetSafeHwnd(),
                                [this] { return camera_running_.load(); }));
  host_.CaptureWindow().RequestCommandUpdate();
}

LRESULT CaptureArea::OnSnapThreadDone() {
  // Joined before the busy state is freed, so the next snap command finds the old thread gone.
  pacer_.Join();
  // Only the snapshots' busy state ends here.
  if (host_.BusyState() == kBusySnapshot)
    host_.SetBusyState(kIdle);
  host_.CaptureWindow().RequestCommandUpdate();
  return 0;
}

// The early exits call SetReady themselves, because no WM_FILE_SAVED follows them. When a shot is
// waiting on the timer, this returns before the file exists, so the answer to the message does not
// mean the shot is done; SetReady does.
LRESULT CaptureArea::OnCameraSnapShot(int index) {
  if (closing_) {
    // A request that came while the window closes: no shot.
    pacer_.SetReady();
    return 0;
  }
  std::optional<std::string> path = CapturePath(CaptureKind::kSnapshot, index);
  if (!path) {
    // No file and nothing to report: the shot is over.
    pacer_.SetReady();
    return 0;
  }
  TakeSnapshot(*path);
  return 0;
}

void CaptureArea::TakeSnapshot(const std::string& path) {
  // Path and type are kept because the save may come many ticks later, when the settings may hold
  // another type.
  shot_path_ = path;
  shot_file_type_ = host_.Param().Snap.uiFiletype;
  const ShotWait wait = snapshots_->PrepareShot(host_.Param());
  // Zero ticks stand for "no exposure to wait out"; the Total() test below relies on it to choose
  // the busy display.
  wait_.Start(wait.exposure_ms ? LongExposureWait::TicksFor(*wait.exposure_ms) : 0);
  if (wait.at_once) {
    SaveAtOnce();
    return;
  }
  if (progress_ == nullptr)
    StartProgress();
  // Without an exposure to wait out, no per-cent is known until the file is
  // written.
  if (wait_.Total() == 0)
    progress_->SetBusy();
  timers_->SetTimer(TIMER_SNAP_PROGRESS, LongExposureWait::kTickMs);
}

void CaptureArea::SaveAtOnce() {
  // Busy: no per-cent is known while the file is written.
  CProgressDlg wait_dialog(&host_.CaptureWindow());
  wait_dialog.Create();
  wait_dialog.SetBusy();
  SaveSnapshot(false);
}

void CaptureArea::StartProgress() {
  progress_ = new CProgressDlg(&host_.CaptureWindow());
  // Closing the dialog must not delete it: the next tick still asks it whether it was cancelled,
  // and DestroyProgress frees it.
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
  // A dialog that is gone does not count as cancelled; the wait then simply runs on.
  const bool cancelled = progress_ != nullptr && progress_->IsCancelled();
  switch (wait_.Tick(cancelled)) {
    case LongExposureWait::Step::kWait:
      if (progress_ != nullptr)
        progress_->SetPos(wait_.Percent());
      return;
    case LongExposureWait::Step::kCancel:
      // Timer and dialog go before the send, because its handler releases the snapshot thread,
      // whose next shot may set up both again. The zero lParam says that no file was written.
      timers_->KillTimer(TIMER_SNAP_PROGRESS);
      DestroyProgress();
      SendMessage(host_.CaptureWindow().GetSafeHwnd(), WM_FILE_SAVED, 0, 0);
      return;
    case LongExposureWait::Step::kSave: {
      // Stopped before the save, so a further tick cannot save the same shot twice.
      timers_->KillTimer(TIMER_SNAP_PROGRESS);
      // A busy dialog stays up while the file is written (the window's
      // thread waits for the camera meanwhile); a per-cent is done now.
      QPointer<CProgressDlg> busy;
      if (progress_ != nullptr && progress_->IsBusy()) {
        // Taking the dialog out of progress_ keeps DestroyProgress from deleting it. It is
        // repainted at once, as no paint event is handled while this thread is busy saving. The
        // QPointer turns null if the dialog is deleted meanwhile, which makes the later delete
        // harmless.
        busy = progress_;
        progress_ = nullptr;
        busy->repaint();
      }
      DestroyProgress();
      SaveSnapshot(host_.Param().bFineMode != 0);
      delete busy.data();
      return;
    }
  }
}

void CaptureArea::SaveSnapshot(bool fine) {
  // A copy, so the type remembered for this shot can replace the current one without changing the
  // user's settings.
  CameraParam shot = host_.Param();
  shot.Snap.uiFiletype = static_cast<std::uint8_t>(shot_file_type_);
  const SnapshotOutcome outcome =
      fine ? snapshots_->SaveFine(shot_path_, shot) : snapshots_->Save(shot_path_, shot);
  const HWND window = host_.CaptureWindow().GetSafeHwnd();
  if (!outcome.Written()) {
    // Said, and reported as over, so a waiting snapshot thread goes on.
    ShowSnapshotFailure(outcome);
    SendMessage(window, WM_FILE_SAVED, 0, 0);
    return;
  }
  // Sent: the path lives until the window and the main window have it.
  SendMessage(window, WM_FILE_SAVED, 0, reinterpret_cast<LPARAM>(outcome.path.c_str()));
}

LRESULT CaptureArea::OnFileSaved(const platform::Message& message) {
  // Released first and for every outcome, written, failed or cancelled; otherwise a time lapse
  // would stand still after one bad shot.
  pacer_.SetReady();
  // Raw files are not pictures the start page can show.
  if (shot_file_type_ == kCaptureRaw)
    return 0;
  if (message.lParam != 0 || host_.Rules().report_unwritten_shots)
    SendMessage(host_.MainWindow(), WM_FILE_SAVED, message.wParam, message.lParam);
  return 0;
}

// ---- recording

void CaptureArea::OnCameraRecord() {
  // Busy with a recording is let through, because the same command has to stop it. Any other
  // activity blocks both start and stop.
  const int busy = host_.BusyState();
  if (busy != kIdle && busy != kBusyRecording)
    return;
  if (!host_.IsRecording()) {
    if (!CameraRunning())
      return;
    const std::optional<std::string> path = CapturePath(CaptureKind::kVideo, 0);
    // The state changes only after the recorder has really started; a cancelled dialog or a failed
    // start leaves the window idle. Likewise a stop that fails leaves it recording.
    if (path && StartRecord(*path))
      SetRecordingState(true);
  } else if (StopRecord()) {
    SetRecordingState(false);
  }
  host_.UpdateToolbarPrompts();
  host_.CaptureWindow().RequestCommandUpdate();
}

void CaptureArea::SetRecordingState(bool recording) {
  host_.SetRecording(recording);
  host_.SetBusyState(recording ? kBusyRecording : kIdle);
}

bool CaptureArea::StartRecord(const std::string& path) {
  if (recorder_.IsRecording())
    return false;
  // A copy: clearing the time limit for a host without that rule leaves the stored settings as
  // they are, and the same copy decides below whether the timer is set.
  VideoSettings video = host_.Param().Video;
  if (!host_.Rules().record_time_limit)
    video.bTimeLimit = 0;
  const RecordedSize size = RecordedFrameSize(Source());
  const VideoRecorder::Started started =
      recorder_.StartRecord(path, video, Source().AverageFrameRate(), size.width, size.height);
  if (!started.ok) {
    ShowRecordFailure(path, started.error);
    return false;
  }
  if (!started.note.empty())
    host_.CaptureWindow().SetPaneText(0, QString::fromStdString(started.note));
  if (const std::optional<int> limit = VideoRecorder::TimeLimitMs(video))
    timers_->SetTimer(TIMER_RECORD_LIMIT, *limit);
  return true;
}

bool CaptureArea::StopRecord() {
  // Every stop ends the time limit, so it cannot stop a later recording.
  timers_->KillTimer(TIMER_RECORD_LIMIT);
  // StopNow finishes the file before returning. The other way leaves the end to WM_AVI_CLOSED,
  // sent to the preview's handle.
  if (host_.Rules().finish_recording_at_once)
    return recorder_.StopNow();
  return recorder_.StopRecord(host_.CapturePreview().GetSafeHwnd());
}

void CaptureArea::OnRecordLimitTimer() {
  // A window timer repeats until killed, so it is ended at its first tick and asks for one stop
  // only.
  timers_->KillTimer(TIMER_RECORD_LIMIT);
  PostMessage(host_.CaptureWindow().GetSafeHwnd(), WM_RECORD_TIME_LIMIT, 0, 0);
}

LRESULT CaptureArea::OnRecordWriteFailed(const platform::Message& message) {
  const auto* reason = reinterpret_cast<const char*>(message.lParam);
  // Path and frame count are read before the stop, so the text does not depend on what the
  // recorder keeps afterwards. The reason is the sender's memory and is used last, so it must stay
  // valid until this handler returns.
  const std::string path = recorder_.Path();
  const int frames = recorder_.File().GetFrameCount();
  if (host_.IsRecording() && StopRecord()) {
    SetRecordingState(false);
    host_.UpdateToolbarPrompts();
    host_.CaptureWindow().RequestCommandUpdate();
  }
  ShowRecordingStopped(reason, frames, path);
  return 0;
}

void CaptureArea::EndRecording() {
  timers_->KillTimer(TIMER_RECORD_LIMIT);
  // Uses StopNow whatever finish_recording_at_once says, and even when the host is not recording,
  // so no file is left waiting for a message to a window that may be going.
  recorder_.StopNow();
  if (host_.IsRecording()) {
    host_.SetRecording(false);
    if (host_.BusyState() == kBusyRecording)
      host_.SetBusyState(kIdle);
    host_.UpdateToolbarPrompts();
  }
}

}  // namespace camera_ui
