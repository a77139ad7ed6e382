// Orvex: the program's entry. It puts the program together (the image
// document classes with their command tables, the camera windows, the
// histogram window) and lets the application object start up; the Qt event
// loop then runs until the main frame has closed.
#include <QApplication>
#include <QGuiApplication>
#include <QStringList>
#include <cstdlib>
#include <memory>

#include "app/camera_windows.h"
#include "app/qvview_app.h"
#include "app/url_download_dlg.h"
#include "app/window_capture_dlg.h"
#include "app/x11_desktop_windows.h"
#include "camera_ui/camera_calls.h"
#include "camera_ui/camera_message_endpoint.h"
#include "camera_ui/ds_camera_calls.h"
#include "imaging/dialogs/image_dialogs.h"
#include "imaging/document_classes.h"
#include "imaging/folder_tree.h"
#include "imaging/image_windows.h"
#include "imaging/register_commands.h"
#include "imaging/thumbnail_list.h"
#include "ui/framework/dialog_service.h"

namespace {

constexpr char kSimulateOption[] = "--simulate-camera=";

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
  const std::unique_ptr<camera_ui::DSCameraCalls> video_calls = camera_ui::MakeQvDirectXCalls();
  CQvViewApp app;
  // The image commands' operations and dialogs, by command id.
  auto tables = std::make_shared<imaging::DocumentTables>();
  imaging::RegisterDocumentCommands(*tables);
  imaging::AddImageDialogs(*tables);
  app.SetDocumentClasses(imaging::ImageDocumentClasses(tables));
  InstallCameraWindows(app, *camera_calls, *video_calls);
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
