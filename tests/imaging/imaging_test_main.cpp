// GoogleTest main of the image document tests: one QApplication on the
// offscreen platform (unless the environment chose another), with the
// program's tables.
#include <gtest/gtest.h>

#include <QApplication>

#include "ui/framework/resource_tables.h"
#include "ui/resources/program_resources.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // The documents and views see the program's own tables, as in Orvex.
  ui::SetResources(&ui::res::ProgramResources());
  // Tests close main frames and go on.
  QApplication::setQuitOnLastWindowClosed(false);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
