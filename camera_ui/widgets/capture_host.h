// What a camera window's snapshots, time lapses, recordings and capture
// settings (CaptureArea, CaptureSettingsArea) need of the window that holds
// them, whichever camera it shows: the window itself (the parent of their
// dialogs, the handle the snapshot thread and the recording report to, its
// status bar and command update), its preview, how its camera writes a
// snapshot, its settings record, its busy and recording state and the main
// window. Both camera frames are hosts;
// where the two windows differ, the difference is one of the host's
// CaptureRules, not a second copy of the code.
#pragma once

#include <memory>
#include <string>

#include "camera_ui/core/camera_param.h"
#include "platform/messages.h"

class CPreviewWndBase;

namespace ui {
class FrameWindow;
}

namespace camera_ui {

class SnapshotCamera;

enum class CaptureKind { kSnapshot, kVideo };

struct CaptureRules {
  // The snapshot dialog offers raw files besides the pictures.
  bool offer_raw_snapshots = true;
  // The save dialogs open in the capture folder; else in the folder the
  // dialog service used last.
  bool dialogs_open_in_capture_folder = true;
  // A shot that wrote nothing (it failed, or was cancelled while it waited)
  // is still reported to the main window, without a path.
  bool report_unwritten_shots = true;
  // A recording ends at the video settings' time limit.
  bool record_time_limit = true;
  // A recording that stops is finished at once, before the command returns;
  // else the AVI close thread finishes it through the preview window.
  bool finish_recording_at_once = false;
};

class CaptureHost {
 public:
  virtual ui::FrameWindow& CaptureWindow() = 0;
  virtual CPreviewWndBase& CapturePreview() = 0;
  virtual CameraParam& Param() = 0;
  virtual int BusyState() const = 0;
  virtual void SetBusyState(int state) = 0;
  virtual bool IsRecording() const = 0;
  virtual void SetRecording(bool recording) = 0;
  // Where captured files are reported.
  virtual HWND MainWindow() const = 0;
  // The prompts of Snap and Record after a change of the busy or recording
  // state.
  virtual void UpdateToolbarPrompts() = 0;
  // How this window's camera writes a snapshot; the area keeps it.
  virtual std::unique_ptr<SnapshotCamera> MakeSnapshotCamera() = 0;
  // The folder named captures of a kind go to.
  virtual std::string CaptureFolder(CaptureKind kind) const = 0;
  virtual CaptureRules Rules() const = 0;

 protected:
  ~CaptureHost() = default;
};

}  // namespace camera_ui
