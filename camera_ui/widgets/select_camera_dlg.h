// "Select Camera" (template 6000): the choice between the two cameras that
// share one USB identity (monochrome or colour variant of a model; the two
// variants of id 8), made before the main frame selects the camera and opens
// its window. The template has OK only; Escape closes it and keeps the type.
#pragma once

#include <QDialog>

namespace ui {
class CHandleComboBox;
}

class QPushButton;

class CSelectCameraDlg : public QDialog {
 public:
  static constexpr int IDD = 6000;
  static constexpr int kComboId = 6002;

  explicit CSelectCameraDlg(QWidget* parent = nullptr);

  void SetCameraType(int type) { type_ = type; }
  int GetCameraType() const { return type_; }
  // Whether the type stands for two cameras, so the dialog is to be shown.
  bool NeedsChoice() const;

  // Fills the list for the type and selects its first entry; runs when the
  // dialog is shown.
  void OnInitDialog();
  // OK: maps the chosen entry to the camera's type and closes.
  void accept() override;

  ui::CHandleComboBox& Combo() const { return *combo_; }
  QPushButton& OkButton() const { return *ok_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  ui::CHandleComboBox* combo_;
  QPushButton* ok_;
  int type_ = -1;
};
