// Flatfix as Orvex runs it, against the simulated colour camera: a camera
// window (registered with the program's message socket) starts the tool with
// the camera closed; the tool measures the empty field, writes the records
// for camera 30 and the preview size, and hands the camera back with
// WM_CAMERA_INIT 1; the window then shows the picture corrected, every patch
// near the channel means. And the tool's own checks of its arguments.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "camera_api/qvvcamera.h"
#include "camera_ui/core/back_correction.h"
#include "camera_ui/core/camera_calls.h"
#include "camera_ui/core/display_sink.h"
#include "camera_ui/endpoint/camera_message_endpoint.h"
#include "camera_ui/widgets/balance_commands.h"
#include "camera_ui/widgets/camera_frame.h"
#include "camera_ui/widgets/camera_preview_wnd.h"
#include "platform/ini_file.h"
#include "tests/ui/gui_test_util.h"
#include "tools/flatfix/flatfix_window.h"
#include "ui/framework/command_bars.h"
#include "ui/framework/customize_dialog.h"
#include "ui/framework/framework_ids.h"
#include "ui/framework/profile.h"
#include "ui/framework/resource_tables.h"
#include "ui/framework/scripted_dialog_service.h"
#include "ui/resources/program_resources.h"

namespace {

using ui::test::Pump;
using ui::test::PumpUntil;

// Keeps the newest frame the window would show, as shown.
class KeepFrame : public camera_ui::DisplaySink {
 public:
  void Publish(const camera_ui::DisplayedFrame& frame) override {
    std::lock_guard lock(mutex_);
    rgb_.assign(frame.rgb24.begin(), frame.rgb24.end());
    width_ = frame.width;
    height_ = frame.height;
    ++count_;
  }
  std::uint64_t Count() {
    std::lock_guard lock(mutex_);
    return count_;
  }
  std::vector<std::uint8_t> Frame() {
    std::lock_guard lock(mutex_);
    return rgb_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::uint8_t> rgb_;
  int width_ = 0, height_ = 0;
  std::uint64_t count_ = 0;
};

// Channel means (blue, green, red) of a bottom-up RGB24 frame over a
// top-down rectangle.
std::array<double, 3> Means(const std::vector<std::uint8_t>& rgb, int width, int height,
                            const QRect& area) {
  std::array<double, 3> sums{0, 0, 0};
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const std::size_t row = static_cast<std::size_t>(height - 1 - y) * width;
    for (int x = area.left(); x <= area.right(); ++x)
      for (int c = 0; c < 3; ++c)
        sums[c] += rgb[(row + x) * 3 + c];
  }
  const double n = static_cast<double>(area.width()) * area.height();
  return {sums[0] / n, sums[1] / n, sums[2] / n};
}

// The frame's launcher starts this in place of the tool, which then measures
// at once instead of waiting for its button.
QString MeasuringTool() {
  const QString tool = QDir::current().filePath(QStringLiteral("flatfix-measure.sh"));
  QFile script(tool);
  if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return {};
  script.write("#!/bin/sh\nexec '" FLATFIX_PROGRAM "' --measure \"$@\"\n");
  script.close();
  script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return tool;
}

TEST(FlatfixEndToEnd, TheCameraComesBackCorrectedToTheChannelMeans) {
  ui::ScopedScriptedDialogs dialogs;
  camera_ui::CameraMessageEndpoint endpoint;
  ASSERT_TRUE(endpoint.Listen());
  const QString tool = MeasuringTool();
  ASSERT_FALSE(tool.isEmpty());

  ASSERT_EQ(QvVCamera_ReflashCamera(), 1);
  const std::unique_ptr<camera_ui::CameraCalls> calls = camera_ui::MakeQvVCameraCalls();
  ui::Profile profile;
  CameraFrameEnvironment environment;
  environment.profile = &profile;
  environment.parts.extensions.push_back([&](CCameraFrame& f) {
    camera_ui::BalanceOptions options;
    options.tool_program = tool;
    return camera_ui::MakeBalanceCommands(f, options);
  });
  QPointer<CCameraFrame> frame = CCameraFrame::Open(30, false, *calls, std::move(environment));
  ASSERT_NE(frame, nullptr);
  Pump();
  ASSERT_EQ(frame->Param().nState, camera_ui::kCameraRunning);
  const int width = frame->Param().nWidth;
  const int height = frame->Param().nHeight;
  ASSERT_GT(width, 0);
  EXPECT_EQ(frame->Param().nBackCorrCount, 0);

  ASSERT_TRUE(frame->ExecuteCommand(camera_ui::BalanceCommands::ID_BACK_CORRECTION));
  EXPECT_EQ(frame->Param().nState, camera_ui::kCameraClosed);
  ASSERT_TRUE(
      PumpUntil([&] { return frame->Param().nState == camera_ui::kCameraRunning; }, 120000));
  ASSERT_TRUE(PumpUntil(
      [&] {
        auto* commands =
            static_cast<camera_ui::BalanceCommands*>(frame->Extensions().front().get());
        return commands->ToolProcess() == nullptr;
      },
      120000));
  EXPECT_TRUE(dialogs->MessageTexts().isEmpty());

  // The tool's files for camera 30 and the preview size; the window loaded
  // and switched them on.
  char key[32];
  std::snprintf(key, sizeof key, "%d_%d", width, height);
  const int count = static_cast<int>(
      GetPrivateProfileInt("CAMERA_30", key, 0, camera_ui::BackCorrIniPath().c_str()));
  ASSERT_GT(count, 0);
  QFile records(QString::fromStdString(camera_ui::BackCorrRecordPath(30, width, height)));
  EXPECT_EQ(records.size(), count * 12);
  EXPECT_GT(frame->Param().nBackCorrCount, 0);
  EXPECT_EQ(frame->Param().BackCorrection.nValue, 1) << "wParam 1 switched it on";

  // The corrected picture: every patch near the channel means of the
  // uncorrected one (a channel that decodes to 0 cannot be raised).
  KeepFrame shown;
  camera_ui::PreviewPipeline& pipeline = frame->Preview().Pipeline();
  pipeline.RedirectDisplay(&shown);
  ASSERT_TRUE(PumpUntil([&] { return shown.Count() >= 3; }, 60000));
  pipeline.RedirectDisplay(nullptr);
  const std::vector<std::uint8_t> raw_picture = pipeline.CopySnapshot();
  const std::vector<std::uint8_t> corrected = shown.Frame();
  ASSERT_EQ(corrected.size(), raw_picture.size());
  const QRect whole(0, 0, width, height);
  const std::array<double, 3> mean = Means(raw_picture, width, height, whole);
  double spread = 0;  // how far the patches lay from the means before
  for (int patch = 0; patch < 8; ++patch) {
    // The middle half of each of the 4 x 2 patches.
    const int pw = width / 4, ph = height / 2;
    const QRect inside((patch % 4) * pw + pw / 4, (patch / 4) * ph + ph / 4, pw / 2, ph / 2);
    const std::array<double, 3> before = Means(raw_picture, width, height, inside);
    const std::array<double, 3> after = Means(corrected, width, height, inside);
    for (int c = 0; c < 3; ++c) {
      if (before[c] < 1)
        continue;
      spread = std::max(spread, std::abs(before[c] - mean[c]) / mean[c]);
      EXPECT_NEAR(after[c], mean[c], mean[c] * 0.08 + 2)
          << "patch " << patch << " channel " << c << " was " << before[c];
    }
  }
  EXPECT_GT(spread, 0.3) << "the scene was far from flat";
  frame->close();
  Pump();
}

// "BK Correction" is hidden on the camera bar until the user shows it: the
// bar's context menu offers the Customize dialog, where the command is added
// to the bar; its button then starts the tool, which measures and hands the
// camera back corrected. The next camera window keeps the button.
TEST(FlatfixEndToEnd, TheHiddenButtonIsShownThroughCustomizeAndMeasures) {
  using camera_ui::BalanceCommands;
  ui::ScopedScriptedDialogs dialogs;
  camera_ui::CameraMessageEndpoint endpoint;
  ASSERT_TRUE(endpoint.Listen());
  const QString tool = MeasuringTool();
  ASSERT_FALSE(tool.isEmpty());
  ASSERT_EQ(QvVCamera_ReflashCamera(), 1);
  const std::unique_ptr<camera_ui::CameraCalls> calls = camera_ui::MakeQvVCameraCalls();
  ui::Profile profile;
  profile.RemoveProfileEntry(QStringLiteral("CameraBars"));
  const auto open = [&] {
    CameraFrameEnvironment environment;
    environment.profile = &profile;
    environment.parts.extensions.push_back([&](CCameraFrame& f) {
      camera_ui::BalanceOptions options;
      options.tool_program = tool;
      return camera_ui::MakeBalanceCommands(f, options);
    });
    return QPointer<CCameraFrame>(CCameraFrame::Open(30, false, *calls, std::move(environment)));
  };
  QPointer<CCameraFrame> frame = open();
  ASSERT_NE(frame, nullptr);
  Pump();
  ASSERT_EQ(frame->Param().nState, camera_ui::kCameraRunning);
  const UINT bar = CCameraFrame::kToolBar;
  ASSERT_FALSE(frame->Bars().IsControlVisible(BalanceCommands::ID_BACK_CORRECTION));

  // The bar's context menu, as a right click on it opens it.
  QToolBar* camera_bar = frame->CameraBar();
  QContextMenuEvent right_click(QContextMenuEvent::Mouse, camera_bar->geometry().center(),
                                frame->mapToGlobal(camera_bar->geometry().center()));
  QApplication::sendEvent(frame, &right_click);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  QAction* customize = nullptr;
  for (QAction* action : menu->actions()) {
    if (action->data().toUInt() == ui::ID_VIEW_CUSTOMIZE)
      customize = action;
  }
  ASSERT_NE(customize, nullptr);
  EXPECT_EQ(customize->text(), QStringLiteral("Customize..."));
  dialogs->AnswerModal([&](QDialog& shown) {
    auto& dialog = static_cast<ui::CustomizeDialog&>(shown);
    // The camera's commands, then the bar to put the button on.
    dialog.categories().setCurrentRow(0);
    const auto found =
        dialog.commands().findItems(QStringLiteral("BK Correction"), Qt::MatchExactly);
    EXPECT_EQ(found.size(), 1);
    if (found.size() == 1)
      dialog.commands().setCurrentItem(found.front());
    dialog.target_bar().setCurrentIndex(dialog.target_bar().findData(bar));
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
      if (button->text() == QStringLiteral("&Add"))
        button->click();
    }
    return ui::IDOK;
  });
  customize->trigger();
  menu->close();
  EXPECT_TRUE(dialogs->AllAnswersUsed());
  ASSERT_TRUE(frame->Bars().IsControlVisible(BalanceCommands::ID_BACK_CORRECTION));
  // Shown where the bar had it, not added a second time.
  const std::vector<UINT> buttons = frame->Bars().ToolBarCommands(bar);
  EXPECT_EQ(std::count(buttons.begin(), buttons.end(), BalanceCommands::ID_BACK_CORRECTION), 1);

