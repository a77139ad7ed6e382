// Every window, dialog and pop-up of Orvex, opened as a user opens them
// (Orvex put together as main() does, a picture named on the command line,
// the simulated cameras), is laid out: its texts fit their controls, its
// controls lie inside their parents and do not cover each other. Run at scale
// 1 and again at QT_SCALE_FACTOR=2, where the fonts' sizes round differently.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include "app/image_document_classes.h"
#include "app/image_windows.h"
#include "app/main_frame.h"
#include "app/qvview_app.h"
#include "app/url_download_dlg.h"
#include "camera_ui/core/camera_calls.h"
#include "camera_ui/core/ds_camera_calls.h"
#include "camera_ui/widgets/camera_frame.h"
#include "camera_ui/widgets/ds_camera_frame.h"
#include "camera_ui/widgets/select_ds_camera_dlg.h"
#include "imaging/dialogs/image_dialogs.h"
#include "imaging/widgets/register_commands.h"
#include "program/camera_windows.h"
#include "tests/ui/gui_test_util.h"
#include "tests/ui/layout_check.h"
#include "ui/controls/handle_combo_box.h"
#include "ui/framework/scripted_dialog_service.h"

namespace {

using ui::test::Pump;
using ui::test::PumpUntil;

// The dialogs of the image commands, opened on a colour picture.
constexpr struct {
  UINT id;
  const char* name;
} kImageDialogs[] = {
    {32779, "Rotate"},   {32794, "Resample"},  {32915, "Skew"},           {32795, "Decrease Bpp"},
    {32798, "Dither"},   {32851, "Opacity"},   {32920, "Light/Contrast"}, {32799, "Threshold"},
    {32808, "Colorize"}, {32883, "Repair"},    {32918, "JPEG"},           {32879, "Combine"},
    {32880, "FFT"},      {32903, "Mix"},       {32797, "Options"},        {32862, "Download"},
    {57664, "About"},    {35001, "Customize"},
};

// A colour picture with some structure, as a photo file.
QString WritePicture(const QDir& folder) {
  QImage image(640, 480, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient ramp(0, 0, 640, 480);
  ramp.setColorAt(0, QColor(30, 60, 120));
  ramp.setColorAt(1, QColor(240, 200, 90));
  painter.fillRect(image.rect(), ramp);
  painter.setBrush(QColor(200, 40, 40));
  painter.drawEllipse(QPoint(320, 240), 120, 90);
  painter.end();
  const QString path = folder.filePath(QStringLiteral("sample.png"));
  image.save(path);
  return path;
}

// Orvex as main() puts it together.
class Program {
 public:
  Program()
      : usb_calls_(camera_ui::MakeQvVCameraCalls()), video_calls_(camera_ui::MakeQvDirectXCalls()) {
    auto tables = std::make_shared<imaging::DocumentTables>();
    imaging::RegisterDocumentCommands(*tables);
    imaging::AddImageDialogs(*tables);
    app.SetDocumentClasses(app::ImageDocumentClasses(app.DocumentHost(), tables));
    InstallCameraWindows(app, *usb_calls_, *video_calls_);
    InstallUrlDownload(app.Windows());
    app::ProvideImageWindows(app.Windows());
  }

  CQvViewApp app;

 private:
  std::unique_ptr<camera_ui::CameraCalls> usb_calls_;
  std::unique_ptr<camera_ui::DSCameraCalls> video_calls_;
};

// Collects the faults of every window it is shown, each page of a tabbed
// window in turn.
class LayoutWatch {
 public:
  void Check(QWidget& window, const QString& name) {
    checked_.insert(&window);
    QList<QTabWidget*> tabs = window.findChildren<QTabWidget*>();
    if (tabs.isEmpty()) {
      Add(name, ui::test::LayoutFaults(window));
      return;
    }
    for (QTabWidget* tab : tabs) {
      for (int page = 0; page < tab->count(); ++page) {
        tab->setCurrentIndex(page);
        Pump();
        Add(name + QStringLiteral(" / ") + tab->tabText(page), ui::test::LayoutFaults(window));
      }
    }
  }

  // The windows that have appeared since the last look, checked; a fault
  // when none has.
  void CheckNewWindows(const QString& name) {
    int found = 0;
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (!window->isVisible() || checked_.contains(window))
        continue;
      ++found;
      Check(*window, name + QStringLiteral(" (") +
                         QString::fromLatin1(window->metaObject()->className()) +
                         QStringLiteral(")"));
    }
    if (found == 0)
      Fault(name + QStringLiteral(" showed no window"));
  }

  void Fault(const QString& text) { faults_ << text; }
  const QStringList& Faults() const { return faults_; }

 private:
  void Add(const QString& name, const QStringList& faults) {
    for (const QString& fault : faults)
      faults_ << name + QStringLiteral(": ") + fault;
  }

  QSet<QWidget*> checked_;
  QStringList faults_;
};

// Runs a command that shows a modal dialog, checks the dialog and cancels it.
void CheckModal(ui::ScriptedDialogService& dialogs, LayoutWatch& watch, ui::FrameWindow& frame,
                UINT id, const QString& name) {
  const std::size_t before = dialogs.shown().size();
  dialogs.AnswerModal([&watch, name](QDialog& dialog) {
    Pump();
    watch.Check(dialog, name);
    return ui::IDCANCEL;
  });
  frame.ExecuteCommand(id);
  Pump();
  if (dialogs.shown().size() == before ||
      dialogs.shown().back().kind != ui::ScriptedDialogService::Kind::kModal) {
    watch.Fault(QStringLiteral("%1 (command %2) showed no dialog").arg(name).arg(id));
    dialogs.AnswerModal(ui::IDCANCEL);  // drops nothing: the next one takes it
  }
}

QString Report(const QStringList& faults) {
  return faults.join(QLatin1Char('\n'));
}

TEST(Layout, TheMainWindowTheImageDialogsAndTheUsbCameraWindow) {
  ASSERT_EQ(qgetenv("ORVEX_SIMULATE_CAMERA"), QByteArray("xav"));
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString picture = WritePicture(QDir(folder.path()));
  ui::ScopedScriptedDialogs dialogs;
  LayoutWatch watch;
  Program program;
  // A start with files named does not open the camera: the picture comes
  // after the start, as a user drops it on the window.
  ASSERT_TRUE(program.app.InitInstance({QStringLiteral("/nosplash")}));
  CMainFrame* frame = program.app.MainFrame();
  ASSERT_TRUE(PumpUntil([&] { return frame->CameraWindow() != nullptr; }));
  ASSERT_NE(program.app.OpenDocumentFile(picture), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return frame->MDIGetActive() != nullptr; }));
  Pump();
  watch.Check(*frame, QStringLiteral("main window"));
  ui::FrameWindow* camera = frame->CameraWindow();
  watch.Check(*camera, QStringLiteral("camera window"));

  for (const auto& dialog : kImageDialogs)
    CheckModal(*dialogs.get(), watch, *frame, dialog.id, QString::fromLatin1(dialog.name));
  for (UINT window : {32876u, 32785u}) {  // the histogram and the magnifier
    frame->ExecuteCommand(window);
    Pump();
    watch.CheckNewWindows(QStringLiteral("command %1").arg(window));
  }

  // The property dialog, the exposure pop-up and the capture settings (all
  // their pages), and the long exposure's pop-up.
  auto* usb = dynamic_cast<CCameraFrame*>(camera);
  ASSERT_NE(usb, nullptr);
  const struct {
    UINT command;
    bool long_exposure;
  } camera_windows[] = {{32930, false}, {32928, false}, {32999, false}, {32928, true}};
  for (const auto& [command, long_exposure] : camera_windows) {
    // The pop-up follows the record's long-exposure mode.
    usb->Param().bLongExposure = long_exposure ? 1 : 0;
    camera->ExecuteCommand(command);
    Pump();
    watch.CheckNewWindows(QStringLiteral("camera command %1%2")
                              .arg(command)
                              .arg(long_exposure ? QStringLiteral(" (long exposure)") : QString()));
    usb->Param().bLongExposure = 0;
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (window->isVisible() && window != camera && window != frame &&
          qobject_cast<QDialog*>(window) != nullptr && window->parentWidget() == camera)
        window->close();
    }
    Pump();
  }
  CheckModal(*dialogs.get(), watch, *camera, 32994, QStringLiteral("White balance wizard"));

  EXPECT_TRUE(watch.Faults().isEmpty()) << Report(watch.Faults()).toStdString();
  frame->close();
  Pump();
}

