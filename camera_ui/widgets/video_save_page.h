// The "Video" page of the capture settings: how recordings are named (as on
// the "Snap" page, always ".avi"), the compressor, and the time limit (1..60
// s). The compressors are those this program can write (compressor_list.h)
// and "No Compressor"; they have no configuration dialog here, so "Config"
// stays disabled. It shows the record's Video group and writes it back only
// when the dialog's "OK" asks (StoreValues).
#pragma once

#include <vector>

#include "camera_ui/core/camera_param.h"
#include "camera_ui/widgets/camera_page.h"
#include "media/compressor_list.h"

namespace ui {
class CNumberEdit;
}

namespace camera_ui {

class CVideoSavePage : public CCameraPage {
 public:
  static constexpr UINT kTemplate = 206;
  static constexpr int kUseSaveDialog = 1001;
  static constexpr int kUseSaveConfig = 1002;
  static constexpr int kNameGroup = 1013;
  static constexpr int kNameText = 1015;
  static constexpr int kName = 1004;
  static constexpr int kPlus1 = 1016;
  static constexpr int kNum = 1007;
  static constexpr int kPlus2 = 1017;
  static constexpr int kType = 1008;
  static constexpr int kTimeStamp = 1006;
  static constexpr int kCompressorGroup = 1087;
  static constexpr int kCompressor = 1085;
  static constexpr int kConfig = 1086;
  static constexpr int kLimitGroup = 1134;
  static constexpr int kUseTimeLimit = 1130;
  static constexpr int kLimitText = 1131;
  static constexpr int kTimeLimit = 1133;
  static constexpr int kSecText = 1132;
  static constexpr int kPathText = 1018;
  static constexpr int kPath = 1005;

  // The compressors this program has (InstalledCompressors), or a list of a
  // test's own.
  CVideoSavePage(QWidget* parent, std::vector<media::InstalledCompressor> installed);

  // Fills the combo's list from the installed compressors; their number.
  int FillCompressorList();
  void SetParam(CameraParam* record);
  void UpdateEnables();
  void OnCompressorChange();
  // The selected compressor's code; "DIB " for "No Compressor".
  media::FourCC SelectedCompressorFourcc() const;
  void StoreValues(CameraParam* record);

  const std::vector<media::InstalledCompressor>& Compressors() const { return list_; }

 private:
  void OnNamingChosen(bool automatic);

  std::vector<media::InstalledCompressor> installed_;
  std::vector<media::InstalledCompressor> list_;
  CameraParam* param_ = nullptr;
  bool automatic_naming_ = false;
  ui::CNumberEdit* time_limit_ = nullptr;
};

}  // namespace camera_ui
