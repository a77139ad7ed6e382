// Orvex: the program's entry. It puts the program together (the image
// document classes with their command tables, the USB camera window, the
// histogram window) and lets the application object start up; the Qt event
// loop then runs until the main frame has closed.
#include <QApplication>
#include <QGuiApplication>
#include <QStringList>
#include <cstdlib>
#include <memory>

#include "app/main_frame.h"
#include "app/qvview_app.h"
#include "app/url_download_dlg.h"
#include "app/window_capture_dlg.h"
#include "app/x11_desktop_windows.h"
#include "camera_ui/camera_calls.h"
#include "camera_ui/camera_frame.h"
#include "camera_ui/camera_message_endpoint.h"
#include "imaging/dialogs/image_dialogs.h"
#include "imaging/document_classes.h"
#include "imaging/folder_tree.h"
#include "imaging/image_windows.h"
#include "imaging/register_commands.h"
#include "imaging/thumbnail_list.h"
#include "ui/framework/dialog_service.h"

namespace {

constexpr char kSimulateOption[] = "--simulate-camera=";

// The USB camera window: it reports to the main frame and saves its files
// into the program's save folder. The camera library's calls serve every
// camera window of the run.
void ProvideCameraWindows(CQvViewApp& app, camera_ui::CameraCalls& calls) {
  app.Windows().open_usb_camera = [&app, &calls](int id, bool long_exposure) -> ui::FrameWindow* {
    CameraFrameEnvironment environment;
    environment.main_window = app.MainFrame() != nullptr ? app.MainFrame()->GetSafeHwnd() : nullptr;
    environment.default_save_path = [&app] { return app.DefaultSavePath(); };
    environment.profile = &app.GetProfile();
    environment.parts = camera_ui::DefaultCameraFrameParts();
    return CCameraFrame::Open(id, long_exposure, calls, std::move(environment));
  };
}

}  // namespace

int main(int argc, char** argv) {
  // The camera library reads the simulation choice from the environment, so
  // the option becomes the variable before anything looks at cameras.
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument.starts_with(kSimulateOption))
      setenv("ORVEX_SIMULATE_CAMERA", argv[i] + sizeof(kSimulateOption) - 1, 1);
  }

  QApplication qt_app(argc, argv);
  QCoreApplication::setOrganizationName(QStringLiteral("QUORVEL"));
  QCoreApplication::setApplicationName(QStringLiteral("Orvex"));
  QCoreApplication::setApplicationVersion(QStringLiteral("7.0"));
  ui::InstallReportHook();

  const std::unique_ptr<camera_ui::CameraCalls> camera_calls = camera_ui::MakeQvVCameraCalls();
  CQvViewApp app;
  // The image commands' operations and dialogs, by command id.
  auto tables = std::make_shared<imaging::DocumentTables>();
  imaging::RegisterDocumentCommands(*tables);
  imaging::AddImageDialogs(*tables);
  app.SetDocumentClasses(imaging::ImageDocumentClasses(tables));
  ProvideCameraWindows(app, *camera_calls);
  InstallUrlDownload(app.Windows());
  // Other programs' windows can be listed and copied on X11 only (not on
  // Wayland).
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    if (auto desktop = X11DesktopWindows::Connect())
      InstallWindowCapture(app.Windows(), desktop);
  }
  imaging::ProvideImageWindows(app.Windows());
  // The start page's thumbnails of the save folder, and the folder tree that
  // chooses it.
  app.SetStartPageList(std::make_unique<imaging::CThumbnailListCtrl>(app.DefaultSavePath()));
  app.Windows().make_folder_tree = [](QWidget* pane) { return new imaging::CFolderTreeCtrl(pane); };
  QStringList arguments = QCoreApplication::arguments();
  arguments.removeFirst();
  if (!app.InitInstance(arguments))
    return EXIT_FAILURE;
  // The background-correction tool gives the camera back through it; without
  // it the camera restarts with Preview.
  camera_ui::CameraMessageEndpoint camera_messages;
  if (!camera_messages.Listen())
    qWarning("Orvex: the camera message socket could not be opened");
  return QApplication::exec();
}