  auto* button = qobject_cast<QToolButton*>(
      frame->Bars().ToolBarWidget(bar, BalanceCommands::ID_BACK_CORRECTION));
  ASSERT_NE(button, nullptr);
  // On the bar, or in its overflow when the window is narrow.
  frame->UpdateCommandUI();
  ASSERT_TRUE(button->isEnabled());
  button->click();
  EXPECT_EQ(frame->Param().nState, camera_ui::kCameraClosed);
  ASSERT_TRUE(
      PumpUntil([&] { return frame->Param().nState == camera_ui::kCameraRunning; }, 120000));
  ASSERT_TRUE(PumpUntil(
      [&] {
        auto* commands = static_cast<BalanceCommands*>(frame->Extensions().front().get());
        return commands->ToolProcess() == nullptr;
      },
      120000));
  EXPECT_TRUE(dialogs->MessageTexts().isEmpty());
  EXPECT_GT(frame->Param().nBackCorrCount, 0) << "the tool measured";
  EXPECT_EQ(frame->Param().BackCorrection.nValue, 1);

  // The choice is kept for the next window.
  frame->close();
  Pump();
  frame = open();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->Bars().IsControlVisible(BalanceCommands::ID_BACK_CORRECTION));
  EXPECT_FALSE(frame->Bars().IsControlVisible(CCameraFrame::ID_VIDEO_RESTORE));
  frame->close();
  Pump();
}

