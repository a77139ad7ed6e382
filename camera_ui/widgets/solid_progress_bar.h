// The brightness meter of the camera frame's status bar: a solid green bar up
// to the position, the button face after it, and a red mark three pixels wide
// at the highest position set since the meter was made.
#pragma once

#include <QColor>
#include <QWidget>

class CSolidProgressBar : public QWidget {
 public:
  explicit CSolidProgressBar(QWidget* parent = nullptr);

  // Stores the bounds and moves the position to the lower one.
  void SetRange(int lower, int upper);
  // Stores the position; the peak rises with it.
  void SetPos(int position);
  int GetPos() const { return position_; }
  int Peak() const { return peak_; }
  int Lower() const { return lower_; }
  int Upper() const { return upper_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int lower_ = 0;
  int upper_ = 100;
  int position_ = 0;
  int peak_ = 0;
  QColor background_;
};
