// How the numeric edit corrects its text after every change: leading zeros
// and other leading characters go, and a value outside the range gives way to
// the last value that was inside it. A plain function, so that it is tested
// alone.
#pragma once

#include <QString>

namespace ui {

struct NumberEditCorrection {
  enum class Caret { kUnchanged, kStart, kEnd };
  QString text;  // the text the edit shows afterwards
  bool changed = false;
  Caret caret = Caret::kUnchanged;
  bool beep = false;   // the value was out of range and was replaced
  int last_valid = 0;  // -1 after the text was emptied
};

// The decimal number at the start of text (0 when it does not start with a
// digit); a number too large for int saturates and sets overflow.
int LeadingNumber(const QString& text, bool* overflow = nullptr);

NumberEditCorrection CorrectNumberText(const QString& text, int minimum, int maximum,
                                       int last_valid);

}  // namespace ui
