// The "Resolution" page of the capture settings: the preview and capture
// resolutions from the camera library's list for the model, and a lock that
// keeps them one (a bracket joins the two lists while it holds). Models
// whose resolutions may not differ keep the lock closed. It shows the
// record's resolution fields and writes them back only when the dialog's
// "OK" asks (StoreValues).
#pragma once

#include <functional>

#include "camera_ui/core/camera_param.h"
#include "camera_ui/widgets/camera_page.h"

namespace ui {
class CHandleComboBox;
class CHoverIconButton;
}  // namespace ui

namespace camera_ui {

class CResolutionPage : public CCameraPage {
 public:
  static constexpr UINT kTemplate = 234;
  static constexpr int kPreview = 1091;
  static constexpr int kCapture = 1095;
  static constexpr int kLock = 1096;

  // fill_list fills a combo box through its handle (the camera library's
  // Registerpixel); null leaves the lists empty.
  CResolutionPage(QWidget* parent, const std::function<int(HWND)>& fill_list);

  void SetParam(CameraParam* record);
  void StoreValues(CameraParam* record);

  ui::CHandleComboBox& PreviewList() const { return *preview_; }
  ui::CHandleComboBox& CaptureList() const { return *capture_; }
  ui::CHoverIconButton& LockButton() const { return *lock_; }
  bool Locked() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void OnLockClicked();
  void Follow(ui::CHandleComboBox& from, ui::CHandleComboBox& to);

  ui::CHandleComboBox* preview_;
  ui::CHandleComboBox* capture_;
  ui::CHoverIconButton* lock_;
  CameraParam* param_ = nullptr;
};

}  // namespace camera_ui
