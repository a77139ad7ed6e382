// The top-level window of a USB camera: the preview as its client area, the
// "Camera" toolbar, a status bar with the brightness meter, and the settings
// record it keeps in step with the camera. It opens and closes the camera,
// reads and applies the camera's settings, keeps its window settings in the
// profile, and routes the camera commands: its own (preview, cut and
// restore, full screen, cross-hair, toolbar, image browser) and those of the
// areas that join it as extensions (camera_frame_extension.h).
//
// The main frame makes one per camera, sets its type, creates and shows it;
// the frame deletes itself when it closes.
#pragma once

#include <QPointer>
#include <QRect>
#include <functional>
#include <memory>
#include <vector>

#include "camera_ui/core/camera_param.h"
#include "camera_ui/widgets/camera_frame_extension.h"
#include "camera_ui/widgets/capture_host.h"
#include "ui/framework/frame_window.h"
#include "ui/framework/view.h"

class CCameraPreviewWnd;
class CSolidProgressBar;
class QToolBar;

namespace camera_ui {
class CameraCalls;
}

namespace ui {
class Profile;
}

// What the program gives a camera frame.
struct CameraFrameEnvironment {
  HWND main_window = nullptr;  // where files are reported and 32923 goes
  std::function<QString()> default_save_path;
  ui::Profile* profile = nullptr;
  camera_ui::CameraFrameParts parts;
};

class CCameraFrame : public ui::FrameWindow, public camera_ui::CaptureHost {
 public:
  static constexpr UINT kFrameResource = 128;
  static constexpr UINT kToolBar = 171;
  static constexpr UINT kMeterPane = 32988;
  // Commands of the frame itself.
  static constexpr UINT ID_CAMERA_PREVIEW = 6003;
  static constexpr UINT ID_CAMERA_RESOLUTION = 1231;
  static constexpr UINT ID_IMAGE_BROWSER = 32923;
  static constexpr UINT ID_CAMERA_TOOLBAR = 32979;
  static constexpr UINT ID_VIDEO_CUT = 32983;
  static constexpr UINT ID_VIDEO_RESTORE = 32984;
  static constexpr UINT ID_FULL_SCREEN = 32985;
  static constexpr UINT ID_LEAVE_FULL_SCREEN = 32986;
  static constexpr UINT ID_CROSS_COLOR = 284;
  static constexpr UINT ID_CROSS_SHOW = 33008;
  static constexpr UINT ID_CROSS_HIDE = 33009;
  // Commands of the areas that join the frame; the frame's update handlers
  // enable them only while the camera runs and an area handles them.
  static constexpr UINT ID_CAMERA_SNAP = 1230;
  static constexpr UINT ID_CAMERA_RECORD = 1234;
  static constexpr UINT ID_AUTO_WHITE_BALANCE = 1261;
  static constexpr UINT ID_CAMERA_EXPOSURE = 32928;
  static constexpr UINT ID_CAMERA_PROPERTY = 32930;
  static constexpr UINT ID_QUICK_BLACK_BALANCE = 32998;
  static constexpr UINT ID_BLACK_BALANCE = 32940;

  // The camera library's calls outlive the frame (the program has one set for
  // its whole run).
  CCameraFrame(camera_ui::CameraCalls& calls, CameraFrameEnvironment environment);
  ~CCameraFrame() override;

  // Makes, builds and shows the frame of a camera type; null when it could
  // not be built. The frame deletes itself when it closes.
  static CCameraFrame* Open(int type, bool long_exposure, camera_ui::CameraCalls& calls,
                            CameraFrameEnvironment environment);

  // Set by the main frame before Create.
  void SetCameraType(int type, bool long_exposure);
  // Loads the frame's resources and builds it: preview, status bar and meter,
  // the bars, half the size around its centre, then the settings and the
  // camera start. False when the toolbar could not be made.
  bool Create();

