// The Qt side of the library's two dialogs.
#include "video_device/camera_dialogs.h"

#include <QApplication>
#include <QPointer>

#include "video_device/dialogs/property_dialog.h"
#include "video_device/dialogs/resolution_dialog.h"

namespace video_device {
namespace {

// A host without a Qt application gets no dialog rather than a crash.
bool CanShowDialogs(DsCamera& camera) {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr && camera.Ready();
}

// The dialog running now; the library has one camera, so at most one.
QPointer<QDialog>& Running() {
  static QPointer<QDialog> dialog;
  return dialog;
}

// Runs the dialog modally; true when the user confirmed it and nothing ended
// it meanwhile.
bool Confirmed(QDialog& dialog) {
  Running() = &dialog;
  const int result = dialog.exec();
  Running() = nullptr;
  return result == QDialog::Accepted;
}

}  // namespace

int RunResolutionDialog(DsCamera& camera) {
  if (!CanShowDialogs(camera))
    return 0;
  ResolutionChoice choice(camera);
  ResolutionDialog dialog(choice);
  return Confirmed(dialog) && dialog.Switched() ? 1 : 0;
}

int RunPropertyDialog(DsCamera& camera) {
  if (!CanShowDialogs(camera))
    return 0;
  CameraProperties properties(camera);
  PropertyDialog dialog(properties);
  return Confirmed(dialog) ? 1 : 0;
}

void EndCameraDialogs() {
  // done() rather than reject(): Cancel would write the opening values back
  // to a camera that is going.
  if (QDialog* dialog = Running().data())
    dialog->done(QDialog::Rejected);
}

}  // namespace video_device
