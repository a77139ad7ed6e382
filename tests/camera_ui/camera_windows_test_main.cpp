// GoogleTest main for the camera windows' widget tests: one QApplication on
// Qt's offscreen platform with one large screen, as a camera window expects
// room for its image, and the program's tables.
#include <gtest/gtest.h>

#include <QApplication>

#include "ui/framework/resource_tables.h"
#include "ui/resources/program_resources.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" LARGE_SCREEN_CONFIG);
  QApplication app(argc, argv);
  ui::SetResources(&ui::res::ProgramResources());
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
