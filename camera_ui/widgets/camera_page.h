// What the tab pages of the camera windows' dialogs share: a child window
// with a handle (its bitmap sliders and the exposure-time control report to
// it), painted on the dialogs' light blue with transparent texts and edits in
// their own colours, whose controls carry the ids of their templates and are
// found by them. The pages are built with Qt layouts in their templates'
// arrangement; the makers here give each control its id and the camera
// pages' look.
#pragma once

#include <QWidget>

#include "platform/wintypes.h"
#include "ui/framework/message_window.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ui {
class CImageSliderCtrl;
}

namespace camera_ui {

class CCameraPage : public QWidget, public ui::MessageWindow {
 public:
  explicit CCameraPage(QWidget* parent);
  ~CCameraPage() override;

  // The control with a template id; null when the page has none.
  QWidget* Control(int id) const;
  template <class T>
  T* ControlAs(int id) const {
    return dynamic_cast<T*>(Control(id));
  }
  bool IsControlEnabled(int id) const;

  LRESULT WindowProc(const platform::Message& message) override;

 protected:
  // The gain sliders' channel bitmap, and the width of a slider's value entry.
  static constexpr UINT kGainChannel = 193;
  static constexpr int kEditWidth = 48;

  // A bitmap slider of the pages: the thumb 186 (187 while dragged) on the
  // channel, margins 2, 3, 2, 0; sized by its channel bitmap.
  ui::CImageSliderCtrl* MakeSlider(int id, UINT channel, UINT active_channel, bool centre_mark);
  QLabel* MakeText(int id, const QString& text);
  QPushButton* MakeButton(int id, const QString& text);
  QRadioButton* MakeRadio(int id, const QString& text);
  QCheckBox* MakeCheck(int id, const QString& text);
  QLineEdit* MakeEdit(int id, bool centred);
  QComboBox* MakeCombo(int id);
  QGroupBox* MakeGroup(int id, const QString& title);

  void EnableControl(int id, bool enable);
  void CheckControl(int id, bool check);
  // Checks or clears a radio button without touching its group, so that a
  // group can be shown with none checked.
  void SetRadio(int id, bool check);
  bool IsChecked(int id) const;

  // WM_SLIDER_MOVING and WM_SLIDER_MOVED of one of the page's sliders.
  virtual void OnSliderMoved(int id, int position);

 private:
  LRESULT OnSliderMessage(WPARAM id, LPARAM position);
};

}  // namespace camera_ui