TEST(Layout, TheVideoDeviceCameraWindowAndItsChoice) {
  ASSERT_EQ(qgetenv("ORVEX_SIMULATE_CAMERA"), QByteArray("v4l2"));
  ui::ScopedScriptedDialogs dialogs;
  LayoutWatch watch;
  dialogs->AnswerModal([&watch](QDialog& dialog) {
    Pump();
    watch.Check(dialog, QStringLiteral("camera choice"));
    static_cast<CSelectDSCameraDlg&>(dialog).Combo().setCurrentIndex(1);
    return ui::IDOK;
  });
  Program program;
  ASSERT_TRUE(program.app.InitInstance({QStringLiteral("/nosplash")}));
  CMainFrame* frame = program.app.MainFrame();
  ASSERT_TRUE(PumpUntil([&] { return frame->CameraWindow() != nullptr; }));
  auto* camera = dynamic_cast<CDSCameraFrame*>(frame->CameraWindow());
  ASSERT_NE(camera, nullptr);
  ASSERT_TRUE(
      PumpUntil([&] { return camera->Param().nState == camera_ui::kCameraRunning; }, 30000));
  Pump();
  watch.Check(*camera, QStringLiteral("video-device window"));
  // The camera library's own dialogs (capture size, device settings) run
  // their own modal loop: each is checked and cancelled from inside it.
  for (UINT command : {33003u, 33004u}) {
    const QString name = QStringLiteral("video-device command %1").arg(command);
    bool seen = false;
    QTimer::singleShot(0, [&] {
      ASSERT_TRUE(PumpUntil([] { return QApplication::activeModalWidget() != nullptr; }));
      QWidget* dialog = QApplication::activeModalWidget();
      Pump();
      watch.Check(*dialog, name);
      seen = true;
      if (auto* modal = qobject_cast<QDialog*>(dialog))
        modal->reject();
    });
    camera->ExecuteCommand(command);
    Pump();
    if (!seen)
      watch.Fault(name + QStringLiteral(" showed no dialog"));
  }
  // The capture settings, with all their pages.
  camera->ExecuteCommand(32999);
  Pump();
  watch.CheckNewWindows(QStringLiteral("video-device command 32999"));
  EXPECT_TRUE(watch.Faults().isEmpty()) << Report(watch.Faults()).toStdString();
  frame->close();
  Pump();
}

}  // namespace

int main(int argc, char** argv) {
  // A desktop's screen; at scale 2 a laptop's, 1280 x 800 as the program
  // lays out.
  const bool doubled = qgetenv("QT_SCALE_FACTOR") == "2";
  qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") +
                                 (doubled ? LAYOUT_SCREEN_SCALE2 : LAYOUT_SCREEN_SCALE1));
  QApplication qt_app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