// A handle that is not a decimal number: the usage text and exit code 2,
// before the camera is looked at.
TEST(FlatfixArguments, AHandleThatIsNoDecimalNumberGetsTheUsage) {
  for (const QStringList& arguments :
       {QStringList{}, QStringList{QStringLiteral("0x12")}, QStringList{QStringLiteral("-5")},
        QStringList{QStringLiteral("--measure")},
        QStringList{QStringLiteral("12"), QStringLiteral("13")},
        QStringList{QStringLiteral("--measure"), QStringLiteral("12a")}}) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    QProcess tool;
    tool.start(QStringLiteral(FLATFIX_PROGRAM), arguments);
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tool.exitCode(), 2);
    EXPECT_TRUE(tool.readAllStandardError().startsWith("Usage: Flatfix"));
  }
}

// The tool's window: Measure runs the measurement off the window's thread and
// reports its outcome; Cancel and the close box before it report a
// cancelled one. Either way the window closes once.
TEST(FlatfixWindowTest, MeasureCancelAndTheCloseBoxEachReportOnce) {
  for (const char* way : {"measure", "cancel", "close box", "cancel while measuring"}) {
    SCOPED_TRACE(way);
    std::vector<flatfix::MeasureOutcome> reported;
    std::atomic<bool> release{false};
    flatfix::FlatfixWindow window(
        [&](const flatfix::MeasureProgress& progress) {
          flatfix::MeasureResult result;
          result.outcome = flatfix::MeasureOutcome::kDone;
          for (int done = 0; done < 3; ++done) {
            // Holds at the first frame until the test has pressed Cancel.
            while (done == 1 && !release.load())
              std::this_thread::yield();
            if (!progress(done, 3)) {
              result.outcome = flatfix::MeasureOutcome::kCancelled;
              return result;
            }
          }
          return result;
        },
        [&](const flatfix::MeasureResult& result) { reported.push_back(result.outcome); });
    window.show();
    const std::string w = way;
    if (w == "measure") {
      release = true;
      window.OnMeasure();
    } else if (w == "cancel") {
      window.OnCancel();
    } else if (w == "close box") {
      window.close();
    } else {
      window.OnMeasure();
      window.OnCancel();
      release = true;
    }
    ASSERT_TRUE(PumpUntil([&] { return !reported.empty(); }, 60000));
    Pump();
    EXPECT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported.front(), w == "measure" ? flatfix::MeasureOutcome::kDone
                                               : flatfix::MeasureOutcome::kCancelled);
    EXPECT_FALSE(window.isVisible());
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The camera library and the tool it starts both use the simulated camera.
  qputenv("ORVEX_SIMULATE_CAMERA", "xav");
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ui::SetResources(&ui::res::ProgramResources());
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
