// The Qt side of the library's two dialogs.
#include "video_device/camera_dialogs.h"

#include <QApplication>

#include "video_device/dialogs/property_dialog.h"
#include "video_device/dialogs/resolution_dialog.h"

namespace video_device {
namespace {

// A host without a Qt application gets no dialog rather than a crash.
bool CanShowDialogs(DsCamera& camera) {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr && camera.Ready();
}

}  // namespace

int RunResolutionDialog(DsCamera& camera) {
  if (!CanShowDialogs(camera))
    return 0;
  ResolutionChoice choice(camera);
  ResolutionDialog dialog(choice);
  return dialog.exec() == QDialog::Accepted && dialog.Switched() ? 1 : 0;
}

int RunPropertyDialog(DsCamera& camera) {
  if (!CanShowDialogs(camera))
    return 0;
  CameraProperties properties(camera);
  PropertyDialog dialog(properties);
  return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

}  // namespace video_device
