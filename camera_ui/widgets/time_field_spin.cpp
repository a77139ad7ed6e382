/*
 * Stacks two auto-repeating arrow buttons and turns their clicks into new values for whichever
 * part the time field has selected. SpinValue works out the value, and the field formats and shows
 * it and has the slider follow.
 */
#include "camera_ui/widgets/time_field_spin.h"

#include <QToolButton>

#include "camera_ui/widgets/time_field_edit.h"

using namespace camera_ui;

namespace {

QToolButton* MakeArrow(QWidget* parent, Qt::ArrowType arrow) {
  auto* button = new QToolButton(parent);
  button->setArrowType(arrow);
  button->setAutoRepeat(true);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

}  // namespace

CTimeFieldSpin::CTimeFieldSpin(QWidget* parent)
    : QWidget(parent), up_(MakeArrow(this, Qt::UpArrow)), down_(MakeArrow(this, Qt::DownArrow)) {
  connect(up_, &QToolButton::clicked, this, [this] { OnDeltaPos(1); });
  connect(down_, &QToolButton::clicked, this, [this] { OnDeltaPos(-1); });
}

void CTimeFieldSpin::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The lower arrow takes the odd pixel: height 25 gives 12 and 13.
  const int half = height() / 2;
  up_->setGeometry(0, 0, width(), half);
  down_->setGeometry(0, half, width(), height() - half);
}

void CTimeFieldSpin::OnDeltaPos(int delta) {
  if (edit_ == nullptr)
    return;
  const std::optional<int> value =
      SpinValue(edit_->SelectedPart(), step_ * delta, edit_->Time(), edit_->Limits());
  // An empty result means no step, and the text stays.
  if (value)
    edit_->SetWindowText(edit_->FormatPart(*value, true));
}
