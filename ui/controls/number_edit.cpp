#include "ui/controls/number_edit.h"

#include <QApplication>

#include "ui/controls/number_edit_rules.h"

namespace ui {

CNumberEdit::CNumberEdit(QWidget* parent)
    : QLineEdit(parent), beeper_([] { QApplication::beep(); }) {
  // Every change of the text, typed or set, is checked.
  connect(this, &QLineEdit::textChanged, this, &CNumberEdit::OnTextChanged);
}

void CNumberEdit::SetRange(int minimum, int maximum) {
  minimum_ = minimum;
  maximum_ = maximum;
  last_valid_ = minimum;
}

void CNumberEdit::OnTextChanged(const QString& text) {
  if (correcting_)
    return;  // our own correction is already a checked text
  const NumberEditCorrection c = CorrectNumberText(text, minimum_, maximum_, last_valid_);
  last_valid_ = c.last_valid;
  if (c.changed) {
    correcting_ = true;
    setText(c.text);
    correcting_ = false;
    if (c.caret == NumberEditCorrection::Caret::kStart)
      setCursorPosition(0);
    else if (c.caret == NumberEditCorrection::Caret::kEnd)
      setCursorPosition(static_cast<int>(c.text.size()));
  }
  if (c.beep && beeper_)
    beeper_();
}

}  // namespace ui
