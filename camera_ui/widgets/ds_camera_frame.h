// The top-level window of a video-class camera (a webcam through the
// video-device library): the preview as its client area, the "Camera"
// toolbar (278), a status bar with the brightness meter, and the settings
// record of its snapshots and recordings. It is the USB camera frame's
// smaller twin: live preview, snapshots and time lapses, recording, video
// cut, and two commands of its own, "Bin" (the device's capture size) and
// "Filter" (the device's settings). The camera has no settings of the USB
// models here: no exposure, balance, full screen or cross-hair.
//
// The main frame makes one for the chosen device, creates and shows it; the
// frame deletes itself when it closes.
#pragma once

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "camera_ui/core/camera_param.h"
#include "camera_ui/widgets/camera_frame_extension.h"
#include "camera_ui/widgets/capture_area.h"
#include "camera_ui/widgets/capture_host.h"
#include "camera_ui/widgets/capture_timers.h"
#include "ui/framework/frame_window.h"
#include "ui/framework/view.h"

class CDSCameraPreviewWnd;
class CSolidProgressBar;
class QToolBar;

namespace camera_ui {
class CaptureSettingsArea;
class CSaveConfigDlg;
class DSCameraCalls;
class RegionSelector;
}  // namespace camera_ui

namespace ui {
class Profile;
}

// What the program gives a video-device frame.
struct DSCameraFrameEnvironment {
  HWND main_window = nullptr;  // where files are reported
  ui::Profile* profile = nullptr;
  // The folder the capture settings name when the profile names none.
  std::string default_folder;
  std::function<std::unique_ptr<camera_ui::RegionSelector>()> make_region_selector;
  // The frame's timers; null: its own window timers.
  std::unique_ptr<camera_ui::CaptureTimers> timers;
  // The camera's name, the window's title (empty: the program's name).
  QString title;
};

class CDSCameraFrame : public ui::FrameWindow, public camera_ui::CaptureHost {
 public:
  static constexpr UINT kFrameResource = 128;
  static constexpr UINT kToolBar = 278;
  static constexpr UINT ID_CAMERA_SNAP = 1230;
  static constexpr UINT ID_CAMERA_RECORD = 1234;
  static constexpr UINT ID_CAMERA_TOOLBAR = 32979;
  static constexpr UINT ID_VIDEO_CUT = 32983;
  static constexpr UINT ID_VIDEO_RESTORE = 32984;
  static constexpr UINT ID_DS_BIN = 33003;
  static constexpr UINT ID_DS_FILTER = 33004;
  // The wait between opening the device and the first frames it is asked for.
  static constexpr UINT TIMER_CAMERA_START = 1;
  static constexpr int kStartWaitMs = 1000;

  // The library's calls outlive the frame.
  CDSCameraFrame(camera_ui::DSCameraCalls& calls, DSCameraFrameEnvironment environment);
  ~CDSCameraFrame() override;

  // Makes, builds and shows the frame of a device; null when it could not be
  // built. The frame deletes itself when it closes.
  static CDSCameraFrame* Open(int device_index, camera_ui::DSCameraCalls& calls,
                              DSCameraFrameEnvironment environment);

  // Set by the main frame before Create: the device's index in the device
  // list (-1: none chosen); the type is 0.
  void SetDevice(int index);
  // Loads the frame's resources and builds it: preview, status bar and meter,
  // the bar, half the size around its centre, then the camera start. False
  // when the toolbar could not be made.
  bool Create();

  // --- state
  camera_ui::CameraParam& Param() override { return param_; }
  int DeviceIndex() const { return device_index_; }
  int BusyState() const override { return busy_; }
  void SetBusyState(int state) override { busy_ = state; }
  bool IsRecording() const override { return recording_; }
  // A recording that stops takes its frame count off the status bar.
  void SetRecording(bool recording) override;
  HWND MainWindow() const override { return environment_.main_window; }
  bool IsStarting() const { return starting_; }
  CDSCameraPreviewWnd& Preview() { return *preview_; }
  CSolidProgressBar& Meter() { return *meter_; }
  QToolBar* CameraBar() const { return camera_bar_; }
  // The areas the frame hosts: snapshots and recording, the capture settings.
  camera_ui::CaptureArea& Capture() { return *capture_; }
  camera_ui::VideoRecorder& Recorder() { return capture_->Recorder(); }
  camera_ui::SnapshotPacer& Pacer() { return capture_->Pacer(); }
  camera_ui::CSaveConfigDlg* CaptureSettingsDialog() const;
  // Whether the camera runs and no command has it alone.
  bool CameraIdle() const;
  void UpdateToolbarPrompts() override;

  // --- CaptureHost: snapshots through the video-device library, written at
  // once; named captures in the folders of the capture settings; the save
  // dialogs open where the dialog service was last and offer no raw files; a
  // shot that wrote nothing is not reported; a recording has no time limit
  // and is finished before its stop returns.
  ui::FrameWindow& CaptureWindow() override { return *this; }
  CPreviewWndBase& CapturePreview() override;
  std::unique_ptr<camera_ui::SnapshotCamera> MakeSnapshotCamera() override;
  std::string CaptureFolder(camera_ui::CaptureKind kind) const override;
  camera_ui::CaptureRules Rules() const override;

  // --- handlers, reachable from tests as from their messages and commands
  LRESULT OnCameraInit(WPARAM, LPARAM);
  // The start wait is over: the preview starts and the settings are read.
  void OnStartWaitOver();
  LRESULT OnCameraUnInit(WPARAM, LPARAM);
  LRESULT OnCameraReadParams(WPARAM, LPARAM);
  LRESULT OnFrameBrightness(WPARAM brightness, LPARAM);
  LRESULT OnStatusText(WPARAM, LPARAM text);

  void OnVideoCut();
  void OnVideoRestore();
  void OnBin();
  void OnFilter();
  void OnCustomize();
  void FitWindowToImage();

  bool OnCmdMsg(UINT id, ui::CommandUpdate* update) override;
  LRESULT WindowProc(const platform::Message& message) override;

 protected:
  bool OnClose() override;

 private:
  class OwnTimers;

  bool OnCreate();
  void PostCreate();
  void OnToggleToolbar();
  void OnUpdateWhileRunning(ui::CommandUpdate& update);
  void OnUpdateRecord(ui::CommandUpdate& update);
  void OnUpdateVideoCut(ui::CommandUpdate& update);
  // Runs one of the library's dialogs ("Bin", "Filter") and gives its result.
  int RunDeviceDialog(int (camera_ui::DSCameraCalls::*dialog)());

  camera_ui::DSCameraCalls& calls_;
  DSCameraFrameEnvironment environment_;
  camera_ui::CameraParam param_;
  int device_index_ = -1;
  CDSCameraPreviewWnd* preview_ = nullptr;
  CSolidProgressBar* meter_ = nullptr;
  QToolBar* camera_bar_ = nullptr;
  std::unique_ptr<camera_ui::RegionSelector> region_selector_;
  std::unique_ptr<camera_ui::CaptureTimers> timers_;
  int busy_ = 0;
  bool recording_ = false;
  bool starting_ = false;  // opened, waiting out the start wait
  // The areas, made once the preview is there; they go before it.
  camera_ui::CaptureArea* capture_ = nullptr;
  camera_ui::CaptureSettingsArea* capture_settings_ = nullptr;
  camera_ui::CameraFrameExtensions extensions_;
};
