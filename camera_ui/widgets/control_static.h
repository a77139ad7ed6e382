// A caption-only control for the camera windows' command bars: it shows its
// caption (upright on a horizontal bar, turned on a vertical one, greyed
// when disabled) and is as large as its text, at least 22 pixels across the
// bar. The camera frame itself makes none; restored bar layouts may.
#pragma once

#include <QString>
#include <QWidget>
#include <memory>

class CControlStatic : public QWidget {
 public:
  // Bar positions: 0 top, 1 bottom, 2 left, 3 right.
  explicit CControlStatic(const QString& caption, QWidget* parent = nullptr);

  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  void SetBarPosition(int position);
  int BarPosition() const { return bar_position_; }
  bool IsVertical() const { return bar_position_ == 2 || bar_position_ == 3; }

  // A new control with this one's caption and bar position.
  std::unique_ptr<CControlStatic> Clone(QWidget* parent = nullptr) const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  static constexpr int kMinimumThickness = 22;

  QString caption_;
  int bar_position_ = 0;
};