  // --- what the frame's areas share
  camera_ui::CameraParam& Param() override { return param_; }
  camera_ui::CameraCalls& Calls() { return calls_; }
  CCameraPreviewWnd& Preview() { return *preview_; }
  CSolidProgressBar& Meter() { return *meter_; }
  QToolBar* CameraBar() const { return camera_bar_; }
  int BusyState() const override { return busy_; }
  void SetBusyState(int state) override { busy_ = state; }
  bool IsRecording() const override { return recording_; }
  // A recording that stops takes its frame count off the status bar.
  void SetRecording(bool recording) override;
  bool IsFullScreen() const { return full_screen_; }
  HWND MainWindow() const override { return environment_.main_window; }
  QString DefaultSavePath() const;
  ui::Profile* Profile() const { return environment_.profile; }
  // The open property dialog (its area sets it), for the Property button's check.
  void SetPropertyDialog(QWidget* dialog) { property_dialog_ = dialog; }
  QWidget* PropertyDialog() const { return property_dialog_; }
  // Whether the camera runs and the busy state lets a command have it alone.
  bool CameraIdle() const;
  // The prompts of Snap, Record and Exposure after a busy-state change.
  void UpdateToolbarPrompts() override;

  // --- CaptureHost: snapshots through the camera library, named captures in
  // the program's save folder, the save dialogs opened there; a shot that
  // wrote nothing is still reported, a recording keeps its time limit and is
  // finished by the AVI close thread.
  ui::FrameWindow& CaptureWindow() override { return *this; }
  CPreviewWndBase& CapturePreview() override;
  std::unique_ptr<camera_ui::SnapshotCamera> MakeSnapshotCamera() override;
  std::string CaptureFolder(camera_ui::CaptureKind kind) const override;
  camera_ui::CaptureRules Rules() const override { return {}; }
  // The extensions the frame was built with.
  const camera_ui::CameraFrameExtensions::List& Extensions() const { return extensions_.All(); }

  // --- handlers, reachable from tests as from their messages and commands
  LRESULT OnCameraInit(WPARAM back_correction_on, LPARAM);
  LRESULT OnCameraUnInit(WPARAM, LPARAM);
  LRESULT OnCameraReadParams(WPARAM, LPARAM);
  LRESULT OnParamsRefresh(WPARAM, LPARAM);
  LRESULT OnFrameBrightness(WPARAM brightness, LPARAM);
  LRESULT OnStatusText(WPARAM, LPARAM text);
  void ApplyParamsToCamera();
  void ReadParamsFromCamera();
  void FitWindowToImage();
  void OnFullScreen();
  void OnLeaveFullScreen();

  bool OnCmdMsg(UINT id, ui::CommandUpdate* update) override;
  LRESULT WindowProc(const platform::Message& message) override;

 protected:
  bool OnClose() override;
  void moveEvent(QMoveEvent* event) override;

 private:
  bool OnCreate();
  void CreateStatusBarAndMeter();
  bool CreateBars();
  void PostCreate();
  bool StartCamera(WPARAM back_correction_on);
  // Hands the record's background correction to the preview, whose display
  // thread applies it from the next frame on.
  void ApplyBackCorrectionSwitch();
  void ReadExposure();
  void ApplyPictureControls();
  void ReadPictureControls();
  void ReadSpeedAndLight();
  bool ApplyExposureThroughExtensions(bool auto_speed, unsigned ms);
  void RunSoftwareAutoExposure(int brightness);
  void SetTitleFolder(const QString& folder);

  void OnCameraPreview();
  void OnResolution() {}
  void OnImageBrowser();
  void OnToggleToolbar();
  void OnVideoCut();
  void OnVideoRestore();
  void OnCrossShow();
  void OnCrossHide();
  void OnCrossColor();
  void OnCustomize();
  void OnUpdateWhileRunning(ui::CommandUpdate& update);
  void OnUpdateAreaCommand(ui::CommandUpdate& update);
  void OnUpdateVideoCut(ui::CommandUpdate& update);
  void OnUpdateCross(ui::CommandUpdate& update);

  camera_ui::CameraCalls& calls_;
  CameraFrameEnvironment environment_;
  camera_ui::CameraParam param_;
  CCameraPreviewWnd* preview_ = nullptr;
  CSolidProgressBar* meter_ = nullptr;
  QToolBar* camera_bar_ = nullptr;
  int busy_ = 0;
  bool recording_ = false;
  bool full_screen_ = false;
  QRect saved_frame_rect_;
  QRect saved_preview_rect_;
  bool cross_hair_ = false;
  COLORREF cross_hair_colour_ = RGB(255, 0, 0);
  QString title_folder_;
  QPointer<QWidget> property_dialog_;
  std::unique_ptr<camera_ui::RegionSelector> region_selector_;
  // Last: the areas go before what they use.
  camera_ui::CameraFrameExtensions extensions_;
};
