// The spin of the exposure-time control: two arrows that step the time
// field's selected part by one, up to the field's limits and down to 0 (so
// 0:00.000 can be reached; the field's users clamp it). Held, an arrow
// repeats.
#pragma once

#include <QWidget>

class CTimeFieldEdit;
class QToolButton;

class CTimeFieldSpin : public QWidget {
 public:
  explicit CTimeFieldSpin(QWidget* parent = nullptr);

  void SetTimeEdit(CTimeFieldEdit* edit) { edit_ = edit; }
  // The arrows as a step of delta (+1 up, -1 down) would move them.
  void OnDeltaPos(int delta);

  QToolButton* UpArrow() const { return up_; }
  QToolButton* DownArrow() const { return down_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  CTimeFieldEdit* edit_ = nullptr;
  QToolButton* up_;
  QToolButton* down_;
  int step_ = 1;
};
