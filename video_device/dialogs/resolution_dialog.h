// The list of sizes a video-device camera offers; OK switches the camera to
// the chosen one. A thin view of ResolutionChoice.
#pragma once

#include <QDialog>

#include "video_device/resolution_choice.h"

class QListWidget;

namespace video_device {

class ResolutionDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ResolutionDialog(ResolutionChoice& choice, QWidget* parent = nullptr);

  QListWidget* List() const { return list_; }
  // Whether OK switched the camera.
  bool Switched() const { return switched_; }

  void accept() override;

 private:
  ResolutionChoice& choice_;
  QListWidget* list_;
  bool switched_ = false;
};

}  // namespace video_device
