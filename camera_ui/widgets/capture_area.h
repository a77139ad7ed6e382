// Snapshots, time lapses and recording of a camera window, whichever camera
// it shows: "Camera Snap" (1230) starts the snapshot thread, which asks for
// each shot (WM_CAMERA_SNAP); a shot is named (or asked for), waits as the
// camera says (a long exposure with a progress dialog on the preview's timer
// 1, or none), is written by the window's SnapshotCamera, and reported
// (WM_FILE_SAVED) to the window, which lets the next shot come and tells the
// main window. "Camera Record" (1234) starts and stops the recording, which
// the preview's video feeds; timer 2 ends a time-limited one, and the AVI
// close thread's WM_AVI_CLOSED finishes the file where the window does not
// finish it at once.
//
// The window is the area's CaptureHost; where the two camera windows differ,
// the area follows the host's CaptureRules. Closing the window ends both: the
// recording's file is finished at once and reported, the snapshot thread
// stops, and it is joined before the window goes.
#pragma once

#include <QPointer>
#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "camera_ui/capture/snapshot_camera.h"
#include "camera_ui/capture/snapshot_pacer.h"
#include "camera_ui/capture/video_recorder.h"
#include "camera_ui/widgets/camera_frame_extension.h"
#include "camera_ui/widgets/capture_host.h"
#include "camera_ui/widgets/capture_timers.h"
#include "camera_ui/widgets/long_exposure_wait.h"
#include "camera_ui/widgets/progress_dlg.h"

namespace camera_ui {

class PreviewSource;

class CaptureArea final : public CameraFrameExtension {
 public:
  static constexpr UINT ID_CAMERA_SNAP = 1230;
  static constexpr UINT ID_CAMERA_RECORD = 1234;
  static constexpr UINT TIMER_SNAP_PROGRESS = 1;
  static constexpr UINT TIMER_RECORD_LIMIT = 2;

  // The host outlives the area; `timers` null: the preview window's own.
  explicit CaptureArea(CaptureHost& host, std::unique_ptr<CaptureTimers> timers = nullptr);
  ~CaptureArea() override;

  bool OnCmdMsg(UINT id, ui::CommandUpdate* update) override;
  std::optional<LRESULT> OnMessage(const platform::Message& message) override;
  void OnCameraStarted() override;
  void OnCameraStopping() override;
  void OnFrameClosing() override;

  // --- snapshots
  void OnCameraSnap();
  // WM_CAMERA_SNAP: names (or asks for) shot `index` and takes it.
  LRESULT OnCameraSnapShot(int index);
  void TakeSnapshot(const std::string& path);
  void OnSnapProgressTimer();
  LRESULT OnSnapThreadDone();
  LRESULT OnFileSaved(const platform::Message& message);

  // --- recording
  void OnCameraRecord();
  bool StartRecord(const std::string& path);
  bool StopRecord();
  void OnRecordLimitTimer();
  LRESULT OnRecordWriteFailed(const platform::Message& message);

  // --- for tests
  SnapshotPacer& Pacer() { return pacer_; }
  VideoRecorder& Recorder() { return recorder_; }
  CProgressDlg* ProgressDialog() const { return progress_; }
  const LongExposureWait& Wait() const { return wait_; }
  const std::string& ShotPath() const { return shot_path_; }

 private:
  std::optional<LRESULT> OnPreviewMessage(const platform::Message& message);
  PreviewSource& Source();
  bool CameraRunning();
  std::optional<std::string> CapturePath(CaptureKind kind, int index);
  // The name the save dialogs start with.
  QString InitialName(CaptureKind kind) const;
  void SaveAtOnce();
  void StartProgress();
  void DestroyProgress();
  void SaveSnapshot(bool fine);
  void SetRecordingState(bool recording);
  void EndRecording();

  CaptureHost& host_;
  std::unique_ptr<SnapshotCamera> snapshots_;
  std::unique_ptr<CaptureTimers> timers_;
  // Read by the snapshot thread before each shot.
  std::atomic<bool> camera_running_{false};
  SnapshotPacer pacer_;
  VideoRecorder recorder_;
  LongExposureWait wait_;
  std::string shot_path_;
  unsigned shot_file_type_ = 0;
  QPointer<CProgressDlg> progress_;
  bool closing_ = false;
};

}  // namespace camera_ui
