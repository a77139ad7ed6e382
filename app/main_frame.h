// The main window of Orvex: menu bar, the "Standard", "Measure" and "Image"
// toolbars, the "Folder" pane on the left, the documents as tabs, and the
// status bar. Besides the usual frame work it decides whether and which
// camera window opens, keeps the one camera window, the histogram and
// magnifier windows and the hot-plug listener, closes the camera window on
// power events and when the camera is unplugged, adds captured files to the
// start page, and keeps its placement, its bars and the application's
// settings in the profile.
#pragma once

#include <QPointer>
#include <QRect>
#include <QToolBar>
#include <memory>
#include <optional>

#include "app/camera_start.h"
#include "app/program_windows.h"
#include "ui/framework/mdi_frame_window.h"
#include "ui/framework/view.h"

class PowerEvents;
class QDockWidget;
class QPixmap;
class QScreen;

class QTreeView;
class CQvViewApp;

// Messages of the main frame (numbers as sent).
constexpr UINT WM_CAMERA_REMOVED = 0x4F7;
constexpr UINT WM_FILE_SAVED = 0x518;
constexpr UINT WM_OPEN_CAMERA = 0x521;
// WM_OPEN_CAMERA's wParam when the program itself starts the camera as it
// starts: "No Camera!" then goes to the status bar, not into a box.
constexpr WPARAM kCameraStartAtLaunch = 1;

// Power events of WM_POWERBROADCAST that close the camera window.
constexpr WPARAM PBT_APMQUERYSUSPEND = 0;
constexpr WPARAM PBT_APMSUSPEND = 4;
constexpr WPARAM PBT_APMRESUMEAUTOMATIC = 18;

class CMainFrame : public ui::MdiFrameWindow {
 public:
  // The status bar's panes, in order.
  static constexpr UINT kIndicators[] = {0, 59142, 59143, 59144, 59145, 59137, 59138, 59139};
  static constexpr UINT kFolderPane = 1235;
  static constexpr UINT kStrStandard = 1237;
  static constexpr UINT kStrMeasure = 1238;
  static constexpr UINT kStrImage = 1239;
  static constexpr UINT kStrVideo = 1259;
  static constexpr UINT kStrNoCamera = 61459;

  // The visual themes of View > Menu Style.
  enum class Theme { kDefault, kXp };

  CMainFrame(CQvViewApp& app, std::unique_ptr<CameraLibrary> cameras);
  ~CMainFrame() override;

  // Builds the bars, the pane, the tabs and the status bar, and restores the
  // placement and the bars' state. False when a bar could not be made.
  bool OnCreate();

  // The first view created asks once; it becomes the start page.
  bool TakeStartPage();

  // The open camera window; a closed one counts as none (it may stay a
  // little while, until the dialogs that were open in it have returned).
  ui::FrameWindow* CameraWindow() const {
    return camera_window_ && camera_window_->GetSafeHwnd() != nullptr ? camera_window_.data()
                                                                      : nullptr;
  }
  // The camera window clears itself when it closes.
  void ClearCameraWindow() { camera_window_ = nullptr; }
  bool LongExposure() const { return long_exposure_; }
  bool IsFullScreen() const { return full_screen_; }
  Theme CurrentTheme() const { return theme_; }
  QWidget* HistogramWindow() const { return histogram_.get(); }
  // The magnifier window is made by the document's command and kept here.
  void SetMagnifier(std::unique_ptr<QWidget> magnifier);
  QWidget* Magnifier() const { return magnifier_.get(); }

  QToolBar* StandardBar() const { return standard_bar_; }
  QToolBar* MeasureBar() const { return measure_bar_; }
  QToolBar* ImageBar() const { return image_bar_; }
  QDockWidget* FolderPane() const { return folder_pane_; }
  QTreeView* FolderTree() const { return folder_tree_; }

  // Where a saved rectangle goes: itself when it meets one of the screens,
  // else nothing (the window keeps its default place).
  static std::optional<QRect> RestorableRect(const QRect& saved, const QList<QRect>& screens);
  // The rectangle written at close: moved (not shrunk) so that its top-left
  // corner stays at least 100 pixels inside the screen's right and bottom.
  static QRect RectToSave(const QRect& window, const QRect& screen);

  bool OnCmdMsg(UINT id, ui::CommandUpdate* update) override;
  LRESULT WindowProc(const platform::Message& message) override;

  // Handlers reachable from tests as from their messages and commands.
  LRESULT OnOpenCamera(WPARAM at_launch, LPARAM);
  LRESULT OnCameraRemoved(WPARAM id, LPARAM);
  LRESULT OnFileSaved(const platform::Message& message);
  void OnFullScreen();
  void ApplyTheme(Theme theme);
  void OnEditPaste();
  void OnCustomize();
  PowerEvents* Power() const { return power_events_.get(); }
  // A passing word in the status bar, shown for a while even where the
  // active view keeps the bar hidden (the start page).
  void ShowStatusNotice(const QString& text);

 protected:
  bool OnClose() override;
  QWidget* OnCreateControl(UINT id, QToolBar& bar) override;
  // Documents fill the tab area, one at a time.
  void OnActiveChildChanged(ui::ChildFrame* frame) override;
  // The tab's menu: Save, Save As and Close of that document.
  void OnTabContextMenu(ui::ChildFrame* frame, QPoint screen_pos) override;

 private:
  void DockMeasureRightOfStandard();
  void RestorePlacement();
  void SavePlacement();
  void OnUpdateTwainSource(ui::CommandUpdate& update);
  void OnCapture();
  void OnUpdateCapture(ui::CommandUpdate& update);
  // The capture's source: the window's screen rectangle, and its pixels
  // copied while it is raised in front of the others.
  QRect CaptureRect(WId id) const;
  QPixmap GrabInFront(QScreen& screen, WId id, const QRect& source);
  void OnMenuStyleDefault();
  void OnMenuStyleXP();
  void OnUpdateMenuStyle(ui::CommandUpdate& update);
  void OnUpdateFullScreen(ui::CommandUpdate& update);
  void OnHistogram();
  void OnUpdateHistogram(ui::CommandUpdate& update);
  void OnLongExposure();
  void OnUpdateLongExposure(ui::CommandUpdate& update);
  void OnUpdateEditPaste(ui::CommandUpdate& update);
  void OnUpdateCustomize(ui::CommandUpdate& update);
  void OpenUsbCameraWindow(int id);
  void OpenVideoDeviceWindow();
  void CloseCameraWindow();

  CQvViewApp& app_;
  std::unique_ptr<CameraLibrary> cameras_;
  QPointer<QToolBar> standard_bar_;
  QPointer<QToolBar> measure_bar_;
  QPointer<QToolBar> image_bar_;
  QDockWidget* folder_pane_ = nullptr;
  QTreeView* folder_tree_ = nullptr;
  QPointer<ui::FrameWindow> camera_window_;
  std::unique_ptr<CameraListener> listener_;
  std::unique_ptr<PowerEvents> power_events_;
  std::unique_ptr<QWidget> magnifier_;
  std::unique_ptr<QWidget> histogram_;
  bool start_page_taken_ = false;
  // The status bar was shown for a notice alone.
  bool shown_for_notice_ = false;
  bool long_exposure_ = false;
  bool full_screen_ = false;
  Theme theme_ = Theme::kDefault;
  Qt::WindowStates state_before_full_screen_;
};
