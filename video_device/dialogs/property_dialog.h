// The settings of a video-device camera, one row each: a spin box for an
// integer, a check box for a boolean, a list for a menu. Every edit reaches
// the camera at once; "Default" sets the defaults, Cancel puts back what the
// camera had at the opening. A thin view of CameraProperties.
#pragma once

#include <QDialog>
#include <vector>

#include "video_device/camera_properties.h"

namespace video_device {

class PropertyDialog : public QDialog {
  Q_OBJECT

 public:
  explicit PropertyDialog(CameraProperties& properties, QWidget* parent = nullptr);

  // The editor of control `index` (objectName "control<id>").
  QWidget* Editor(std::size_t index) const { return editors_[index]; }

  void reject() override;

 private:
  QWidget* MakeEditor(std::size_t index);
  void Edited(std::size_t index, std::int32_t value);
  void RestoreDefaults();
  // Shows the model's values again, without sending them back.
  void ShowValues();

  CameraProperties& properties_;
  std::vector<QWidget*> editors_;
};

}  // namespace video_device
