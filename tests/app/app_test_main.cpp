// GoogleTest main of the application tests, on the offscreen platform. Run
// with "--second-instance [files...]" it is the second Orvex of the
// single-instance tests: it starts the application with scripted dialogs
// and those arguments, prints the message boxes shown and whether the
// running Orvex took over, and exits with 0 when start-up was refused. With
// "--hold-lock" it takes the instance lock (and listens nowhere) and waits
// to be killed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QThread>
#include <cstdio>

#include "app/qvview_app.h"
#include "app/single_instance.h"
#include "ui/framework/scripted_dialog_service.h"

namespace {

int RunSecondInstance(const QStringList& arguments) {
  ui::ScopedScriptedDialogs dialogs;
  bool started = false;
  bool handed_over = false;
  {
    CQvViewApp app;
    started = app.InitInstance(arguments);
    handed_over = app.HandedToRunningInstance();
  }
  for (const QString& text : dialogs->MessageTexts())
    std::printf("message: %s\n", text.toUtf8().constData());
  std::printf("started: %d\n", started ? 1 : 0);
  std::printf("handed over: %d\n", handed_over ? 1 : 0);
  std::fflush(stdout);
  return started ? 1 : 0;
}

int HoldLock() {
  SingleInstance instance;
  std::printf("held: %d\n", instance.Acquire() ? 1 : 0);
  std::fflush(stdout);
  for (;;)
    QThread::sleep(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qt_app(argc, argv);
  // Tests close main frames and go on.
  QApplication::setQuitOnLastWindowClosed(false);
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() > 1 && arguments[1] == QStringLiteral("--second-instance"))
    return RunSecondInstance(arguments.mid(2));
  if (arguments.contains(QStringLiteral("--hold-lock")))
    return HoldLock();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
