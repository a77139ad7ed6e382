// "Select DSCamera" (template 273): the video devices by name, in the order
// of their index, filled by the video-device library, the first one chosen;
// the dialog is as wide as the names. OK gives the selected index and is
// disabled while none is chosen (no device listed).
#pragma once

#include <QDialog>
#include <optional>

namespace camera_ui {
class DSCameraCalls;
}

namespace ui {
class CHandleComboBox;
}

class QPushButton;

class CSelectDSCameraDlg : public QDialog {
 public:
  static constexpr int IDD = 273;
  static constexpr int kComboId = 1123;

  // The calls outlive the dialog.
  CSelectDSCameraDlg(camera_ui::DSCameraCalls& calls, QWidget* parent = nullptr);

  // Empties the list and lets the library fill it; runs when the dialog is
  // shown.
  void OnInitDialog();
  // OK: keeps the selected index and closes.
  void accept() override;

  // The index chosen on OK (-1: nothing selected; 0 before OK).
  int GetIndex() const { return index_; }

  ui::CHandleComboBox& Combo() const { return *combo_; }
  QPushButton& OkButton() const { return *ok_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  camera_ui::DSCameraCalls& calls_;
  ui::CHandleComboBox* combo_;
  QPushButton* ok_;
  int index_ = 0;
};

// Runs the dialog through the dialog service. The device index to open; nothing
// on Escape, and nothing for OK without a choice (no device to open).
std::optional<int> SelectVideoDevice(camera_ui::DSCameraCalls& calls, QWidget* parent);

// The name the library gives device `index`; empty when it lists no such one.
QString VideoDeviceName(camera_ui::DSCameraCalls& calls, int index);
