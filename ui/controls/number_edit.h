// A single-line edit for a non-negative integer within a range (intervals,
// frame counts, time limits). It corrects the text as the user types: leading
// zeros and other leading characters are removed, and a value outside the
// range is replaced at once by the last value that was inside it, with a
// beep. The owner reads the value from the text. User-interface thread only.
#pragma once

#include <QLineEdit>
#include <functional>

namespace ui {

class CNumberEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit CNumberEdit(QWidget* parent = nullptr);

  // Stores the range and makes the minimum the last valid value; the text
  // is left as it is.
  void SetRange(int minimum, int maximum);

  int Minimum() const { return minimum_; }
  int Maximum() const { return maximum_; }
  int LastValidValue() const { return last_valid_; }

  // What sounds the beep (the application's beep unless replaced).
  void SetBeeper(std::function<void()> beeper) { beeper_ = std::move(beeper); }

 private:
  void OnTextChanged(const QString& text);

  int maximum_ = 100;
  int minimum_ = 0;
  int last_valid_ = 0;
  bool correcting_ = false;
  std::function<void()> beeper_;
};

}  // namespace ui
