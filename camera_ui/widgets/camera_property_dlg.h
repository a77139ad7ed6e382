// "Digital Camera Setting": the camera frame's modeless property dialog with
// the tab pages "Main" (the exposure page, or the long-exposure page in
// long-exposure mode), "Image Adjust" and "Parameter". The pages change the
// frame's record and the camera at once. "OK" stores the pages' final values
// and saves the camera's team 0; "Cancel" (and Escape) puts back everything
// the dialog can change from the copy taken when it opened, and the camera
// with it. The close box keeps what was set. However it ends, the frame gets
// WM_PROPERTY_DLG_CLOSED.
#pragma once

#include "camera_ui/core/camera_param.h"
#include "camera_ui/widgets/camera_dialog_base.h"
#include "ui/framework/message_window.h"

class QTabWidget;
class QPushButton;

namespace camera_ui {

class CameraCalls;
class CExposurePage;
class CImageAdjustPage;
class CParameterPage;

class CCameraPropertyDlg : public CameraDialogBase, public ui::MessageWindow {
 public:
  static constexpr UINT kTemplate = 185;
  static constexpr int kOk = 1067;
  static constexpr int kCancel = 1031;

  // The record is the frame's; the dialog keeps a full copy of it as it is
  // now, and sets its pages up for the record's exposure mode.
  CCameraPropertyDlg(QWidget* frame_widget, HWND frame, CameraParam& record, CameraCalls& calls);
  ~CCameraPropertyDlg() override;

  // Binds the record and fills every page from it (also after each refresh
  // of the record by the frame).
  void SetParam(CameraParam* record);
  // Eight fields between the record and the saved copy: into the copy when
  // TRUE, back into the record when FALSE.
  void CopyParam(BOOL to_copy);
  const CameraParam& SavedSettings() const { return saved_; }

  // The frame's software auto exposure settled: the "Main" page shows it.
  void RefreshExposure();

  void OnOk();
  void OnCancelButton();

  QTabWidget& Tabs() const { return *tabs_; }
  CExposurePage& MainPage() const { return *main_page_; }
  CImageAdjustPage& ImageAdjustPage() const { return *image_adjust_page_; }
  CParameterPage& ParameterPage() const { return *parameter_page_; }
  QPushButton& OkButton() const { return *ok_; }
  QPushButton& CancelButton() const { return *cancel_; }

  LRESULT WindowProc(const platform::Message& message) override;

 protected:
  // Escape: the Cancel button's work.
  void OnCancel() override;
  // The close box ends the dialog and keeps what was set.
  void closeEvent(QCloseEvent* event) override;

 private:
  LRESULT OnAutoWhiteBalance(WPARAM, LPARAM);
  LRESULT OnBlackBalanceReset(WPARAM, LPARAM);
  void RestoreSavedSettings();

  HWND frame_;
  CameraCalls& calls_;
  CameraParam* param_;
  CameraParam saved_;
  QTabWidget* tabs_;
  CExposurePage* main_page_ = nullptr;
  CImageAdjustPage* image_adjust_page_ = nullptr;
  CParameterPage* parameter_page_ = nullptr;
  QPushButton* ok_;
  QPushButton* cancel_;
};

}  // namespace camera_ui
