// The video-device frame's snapshots, time lapses and recordings: the same
// snapshot thread, file names and recording as the USB frame's, with the
// library writing the snapshot files, no exposure to wait for and no time
// limit.
#include <QToolBar>
#include <cerrno>

#include "camera_ui/capture/capture_file_name.h"
#include "camera_ui/core/camera_messages.h"
#include "camera_ui/core/ds_camera_calls.h"
#include "camera_ui/widgets/capture_dialogs.h"
#include "camera_ui/widgets/ds_camera_frame.h"
#include "camera_ui/widgets/ds_camera_preview_wnd.h"
#include "camera_ui/widgets/progress_dlg.h"
#include "ui/framework/dialog_service.h"

using namespace camera_ui;

namespace {

// The name the save dialogs start with; they open in the folder the dialog
// service last used.
const QString kDefaultName = QStringLiteral("Orvex");

}  // namespace

void CDSCameraFrame::OnCameraSnap() {
  if (busy_ != kIdle || pacer_.Started() || param_.nState != kCameraRunning)
    return;
  busy_ = kBusySnapshot;
  const SnapshotSettings& snap = param_.Snap;
  pacer_.Start(
      SnapshotPacer::PlanFor(snap.bConfig != 0, snap.bLapse != 0, snap.nCount, snap.nSpace),
      SnapshotPacer::MessagesTo(GetSafeHwnd(), [this] { return camera_running_.load(); }));
  RequestCommandUpdate();
}

LRESULT CDSCameraFrame::OnSnapThreadDone(WPARAM, LPARAM) {
  pacer_.Join();
  if (busy_ == kBusySnapshot)
    busy_ = kIdle;
  RequestCommandUpdate();
  return 0;
}

std::optional<std::string> CDSCameraFrame::AskSnapshotPath() {
  return camera_ui::AskSnapshotPath(this, param_.Snap, kDefaultName, false);
}

std::optional<std::string> CDSCameraFrame::AskVideoPath() {
  return camera_ui::AskVideoPath(this, kDefaultName);
}

LRESULT CDSCameraFrame::OnCameraSnapShot(WPARAM index, LPARAM) {
  if (closing_) {
    // A request that came while the frame closes: no shot.
    pacer_.SetReady();
    return 0;
  }
  std::string path;
  if (param_.Snap.bConfig) {
    path = MakeCaptureFileName(param_, param_.Snap.sPath, static_cast<int>(index), false,
                               preview_->Grabber().CropActive());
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

void CDSCameraFrame::TakeSnapshot(const std::string& path) {
  shot_path_ = path;
  shot_file_type_ = param_.Snap.uiFiletype;
  CProgressDlg wait(this);
  wait.SetText(QStringLiteral("Wait a moment!"));
  wait.Create();
  wait.SetPos(0);
  SaveSnapshot();
}

void CDSCameraFrame::SaveSnapshot() {
  const HWND self = GetSafeHwnd();
  SnapshotOutcome outcome;
  outcome.path = shot_path_;
  DSPreviewGrabber& grabber = preview_->Grabber();
  std::optional<DSPreviewGrabber::Shot> shot;
  std::optional<std::string> folder_problem;
  if (grabber.GetRunState() != DSPreviewGrabber::kRunning) {
    outcome.result = SnapshotOutcome::kNotRunning;
  } else if ((folder_problem = FolderWriteProblem(shot_path_))) {
    outcome.result = SnapshotOutcome::kFolderNotWritable;
    outcome.reason = std::move(*folder_problem);
  } else if (!(shot = grabber.CopyShot())) {
    outcome.result = SnapshotOutcome::kNoFrame;
  } else {
    // The library answers 0 or 1; the system's reason is what it left in errno.
    errno = 0;
    const int saved = calls_.ImageSave(shot->pixels, static_cast<int>(shot_file_type_), shot->width,
                                       shot->height, shot_path_.c_str());
    const int error = errno;
    outcome.result = saved == 1 && FileExists(shot_path_) ? SnapshotOutcome::kWritten
                                                          : SnapshotOutcome::kWriteFailed;
    if (!outcome.Written())
      outcome.reason = SystemReason(error);
  }
  if (!outcome.Written()) {
    // Said, and reported as over, so a waiting snapshot thread goes on.
    ShowSnapshotFailure(outcome);
    SendMessage(self, WM_FILE_SAVED, 0, 0);
    return;
  }
  // Sent: the path lives until the frame and the main window have it.
  SendMessage(self, WM_FILE_SAVED, 0, reinterpret_cast<LPARAM>(shot_path_.c_str()));
}

LRESULT CDSCameraFrame::OnFileSaved(const platform::Message& message) {
  pacer_.SetReady();
  // Raw files are not pictures the start page can show.
  if (message.lParam != 0 && shot_file_type_ != kCaptureRaw)
    SendMessage(environment_.main_window, WM_FILE_SAVED, message.wParam, message.lParam);
  return 0;
}

void CDSCameraFrame::OnCameraRecord() {
  if (busy_ != kIdle && busy_ != kBusyRecording)
    return;
  if (!recording_) {
    if (param_.nState != kCameraRunning)
      return;
    std::optional<std::string> path;
    if (param_.Video.bConfig) {
      path = MakeCaptureFileName(param_, param_.Video.sPath, 0, true,
                                 preview_->Grabber().CropActive());
    } else {
      path = AskVideoPath();
    }
    if (path && StartRecord(*path)) {
      SetRecording(true);
      busy_ = kBusyRecording;
    }
  } else if (StopRecord()) {
    SetRecording(false);
    busy_ = kIdle;
  }
  UpdateToolbarPrompts();
  RequestCommandUpdate();
}

bool CDSCameraFrame::StartRecord(const std::string& path) {
  if (recorder_.IsRecording())
    return false;
  DSPreviewGrabber& grabber = preview_->Grabber();
  const CropRect crop = grabber.Crop();
  const bool cropped = grabber.CropActive();
  const int width = cropped ? crop.Width() : grabber.Width();
  const int height = cropped ? crop.Height() : grabber.Height();
  // No time limit here: only the user stops this recording.
  VideoSettings video = param_.Video;
  video.bTimeLimit = 0;
  const VideoRecorder::Started started =
      recorder_.StartRecord(path, video, grabber.AverageFrameRate(), width, height);
  if (!started.ok) {
    ShowRecordFailure(path, started.error);
    return false;
  }
  if (!started.note.empty())
    SetPaneText(0, QString::fromStdString(started.note));
  return true;
}

bool CDSCameraFrame::StopRecord() {
  // The file is finished here and now (a frame being written is waited for)
  // and reported to the main window.
  return recorder_.StopNow();
}

LRESULT CDSCameraFrame::OnRecordWriteFailed(const platform::Message& message) {
  const auto* reason = reinterpret_cast<const char*>(message.lParam);
  const std::string path = recorder_.Path();
  const int frames = recorder_.File().GetFrameCount();
  if (recording_ && StopRecord()) {
    SetRecording(false);
    busy_ = kIdle;
    UpdateToolbarPrompts();
    RequestCommandUpdate();
  }
  ShowRecordingStopped(reason, frames, path);
  return 0;
}
