// libQvVCamera.so as the program meets it: what it exports, and that it talks
// to windows the program registered.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "camera_api/qvvcamera.h"
#include "combo_box_recorder.h"

namespace {

std::set<std::string> ExpectedExports() {
  // The one list of exported names, which the link also uses.
  std::ifstream list(QVVCAMERA_EXPORT_LIST);
  std::set<std::string> names;
  for (std::string line; std::getline(list, line);) {
    if (!line.empty() && line[0] != '#')
      names.insert(line);
  }
  return names;
}

// The defined global symbols of a shared library's dynamic symbol table.
std::set<std::string> DynamicSymbols(const std::string& library) {
  const std::string command = "nm -D --defined-only '" + library + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::set<std::string> names;
  if (!pipe)
    return names;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe.get()) != nullptr) {
    std::istringstream fields(line);
    std::string address, type, name;
    if (fields >> address >> type >> name)
      names.insert(name);
  }
  return names;
}

TEST(QvVCameraLibrary, ExportsExactlyItsList) {
  const auto expected = ExpectedExports();
  ASSERT_FALSE(expected.empty());
  // Every name is there and nothing else: no internal class, no instantiated
  // standard-library template, no platform function.
  EXPECT_EQ(DynamicSymbols(QVVCAMERA_LIBRARY), expected);
}

TEST(QvVCameraLibrary, FillsAComboBoxTheProgramRegistered) {
  // The window lives in the program's handle table; the library must reach the
  // same table, not a copy of its own.
  ComboBoxRecorder combo;
  QvVCamera_SetCamera(30);
  EXPECT_EQ(QvVCamera_Registerpixel(combo.hwnd()), 1);
  EXPECT_EQ(combo.calls(),
            (std::vector<std::string>{"add 2592*1944", "add 1280 X 960", "add 1024 X 768",
                                      "add 640 X 480", "select 1"}));
  QvVCamera_SetCamera(-1);
}

TEST(QvVCameraLibrary, DetectsTheCameraOnTheSimulatedBus) {
  // The test runs with ORVEX_SIMULATE_CAMERA=xomii: the monochrome CCD model.
  ASSERT_EQ(QvVCamera_ReflashCamera(), 1);
  const CameraIdInfo info = QvVCameraGetCameraID();
  EXPECT_EQ(info.id, 36);
  EXPECT_STREQ(info.name, "Kry-1.4HUvo-N");
  QvVCamera_SetCamera(-1);
}

}  // namespace
