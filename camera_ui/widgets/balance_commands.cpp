/*
 * Handles the balance commands and messages that the camera frame passes on, works on the frame's
 * CameraParam record and camera calls, and runs the background-correction tool as a child process.
 * Most commands claim the frame's busy state, act, wait for the camera to settle, store the result
 * with SaveTeam and go back to kIdle, all on the calling thread. The correction follows another
 * path: the camera is closed first, the tool is started, and queued calls to ToolFailedToStart or
 * ToolEnded later give up the process and see that the camera opens again. The frame must outlive
 * this object, which keeps a reference to it.
 */
#include "camera_ui/widgets/balance_commands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "camera_ui/core/camera_calls.h"
#include "camera_ui/core/camera_messages.h"
#include "camera_ui/core/white_balance.h"
#include "camera_ui/endpoint/camera_message_endpoint.h"
#include "camera_ui/widgets/camera_frame.h"
#include "camera_ui/widgets/camera_preview_wnd.h"
#include "camera_ui/widgets/preview_surface.h"
#include "camera_ui/widgets/white_balance_wizard_dlg.h"
#include "platform/clock.h"
#include "ui/framework/command_map.h"
#include "ui/framework/dialog_service.h"
#include "ui/resources/resource_ids.h"

namespace camera_ui {
namespace {

constexpr char kToolName[] = "Flatfix";

}  // namespace

// The handle is read once and kept in registered_, so the destructor unregisters exactly the value
// that was registered here.
BalanceCommands::BalanceCommands(CCameraFrame& frame, BalanceOptions options)
    : frame_(frame), options_(std::move(options)), registered_(frame.GetSafeHwnd()) {
  // The tool answers to the frame by its handle.
  CameraMessageEndpoint::RegisterFrame(registered_);
}

BalanceCommands::~BalanceCommands() {
  CameraMessageEndpoint::UnregisterFrame(registered_);
  if (tool_ != nullptr) {
    // A tool still at work ends with the frame (its files are written whole
    // or not at all).
    tool_->disconnect();
    // The signals were disconnected first because waitForFinished can emit finished, and its
    // handler would queue ToolEnded on an object that is being destroyed. The wait is limited to
    // one second so that closing the frame cannot hang on the tool.
    tool_->kill();
    tool_->waitForFinished(1000);
  }
}

bool BalanceCommands::OnCmdMsg(UINT id, ui::CommandUpdate* update) {
  // Built on the first call and shared by all instances. The automatic white balance and the two
  // black balance commands have no update entry here because the frame's own map has update
  // handlers for them and is asked before the extensions.
  static const auto map =
      ui::CommandMap<BalanceCommands>()
          .On(ID_AUTO_WHITE_BALANCE, &BalanceCommands::OnAutoWhiteBalance)
          .On(ID_QUICK_WHITE_BALANCE, &BalanceCommands::OnQuickWhiteBalance)
          .OnUpdate(ID_QUICK_WHITE_BALANCE, &BalanceCommands::OnUpdateWhileRunning)
          .On(ID_AREA_WHITE_BALANCE_MENU, &BalanceCommands::OnAreaWhiteBalanceMenu)
          .OnUpdate(ID_AREA_WHITE_BALANCE_MENU, &BalanceCommands::OnUpdateWhileRunning)
          .On(ID_AREA_WHITE_BALANCE, &BalanceCommands::OnAreaWhiteBalance)
          .OnUpdate(ID_AREA_WHITE_BALANCE, &BalanceCommands::OnUpdateWhileRunning)
          .On(ID_WIZARD_WHITE_BALANCE, &BalanceCommands::OnWizardWhiteBalance)
          .OnUpdate(ID_WIZARD_WHITE_BALANCE, &BalanceCommands::OnUpdateWhileRunning)
          .On(ID_QUICK_BLACK_BALANCE, &BalanceCommands::OnBlackBalance)
          .On(ID_BLACK_BALANCE, &BalanceCommands::OnBlackBalance)
          .On(ID_BACK_CORRECTION, &BalanceCommands::OnBackCorrection)
          .OnUpdate(ID_BACK_CORRECTION, &BalanceCommands::OnUpdateWhileRunning);
  return map.Dispatch(*this, id, update);
}

std::optional<LRESULT> BalanceCommands::OnMessage(const platform::Message& message) {
  switch (message.msg) {
    case WM_CAMERA_AUTO_WB:
      // The dialog's request waits 200 ms where the commands wait 500, and it does not look at the
      // busy state: the open property dialog itself holds it, so a check for kIdle would refuse
      // the request.
      RunAutoWhiteBalance(frame_.Param(), frame_.Calls(), kDialogWhiteBalanceMs);
      return 0;
    case WM_BLACK_BALANCE_RESET:
      if (!ApplyBlackBalance(frame_.Param(), frame_.Calls()))
        return 1;
      SaveTeam();
      return 0;
    default:
      return std::nullopt;
  }
}

void BalanceCommands::OnUpdateWhileRunning(ui::CommandUpdate& update) {
  update.Enable(frame_.Param().nState == kCameraRunning);
}

// Copies the camera's present gains into the frame's record. The call fills locals first, so if it
// returns anything but 1 the record keeps its three old values and never a partial set.
void BalanceCommands::ReadGains() {
  int red = 0;
  int green = 0;
  int blue = 0;
  if (frame_.Calls().GetGain(red, green, blue) != 1)
    return;
  CameraParam& param = frame_.Param();
  param.RedGain.nValue = red;
  param.GreenGain.nValue = green;
  param.BlueGain.nValue = blue;
}

void BalanceCommands::SaveTeam() {
  frame_.Calls().SaveParameter(0);
}

// ---- white balance

void BalanceCommands::OnAutoWhiteBalance() {
  // Only the busy state is tested, not nState. The frame routes this command during the first
  // start on a computer, before it sets kCameraRunning, and a test for a running camera would drop
  // that balance.
  if (frame_.BusyState() != kIdle)
    return;
  frame_.SetBusyState(kBusyAutoWhiteBalance);
  RunAutoWhiteBalance(frame_.Param(), frame_.Calls(), kAutoWhiteBalanceMs);
  SaveTeam();
  frame_.SetBusyState(kIdle);
}

void BalanceCommands::OnQuickWhiteBalance() {
  // The same without the busy state: it neither waits for nor blocks others.
  RunAutoWhiteBalance(frame_.Param(), frame_.Calls(), kAutoWhiteBalanceMs);
  SaveTeam();
}

// Differs from OnAreaWhiteBalance in where the gains come from: the preview's return value is
// ignored here, and the gains are read back from the camera after the 100 ms wait. The wait
// therefore has to stay before ReadGains.
void BalanceCommands::OnAreaWhiteBalanceMenu() {
  if (frame_.BusyState() != kIdle)
    return;
  frame_.SetBusyState(kBusyAreaWhiteBalance);
  frame_.Preview().AreaWhiteBalance();
  platform::CurrentClock().SleepMs(kAreaWhiteBalanceMs);
  ReadGains();
  SaveTeam();
  frame_.SetBusyState(kIdle);
}

void BalanceCommands::OnAreaWhiteBalance() {
  if (frame_.BusyState() != kIdle)
    return;
  frame_.SetBusyState(kBusyAreaWhiteBalance);
  // Without a result the record's gains stay as they are, but the wait, the save and the return to
  // kIdle still follow.
  if (const std::optional<WhiteBalanceGains> gains = frame_.Preview().AreaWhiteBalance()) {
    CameraParam& param = frame_.Param();
    param.RedGain.nValue = gains->red;
    param.GreenGain.nValue = gains->green;
    param.BlueGain.nValue = gains->blue;
  }
  platform::CurrentClock().SleepMs(kAreaWhiteBalanceMs);
  SaveTeam();
  frame_.SetBusyState(kIdle);
}

void BalanceCommands::OnWizardWhiteBalance() {
  CCameraPreviewWnd& preview = frame_.Preview();
  {
    // The inner block limits the wizard's life. The pipeline is given a pointer to a slot of the
    // wizard's preview, so the display has to be redirected back to null before the block ends and
    // the wizard is destroyed.
    CWhiteBalanceWizardDlg wizard(&preview, preview.Surface().width(), preview.Surface().height(),
                                  frame_.Calls());
    // The live picture goes to the wizard while it runs.
    preview.Pipeline().RedirectDisplay(&wizard.Preview().Slot());
    ui::Dialogs().DoModal(wizard);
    preview.Pipeline().RedirectDisplay(nullptr);
  }
  // The window closed meanwhile (the camera pulled out): nothing to read.
  if (frame_.Param().nState != kCameraRunning)
    return;
  ReadGains();
  SaveTeam();
}

// ---- black balance

void BalanceCommands::OnBlackBalance() {
  // Serves both black balance commands. The parameters are saved only if ApplyBlackBalance
  // succeeds, while the busy state ends either way.
  if (frame_.BusyState() != kIdle)
    return;
  frame_.SetBusyState(kBusyBlackBalance);
  if (ApplyBlackBalance(frame_.Param(), frame_.Calls()))
    SaveTeam();
  frame_.SetBusyState(kIdle);
}

// ---- background correction

QString BalanceCommands::ToolProgram() const {
  // A configured program is returned without checking that it exists; a wrong one shows up as a
  // failed start. The search of the PATH gives an empty string when nothing is found, which
  // OnBackCorrection treats as the same failure.
  if (!options_.tool_program.isEmpty())
    return options_.tool_program;
  const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(kToolName);
  if (QFileInfo(beside).isExecutable())
    return beside;
  return QStandardPaths::findExecutable(kToolName);
}

void BalanceCommands::OnBackCorrection() {
  // While a recording or another command has the camera, closing it would
  // leave that command stuck.
  if (!frame_.CameraIdle() || frame_.IsRecording() || tool_ != nullptr)
    return;
  // Sent, not posted: the camera is closed by the time the call returns, before the tool starts.
  // From here on each way out has to lead to WM_CAMERA_INIT again, from the frame or from the
  // tool.
  SendMessage(frame_.GetSafeHwnd(), WM_CAMERA_UNINIT, 0, 0);
  const QString program = ToolProgram();
  if (program.isEmpty()) {
    ToolFailedToStart();
    return;
  }
  tool_ = std::make_unique<QProcess>();
  tool_->setProgram(program);
  tool_->setArguments({HandleToText(frame_.GetSafeHwnd())});
  tool_->setProcessChannelMode(QProcess::ForwardedChannels);
  QObject::connect(tool_.get(), &QProcess::errorOccurred, tool_.get(),
                   [this](QProcess::ProcessError error) {
                     // Other errors are left to finished, which a crash also emits; handling both
                     // would end the tool twice. Finished is not emitted for a failed start. The
                     // call is queued because the error can be raised inside start(), and it is
                     // dropped if the tool object is destroyed first.
                     if (error == QProcess::FailedToStart)
                       QMetaObject::invokeMethod(
                           tool_.get(), [this] { ToolFailedToStart(); }, Qt::QueuedConnection);
                   });
  QObject::connect(tool_.get(), &QProcess::finished, tool_.get(), [this] {
    QMetaObject::invokeMethod(
        tool_.get(), [this] { ToolEnded(); }, Qt::QueuedConnection);
  });
  tool_->start();
}

// Also called with no process at all, when ToolProgram found nothing. The message box comes before
// the camera is opened again, so the picture returns once the user has answered it.
void BalanceCommands::ToolFailedToStart() {
  if (tool_ != nullptr) {
    tool_->disconnect();
    // This runs in a call delivered to the process object itself, so the object is released and
    // deleted later. Releasing also makes tool_ null, which lets the next OnBackCorrection start.
    tool_.release()->deleteLater();
  }
  ui::AfxMessageBox(ui::res::kStrFlatfixNotStarted);
  SendMessage(frame_.GetSafeHwnd(), WM_CAMERA_INIT, 0, 0);
}

void BalanceCommands::ToolEnded() {
  if (tool_ != nullptr) {
    tool_->disconnect();
    tool_.release()->deleteLater();
  }
  // A tool that ended without starting the camera (crashed, killed) leaves
  // it to the frame.
  if (frame_.Param().nState == kCameraClosed)
    SendMessage(frame_.GetSafeHwnd(), WM_CAMERA_INIT, 0, 0);
}

std::unique_ptr<CameraFrameExtension> MakeBalanceCommands(CCameraFrame& frame,
                                                          BalanceOptions options) {
  return std::make_unique<BalanceCommands>(frame, std::move(options));
}

}  // namespace camera_ui
