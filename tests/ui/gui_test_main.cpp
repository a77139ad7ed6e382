// GoogleTest main for widget tests: one QApplication for the whole run, on
// the offscreen platform unless the environment chose another, with the
// tables that the library linked beside this main installs.
#include <gtest/gtest.h>

#include <QApplication>

#include "test_resources.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ui::test::InstallTestResources();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
