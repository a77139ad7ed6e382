// Orvex: the program's entry. It puts the program together (the image
// document classes with their command tables, the camera windows, the
// histogram window) and lets the application object start up; the Qt event
// loop then runs until the main frame has closed.
#include <QApplication>
#include <QGuiApplication>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "app/image_document_classes.h"
#include "app/image_windows.h"
#include "app/qvview_app.h"
#include "app/url_download_dlg.h"
#include "app/window_capture_dlg.h"
#include "app/x11_desktop_windows.h"
#include "camera_ui/core/camera_calls.h"
#include "camera_ui/core/ds_camera_calls.h"
#include "camera_ui/endpoint/camera_message_endpoint.h"
#include "imaging/dialogs/image_dialogs.h"
#include "imaging/widgets/folder_tree.h"
#include "imaging/widgets/register_commands.h"
#include "imaging/widgets/thumbnail_list.h"
#include "program/camera_windows.h"
#include "ui/framework/dialog_service.h"

namespace {

QStringList ArgumentsOf(int argc, char** argv) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i)
    arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

// --help and --version answer on the terminal before anything needs a
// display, so they work over ssh and in scripts. Nothing when neither was
// asked for.
std::optional<int> AnswerOnTheTerminal(int argc, char** argv) {
  if (const ui::CommandLineInfo asked = CQvViewApp::ReadCommandLine(ArgumentsOf(argc, argv));
      !asked.show_help && !asked.show_version) {
    return std::nullopt;
  }
  // A core application names the program in the usage line; it needs no
  // display.
  const QCoreApplication core(argc, argv);
  const ui::CommandLineInfo info = CQvViewApp::ReadCommandLine(ArgumentsOf(argc, argv));
  const QString text = info.show_help
                           ? info.help_text
                           : QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                                           QCoreApplication::applicationVersion());
  std::fputs(text.toLocal8Bit().constData(), stdout);
  return EXIT_SUCCESS;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setOrganizationName(QStringLiteral("QUORVEL"));
  QCoreApplication::setApplicationName(QStringLiteral("Orvex"));
  QCoreApplication::setApplicationVersion(QStringLiteral(ORVEX_VERSION));
  if (const std::optional<int> status = AnswerOnTheTerminal(argc, argv))
    return *status;

  QApplication qt_app(argc, argv);
  ui::InstallReportHook();
  // Qt has taken its own options (-platform, -style ...) out by now.
  QStringList arguments = QCoreApplication::arguments();
  arguments.removeFirst();
  const ui::CommandLineInfo command_line = CQvViewApp::ReadCommandLine(arguments);
  if (!command_line.error.isEmpty()) {
    std::fprintf(stderr, "Orvex: %s\nTry 'Orvex --help' for the options.\n",
                 qPrintable(command_line.error));
    return 2;
  }
  // The camera library reads the simulation choice from the environment, so
  // the option becomes the variable before anything looks at cameras.
  const QString simulate = QStringLiteral("simulate-camera");
  if (command_line.values.contains(simulate))
    qputenv("ORVEX_SIMULATE_CAMERA", command_line.values.value(simulate).toLocal8Bit());

  const std::unique_ptr<camera_ui::CameraCalls> camera_calls = camera_ui::MakeQvVCameraCalls();
  const std::unique_ptr<camera_ui::DSCameraCalls> video_calls = camera_ui::MakeQvDirectXCalls();
  CQvViewApp app;
  // The image commands' operations and dialogs, by command id.
  auto tables = std::make_shared<imaging::DocumentTables>();
  imaging::RegisterDocumentCommands(*tables);
  imaging::AddImageDialogs(*tables);
  app.SetDocumentClasses(app::ImageDocumentClasses(app.DocumentHost(), tables));
  InstallCameraWindows(app, *camera_calls, *video_calls);
  InstallUrlDownload(app.Windows());
  // Other programs' windows can be listed and copied on X11 only (not on
  // Wayland).
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    if (auto desktop = X11DesktopWindows::Connect())
      InstallWindowCapture(app.Windows(), desktop);
  }
  app::ProvideImageWindows(app.Windows());
  // The start page's thumbnails of the save folder, and the folder tree that
  // chooses it.
  app.SetStartPageList(
      std::make_unique<imaging::CThumbnailListCtrl>(app.DefaultSavePath(), app.DocumentHost()));
  app.Windows().make_folder_tree = [](QWidget* pane) { return new imaging::CFolderTreeCtrl(pane); };
  if (!app.InitInstance(arguments))
    return app.HandedToRunningInstance() ? EXIT_SUCCESS : EXIT_FAILURE;
  // The background-correction tool gives the camera back through it; without
  // it the camera restarts with Preview.
  camera_ui::CameraMessageEndpoint camera_messages;
  if (!camera_messages.Listen())
    qWarning("Orvex: the camera message socket could not be opened");
  return QApplication::exec();
}
