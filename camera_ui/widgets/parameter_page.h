// The "Parameter" page of the camera property dialog: the white-balance gains
// as sliders with edits, frame speed, light frequency and image quality, and
// the camera's parameter teams "A" (3), "B" (1) and "C" (2) with "Save",
// "Load" and whether the chosen team is loaded at the next start. Gains and
// modes reach the record and the camera at once; the team reaches the record
// on "Load" and on "OK".
#pragma once

#include <cstdint>

#include "camera_ui/core/camera_param.h"
#include "camera_ui/widgets/camera_page.h"

namespace camera_ui {

class CameraCalls;

class CParameterPage : public CCameraPage {
 public:
  static constexpr UINT kTemplate = 183;
  static constexpr int kRgbGroup = 1070;
  static constexpr int kRedSlider = 1012;
  static constexpr int kGreenSlider = 1013;
  static constexpr int kBlueSlider = 1014;
  static constexpr int kRedEdit = 1015;
  static constexpr int kGreenEdit = 1016;
  static constexpr int kBlueEdit = 1017;
  static constexpr int kSpeedGroup = 1071;
  static constexpr int kNormalSpeed = 1058;
  static constexpr int kHighSpeed = 1059;
  static constexpr int kLightGroup = 1072;
  static constexpr int k50Hz = 1060;
  static constexpr int k60Hz = 1061;
  static constexpr int kQualityGroup = 1073;
  static constexpr int kSmooth = 1062;
  static constexpr int kSharp = 1063;
  static constexpr int kTeamGroup = 1074;
  static constexpr int kTeamA = 1064;
  static constexpr int kTeamB = 1025;
  static constexpr int kTeamC = 1065;
  static constexpr int kTeamD = 1026;
  static constexpr int kSave = 1027;
  static constexpr int kLoad = 1028;
  static constexpr int kLoadAtNextStart = 1069;

  // frame gets "Load"'s WM_CAMERA_READ_PARAMS.
  CParameterPage(QWidget* parent, HWND frame, CameraCalls& calls);

  void SetParam(CameraParam* record);
  void StoreValues(CameraParam* record);

  std::uint8_t SelectedTeam() const { return team_; }

 protected:
  void OnSliderMoved(int id, int position) override;

 private:
  void BuildGains();
  void BuildModes();
  void BuildTeams();
  void SendGains();
  void OnGainEdit(int slider_id, int edit_id);
  void OnTeam(std::uint8_t team);
  void ShowMode(int first_id, int second_id, const CameraSwitch& mode, int& choice);

  HWND frame_;
  CameraCalls& calls_;
  CameraParam* param_ = nullptr;
  std::uint8_t team_ = 0;
  int frame_speed_ = 0;
  int light_frequency_ = 0;
  int b2rgb_ = 0;
};

}  // namespace camera_ui
