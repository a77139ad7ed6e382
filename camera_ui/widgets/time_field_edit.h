// The text field of the exposure-time control: " 00 : 00 . 001", minutes,
// seconds and milliseconds. A click picks the part under the caret (the spin
// and the entry act on it); a double click on a part, or a digit typed into
// the field, asks the control to open the entry for that part. The text is
// never typed into: every character is swallowed, and Delete and Enter with
// them; the arrows still move the caret.
//
// It tells the control (the nearest window with a handle above it) by
// posting: WM_TIMECHANGE when a part was rewritten, WM_TIMEFIELD_SYNC_SLIDER
// for the slider to follow, the entry messages and WM_TIMEFIELD_DIGIT.
#pragma once

#include <QLineEdit>

#include "camera_ui/core/exposure_time_rules.h"

class CTimeFieldEdit : public QLineEdit {
 public:
  // Typing is limited to this many characters; the layout itself has one
  // more. Nothing can be typed anyway, so the text is never cut to it.
  static constexpr int kTextLimit = 13;

  explicit CTimeFieldEdit(QWidget* parent = nullptr);

  // Rewrites the selected part of the window text with value and keeps the
  // value; posts WM_TIMECHANGE (and with sync_slider WM_TIMEFIELD_SYNC_SLIDER)
  // to the control. Returns the new text, which the caller shows with
  // SetWindowText.
  QString FormatPart(int value, bool sync_slider);
  void SetWindowText(const QString& text);

  void GetTime(int* minutes, int* seconds, int* milliseconds) const;
  const camera_ui::TimeParts& Time() const { return time_; }

  int SelectedPart() const { return selected_part_; }
  // Shows the part's characters selected.
  void SelectPart(int part);

  // Per-part limits (see CExposureTimeCtrl::SetMaxTime).
  const camera_ui::TimeParts& Limits() const { return limits_; }
  void SetLimits(const camera_ui::TimeParts& limits) { limits_ = limits; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  void PostToControl(unsigned msg, unsigned long long wparam) const;
  void ShowSelectedPart();
  void PickPartAtCaret();

  int selected_part_ = camera_ui::kPartMilliseconds;
  camera_ui::TimeParts limits_{10, 59, 999};
  camera_ui::TimeParts time_{0, 0, 1};
};
