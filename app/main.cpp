// Orvex: the program's entry. It puts the program together (the image
// document classes with their command tables) and lets the application object
// start up; the Qt event loop then runs until the main frame has closed.
#include <QApplication>
#include <QStringList>
#include <cstdlib>
#include <memory>

#include "app/qvview_app.h"
#include "imaging/algorithm_commands.h"
#include "imaging/document_classes.h"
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

  CQvViewApp app;
  // The operations the documents' worker runs, by command id.
  auto tables = std::make_shared<imaging::DocumentTables>();
  imaging::AddAlgorithmOperations(*tables);
  app.SetDocumentClasses(imaging::ImageDocumentClasses(tables));
  QStringList arguments = QCoreApplication::arguments();
  arguments.removeFirst();
  if (!app.InitInstance(arguments))
    return EXIT_FAILURE;
  return QApplication::exec();
}
