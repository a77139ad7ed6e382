#include "ui/controls/number_edit_rules.h"

#include <limits>

namespace ui {

int LeadingNumber(const QString& text, bool* overflow) {
  long long value = 0;
  bool too_big = false;
  for (QChar c : text) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
      break;
    value = value * 10 + (c.unicode() - u'0');
    if (value > std::numeric_limits<int>::max()) {
      too_big = true;
      value = std::numeric_limits<int>::max();
    }
  }
  if (overflow != nullptr)
    *overflow = too_big;
  return static_cast<int>(value);
}

NumberEditCorrection CorrectNumberText(const QString& text, int minimum, int maximum,
                                       int last_valid) {
  NumberEditCorrection result;
  result.text = text;
  result.last_valid = last_valid;

  // Leading characters: everything before the first non-zero digit goes; a
  // text of zeros (or of no digit at all) becomes "0". A single character is
  // left alone so that "0" can be typed.
  if (text.size() > 1) {
    qsizetype first = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
      if (text[i] >= QLatin1Char('1') && text[i] <= QLatin1Char('9')) {
        first = i;
        break;
      }
    }
    if (first != 0) {
      result.text = first > 0 ? text.mid(first) : QStringLiteral("0");
      result.changed = true;
      result.caret = NumberEditCorrection::Caret::kStart;
    }
  }

  if (result.text.isEmpty()) {
    result.last_valid = -1;
    return result;
  }
  bool overflow = false;
  const int value = LeadingNumber(result.text, &overflow);
  if (overflow || value < minimum || value > maximum) {
    result.text = result.last_valid < 0 ? QString() : QString::number(result.last_valid);
    result.changed = true;
    result.caret = NumberEditCorrection::Caret::kEnd;
    result.beep = true;
    // The replacement is checked again as the edit shows it: an empty text
    // leaves the last valid value at -1, a number keeps it.
  } else {
    result.last_valid = value;
  }
  return result;
}

}  // namespace ui
