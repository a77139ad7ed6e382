// The "Snap" page of the capture settings: whether snapshots are named by a
// save dialog or by the settings (name, "Num", file type, time stamp), the
// time lapse (interval 0..60 s, 1..1000 frames) and the fine mode of the
// models that have one. It shows the record's Snap group and writes it back
// only when the dialog's "OK" asks (StoreValues). A name takes no '/' (it
// names a file, not a folder); an empty one is stored as "Vq".
#pragma once

#include <cstdint>

#include "camera_ui/core/camera_param.h"
#include "camera_ui/widgets/camera_page.h"

namespace ui {
class CNumberEdit;
}

namespace camera_ui {

class CSnapSavePage : public CCameraPage {
 public:
  static constexpr UINT kTemplate = 140;
  static constexpr int kUseSaveDialog = 1001;
  static constexpr int kUseSaveConfig = 1002;
  static constexpr int kNameGroup = 1013;
  static constexpr int kLapseGroup = 1014;
  static constexpr int kNameText = 1015;
  static constexpr int kName = 1004;
  static constexpr int kPlus1 = 1016;
  static constexpr int kNum = 1007;
  static constexpr int kPlus2 = 1017;
  static constexpr int kType = 1008;
  static constexpr int kTimeStamp = 1006;
  static constexpr int kTimeLapse = 1009;
  static constexpr int kIntervalText = 1019;
  static constexpr int kInterval = 1010;
  static constexpr int kFramesText = 1020;
  static constexpr int kFrames = 1011;
  static constexpr int kFineMode = 1091;
  static constexpr int kPathText = 1018;
  static constexpr int kPath = 1005;
  static constexpr int kResolution = 1090;
  static constexpr int kResolutionGroup = 1021;

  explicit CSnapSavePage(QWidget* parent);

  void SetParam(CameraParam* record);
  void UpdateEnables();
  void StoreValues(CameraParam* record);

  bool AutomaticNaming() const { return automatic_naming_; }

 private:
  void OnNamingChosen(bool automatic);

  CameraParam* param_ = nullptr;
  bool automatic_naming_ = false;
  ui::CNumberEdit* interval_ = nullptr;
  ui::CNumberEdit* frames_ = nullptr;
};

// The capture file type of a type combo entry (".jpg", ".bmp", ".tiff",
// ".raw") and back; no selection is BMP, an unknown type shows ".bmp".
std::uint8_t FileTypeOfEntry(int entry);
int EntryOfFileType(std::uint8_t type);

// What a name edit holds as a capture file name: empty is the program's
// "Vq".
std::string CaptureBaseName(const QString& text);

}  // namespace camera_ui
