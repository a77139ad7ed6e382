// The windows that the application and the main frame open but that other
// parts of the program provide: the camera windows with their choice dialogs,
// the hot-plug listener, the histogram window, the window-capture dialog, the
// URL download dialog and the "Folder" pane's tree. The application holds one
// set of makers; main.cpp fills in a maker once the part that provides its
// window exists: so far the USB camera window, the URL download dialog, the
// window capture on X11, the histogram window, the magnifier and the folder
// tree.
// A command whose window has no maker stays disabled, and the camera start
// opens nothing where a maker is missing (tests fill in their own).
#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "platform/messages.h"

class DesktopWindows;
class QTreeView;

namespace ui {
class FrameWindow;
}

// The camera choice dialog for ids that stand for two variants (monochrome or
// colour; id 8's two models).
class CameraChoiceDialog {
 public:
  virtual ~CameraChoiceDialog() = default;
  virtual void SetCameraType(int id) = 0;
  // Whether the id stands for more than one camera, so the user must choose.
  virtual bool NeedsChoice() const = 0;
  // Runs the dialog; IDOK when the user confirmed a choice.
  virtual int DoModal() = 0;
  virtual int GetCameraType() const = 0;
};

// Listens for USB devices coming and going, and tells the main frame when the
// known camera is removed (WM_CAMERA_REMOVED).
class CameraListener {
 public:
  virtual ~CameraListener() = default;
  virtual LRESULT OnDeviceChange(WPARAM event, LPARAM data) = 0;
};

// What the download dialog hands over on OK: the address as typed and the bytes.
struct DownloadedFile {
  QString url;
  QByteArray data;
};

struct ProgramWindows {
  // The choice dialog of the USB camera start.
  std::function<std::unique_ptr<CameraChoiceDialog>(QWidget* parent)> make_camera_choice;
  // The video-device choice; the device index on OK, nothing on Cancel.
  std::function<std::optional<int>(QWidget* parent)> select_video_device;
  // Opens the USB camera window for the id (long-exposure mode or not): the
  // window is created, loaded and shown; it deletes itself when it closes.
  std::function<ui::FrameWindow*(int id, bool long_exposure)> open_usb_camera;
  // Opens the video-device camera window on the chosen device.
  std::function<ui::FrameWindow*(int device_index)> open_video_device_camera;
  // Creates the hot-plug listener registered with the main frame.
  std::function<std::unique_ptr<CameraListener>(HWND main_frame)> make_camera_listener;
  // Creates the histogram window (owner: the main frame).
  std::function<std::unique_ptr<QWidget>(QWidget* owner)> make_histogram;
  // Creates the magnifier window (owner: the main frame, which keeps it); the
  // document's Magnifier command makes it once.
  std::function<std::unique_ptr<QWidget>(QWidget* owner)> make_magnifier;
  // Runs the window-capture dialog; the chosen window on OK.
  std::function<std::optional<quintptr>(QWidget* parent)> choose_window_to_capture;
  // The desktop's windows (X11 only): where the chosen window lies, and
  // raising it for the copy. Without it only the program's own windows are
  // placed and raised.
  std::shared_ptr<DesktopWindows> desktop_windows;
  // Runs the URL download dialog; the downloaded file on OK.
  std::function<std::optional<DownloadedFile>(QWidget* parent)> download_from_url;
  // Makes the folder tree of the "Folder" pane when the pane first shows
  // (without a maker the pane holds an empty tree).
  std::function<QTreeView*(QWidget* pane)> make_folder_tree;
};
