// Start-up of the metafile fuzz target: metafiles are drawn by the Qt bridge,
// which needs an application object (fonts) on the offscreen platform.
#include <QGuiApplication>
#include <cstdlib>

#include "imagekit/qt/metafile_player.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QGuiApplication app(*argc, *argv);
  cximage_qt::InstallMetafileRenderer();
  return 0;
}
