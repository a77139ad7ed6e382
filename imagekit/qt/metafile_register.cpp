// Compiled into every target that links the Qt bridge: installs the metafile
// renderer before main, so that loading a WMF or EMF file just works.
#include "imagekit/qt/metafile_player.h"

namespace {

const bool kMetafilesInstalled = [] {
  cximage_qt::InstallMetafileRenderer();
  return true;
}();

}  // namespace
