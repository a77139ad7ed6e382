// The balance commands of the USB camera frame and its background correction:
// the camera's automatic white balance (with and without the busy state), the
// white balance from a region of the live picture, the guided white balance,
// the model's black balance, and the background-correction tool, which the
// frame starts with the camera closed and which starts the camera again
// through the program's message socket when it is done. After each balance
// the camera's settings are saved in its parameter team 0.
//
// The frame's property dialog asks for the same balances with
// WM_CAMERA_AUTO_WB and WM_BLACK_BALANCE_RESET sent to the frame; the answers
// are the dialog's (0 done, 1 for a black balance the model does not have).
#pragma once

#include <QString>
#include <memory>

#include "camera_ui/widgets/camera_frame_extension.h"

class QProcess;

namespace camera_ui {

struct BalanceOptions {
  // The background-correction tool; empty: "Flatfix" beside the program,
  // else on the PATH.
  QString tool_program;
};

class BalanceCommands : public CameraFrameExtension {
 public:
  static constexpr UINT ID_AUTO_WHITE_BALANCE = 1261;
  static constexpr UINT ID_QUICK_WHITE_BALANCE = 32995;
  static constexpr UINT ID_AREA_WHITE_BALANCE_MENU = 32997;
  static constexpr UINT ID_AREA_WHITE_BALANCE = 32927;
  static constexpr UINT ID_WIZARD_WHITE_BALANCE = 32994;
  static constexpr UINT ID_QUICK_BLACK_BALANCE = 32998;
  static constexpr UINT ID_BLACK_BALANCE = 32940;
  static constexpr UINT ID_BACK_CORRECTION = 32938;

  // What the camera is given to settle on the clock.
  static constexpr std::uint64_t kAutoWhiteBalanceMs = 500;
  static constexpr std::uint64_t kAreaWhiteBalanceMs = 100;
  static constexpr std::uint64_t kDialogWhiteBalanceMs = 200;

  BalanceCommands(CCameraFrame& frame, BalanceOptions options);
  ~BalanceCommands() override;

  bool OnCmdMsg(UINT id, ui::CommandUpdate* update) override;
  std::optional<LRESULT> OnMessage(const platform::Message& message) override;

  // The program the background correction starts.
  QString ToolProgram() const;
  // The tool's process while it runs (null otherwise).
  QProcess* ToolProcess() const { return tool_.get(); }

  void OnAutoWhiteBalance();
  void OnQuickWhiteBalance();
  void OnAreaWhiteBalanceMenu();
  void OnAreaWhiteBalance();
  void OnWizardWhiteBalance();
  void OnBlackBalance();
  void OnBackCorrection();

 private:
  void OnUpdateWhileRunning(ui::CommandUpdate& update);
  void ReadGains();
  void SaveTeam();
  void ToolFailedToStart();
  void ToolEnded();

  CCameraFrame& frame_;
  BalanceOptions options_;
  HWND registered_ = nullptr;
  std::unique_ptr<QProcess> tool_;
};

std::unique_ptr<CameraFrameExtension> MakeBalanceCommands(CCameraFrame& frame,
                                                          BalanceOptions options = {});

}  // namespace camera_ui
