// The guided white balance: a full-screen dialog over the camera window's
// screen with the live picture on the left and two steps on the right. Step
// 1: take the sample out of the view and click "White Balance" (the camera
// balances once on the empty field); step 2: put the sample back and click
// "Finish". "Redo" (step 2 only) and the close box put back the gains the
// camera had when the dialog opened; Finish, Escape and Enter keep the
// camera's gains as they are.
//
// While it runs, the caller sends the preview's frames to Preview() (its
// slot is a DisplaySink); the dialog itself only places that surface.
#pragma once

#include <QDialog>
#include <QRect>

#include "camera_ui/core/white_balance.h"

class CBitmapButton;
class PreviewSurface;
class QLabel;
class QPushButton;

namespace camera_ui {
class CameraCalls;
}

// Where the live picture goes in the preview area: the image's aspect ratio,
// centred, 8 pixels narrower than the fitted width; nothing when the image has
// no size.
std::optional<QRect> FitWizardPreview(int image_width, int image_height, int area_width,
                                      int area_height);

class CWhiteBalanceWizardDlg : public QDialog {
 public:
  static constexpr int kPicture = 1112;
  static constexpr int kWhiteBalance = 1010;
  static constexpr int kReference = 1098;
  static constexpr int kRedo = 1095;
  static constexpr int kFinish = 1099;
  static constexpr int kPreview = 1094;
  static constexpr int kStep1Text = 1121;
  static constexpr int kStep2Text = 1122;
  static constexpr int kReferenceIcon = 1100;
  static constexpr int kWhiteBalanceIcon = 1101;
  static constexpr int kFinishIcon = 1102;
  static constexpr int kRedoIcon = 1103;
  // Width of the panel of steps on the right.
  static constexpr int kPanelWidth = 260;

  // The live picture's size fits the preview; the calls outlive the dialog.
  CWhiteBalanceWizardDlg(QWidget* parent, int image_width, int image_height,
                         camera_ui::CameraCalls& calls);
  ~CWhiteBalanceWizardDlg() override;

  int Step() const { return step_; }
  // Enables, shows and pictures the controls of a step (0, 1 or 2).
  void UpdateStep();
  // Fits the preview to the image inside its current size.
  void FitPreview();

  PreviewSurface& Preview() { return *preview_; }
  const camera_ui::WhiteBalanceGains& SavedGains() const { return saved_; }

  // The controls' actions, as their clicks run them.
  void OnWhiteBalance();
  void OnRedo();
  void OnFinish();
  void OnReference();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void OnInitDialog();
  void RestoreGains();

  camera_ui::CameraCalls& calls_;
  CBitmapButton* picture_;
  QPushButton* white_balance_;
  QPushButton* reference_;
  QPushButton* redo_;
  QPushButton* finish_;
  PreviewSurface* preview_;
  QLabel* step1_text_;
  QLabel* step2_text_;
  QLabel* icons_[4];  // 1100 .. 1103
  camera_ui::WhiteBalanceGains saved_;
  int image_width_;
  int image_height_;
  int step_ = 1;
  bool initialised_ = false;
};
