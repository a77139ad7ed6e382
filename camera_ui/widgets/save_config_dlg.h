// "Config Property of Save": the camera windows' modeless capture settings
// dialog with the tab pages "Snap", "Video" and "Resolution" (the video-device
// window shows it without the last). The pages show the frame's record and
// write into it only on "OK"; when "OK" changed the preview resolution the
// frame closes and opens its camera again. "Cancel" and Escape put back the
// capture settings copied when it opened; the close box writes nothing.
// However it ends, the frame gets WM_SAVE_CONFIG_DLG_CLOSED.
//
// A frame opens it with: construct, show, ShowPage (record, page),
// CopySettings (TRUE).
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "camera_ui/core/camera_param.h"
#include "camera_ui/widgets/camera_dialog_base.h"
#include "media/compressor_list.h"

class QPushButton;
class QTabWidget;

namespace camera_ui {

class CSnapSavePage;
class CVideoSavePage;
class CResolutionPage;

class CSaveConfigDlg : public CameraDialogBase {
 public:
  static constexpr UINT kTemplate = 207;
  static constexpr int kOk = 1067;
  static constexpr int kCancel = 1031;

  struct Options {
    // Fills a resolution list through its handle (the camera library's
    // Registerpixel).
    std::function<int(HWND)> fill_resolution_list;
    // The video-device window has no resolution page.
    bool no_resolution_page = false;
    // The compressors offered; InstalledCompressors() when not given.
    std::optional<std::vector<media::InstalledCompressor>> compressors;
  };

  CSaveConfigDlg(QWidget* frame_widget, HWND frame, Options options);
  ~CSaveConfigDlg() override;

  // Binds the record, fills the pages from it and selects tab 0, 1 or 2
  // (any other page selects none).
  void ShowPage(CameraParam* record, int page);
  // The capture settings between the record and the saved copy: into the
  // copy when TRUE, back into the record when FALSE.
  void CopySettings(BOOL to_copy);

  void OnOk();
  void OnCancelButton();

  QTabWidget& Tabs() const { return *tabs_; }
  CSnapSavePage& SnapPage() const { return *snap_page_; }
  CVideoSavePage& VideoPage() const { return *video_page_; }
  CResolutionPage& ResolutionPage() const { return *resolution_page_; }
  QPushButton& OkButton() const { return *ok_; }
  QPushButton& CancelButton() const { return *cancel_; }

 protected:
  // Escape: the Cancel button's work.
  void OnCancel() override;
  // The close box writes nothing.
  void closeEvent(QCloseEvent* event) override;

 private:
  HWND frame_;
  CameraParam* param_ = nullptr;
  CameraParam saved_;
  QTabWidget* tabs_;
  CSnapSavePage* snap_page_;
  CVideoSavePage* video_page_;
  CResolutionPage* resolution_page_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

}  // namespace camera_ui
