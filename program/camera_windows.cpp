/*
 * Fills the camera slots of the application's ProgramWindows with lambdas; installing opens no
 * window, each slot builds its window, dialog or listener when called. Two small adapters put the
 * camera_ui dialog and listener behind the interfaces the slots return. The lambdas hold
 * references to the application and both call objects, so these must outlive the last use of a
 * slot.
 */
#include "program/camera_windows.h"

#include "app/main_frame.h"
#include "app/program_windows.h"
#include "app/qvview_app.h"
#include "camera_ui/core/camera_calls.h"
#include "camera_ui/core/ds_camera_calls.h"
#include "camera_ui/listener/camera_listener.h"
#include "camera_ui/widgets/camera_frame.h"
#include "camera_ui/widgets/ds_camera_frame.h"
#include "camera_ui/widgets/select_camera_dlg.h"
#include "camera_ui/widgets/select_ds_camera_dlg.h"
#include "ui/framework/dialog_service.h"

namespace {

// Owns its dialog, so a type set before DoModal and the type read afterwards belong to the same
// object.
class CameraChoice final : public CameraChoiceDialog {
 public:
  explicit CameraChoice(QWidget* parent) : dialog_(parent) {}
  void SetCameraType(int id) override { dialog_.SetCameraType(id); }
  bool NeedsChoice() const override { return dialog_.NeedsChoice(); }
  int DoModal() override { return ui::Dialogs().DoModal(dialog_); }
  int GetCameraType() const override { return dialog_.GetCameraType(); }

 private:
  CSelectCameraDlg dialog_;
};

// Registered for its whole life: the main frame deletes it when it closes.
class HotPlugListener final : public CameraListener {
 public:
  explicit HotPlugListener(HWND main_frame) { listener_.RegisterNotification(main_frame); }
  // The body runs before listener_ is destroyed, so the member is still whole while it
  // unregisters.
  ~HotPlugListener() override { listener_.UnregisterNotification(); }
  LRESULT OnDeviceChange(WPARAM event, LPARAM data) override {
    return listener_.OnDeviceChange(event, data);
  }

 private:
  camera_ui::CCameraListener listener_;
};

}  // namespace

void InstallCameraWindows(CQvViewApp& app, camera_ui::CameraCalls& usb_calls,
                          camera_ui::DSCameraCalls& video_calls) {
  ProgramWindows& windows = app.Windows();
  windows.open_usb_camera = [&app, &usb_calls](int id, bool long_exposure) -> ui::FrameWindow* {
    CameraFrameEnvironment environment;
    // Looked up at each opening, so a main frame created after installation is found; without one
    // the handle is null.
    environment.main_window = app.MainFrame() != nullptr ? app.MainFrame()->GetSafeHwnd() : nullptr;
    // A callback, so the folder is asked for at each call. It refers to the application itself,
    // not to this lambda, and stays valid after the slot returns.
    environment.default_save_path = [&app] { return app.DefaultSavePath(); };
    environment.profile = &app.GetProfile();
    environment.parts = camera_ui::DefaultCameraFrameParts();
    return CCameraFrame::Open(id, long_exposure, usb_calls, std::move(environment));
  };
  windows.make_camera_choice = [](QWidget* parent) -> std::unique_ptr<CameraChoiceDialog> {
    return std::make_unique<CameraChoice>(parent);
  };
  windows.select_video_device = [&video_calls](QWidget* parent) {
    return SelectVideoDevice(video_calls, parent);
  };
  windows.open_video_device_camera = [&app, &video_calls](int device) -> ui::FrameWindow* {
    DSCameraFrameEnvironment environment;
    environment.main_window = app.MainFrame() != nullptr ? app.MainFrame()->GetSafeHwnd() : nullptr;
    environment.profile = &app.GetProfile();
    // Unlike the USB window's callback, this is a string fixed at opening: a later change of the
    // save folder does not reach it.
    environment.default_folder = app.DefaultSavePath().toStdString();
    environment.make_region_selector = camera_ui::DefaultCameraFrameParts().make_region_selector;
    environment.title = VideoDeviceName(video_calls, device);
    return CDSCameraFrame::Open(device, video_calls, std::move(environment));
  };
  windows.make_camera_listener = [](HWND main_frame) -> std::unique_ptr<CameraListener> {
    return std::make_unique<HotPlugListener>(main_frame);
  };
}
