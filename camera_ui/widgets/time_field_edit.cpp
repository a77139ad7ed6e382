#include "camera_ui/widgets/time_field_edit.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "camera_ui/widgets/sans_serif_font.h"
#include "camera_ui/widgets/time_field_messages.h"
#include "platform/messages.h"
#include "ui/framework/message_window.h"
#include "ui/framework/window_messages.h"

using namespace camera_ui;

namespace {

// Keys that only move the caret or the selection.
bool MovesCaret(int key) {
  switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
      return true;
    default:
      return false;
  }
}

}  // namespace

CTimeFieldEdit::CTimeFieldEdit(QWidget* parent) : QLineEdit(parent) {
  setFont(SansSerifFont(kTimeFontPixels));
  setAlignment(Qt::AlignCenter);
  setContextMenuPolicy(Qt::NoContextMenu);
  setAcceptDrops(false);
  setDragEnabled(false);
  setText(QString::fromLatin1(kInitialTimeText.data(),
                              static_cast<qsizetype>(kInitialTimeText.size())));
}

void CTimeFieldEdit::PostToControl(unsigned msg, unsigned long long wparam) const {
  PostMessage(ui::WindowHandleOf(parentWidget()), msg, static_cast<WPARAM>(wparam), 0);
}

QString CTimeFieldEdit::FormatPart(int value, bool sync_slider) {
  const std::string text = FormatTimePart(this->text().toStdString(), selected_part_, value);
  SetPartValue(time_, selected_part_, value);
  PostToControl(ui::WM_TIMECHANGE, 0);
  if (sync_slider)
    PostToControl(WM_TIMEFIELD_SYNC_SLIDER, 0);
  return QString::fromStdString(text);
}

void CTimeFieldEdit::SetWindowText(const QString& text) {
  setText(text);
  ShowSelectedPart();
}

void CTimeFieldEdit::GetTime(int* minutes, int* seconds, int* milliseconds) const {
  *minutes = time_.minutes;
  *seconds = time_.seconds;
  *milliseconds = time_.milliseconds;
}

void CTimeFieldEdit::SelectPart(int part) {
  selected_part_ = part;
  ShowSelectedPart();
}

void CTimeFieldEdit::ShowSelectedPart() {
  const CharRange range = PartSelection(selected_part_);
  if (range.end > range.first)
    setSelection(range.first, range.end - range.first);
}

void CTimeFieldEdit::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->accept();
    return;
  }
  QLineEdit::mousePressEvent(event);
  PickPartAtCaret();
}

void CTimeFieldEdit::PickPartAtCaret() {
  // The part under the caret becomes the one the spin and the entry act on;
  // a click on a separator keeps the part.
  const int part = PartAtClick(cursorPosition());
  if (part != 0)
    selected_part_ = part;
  ShowSelectedPart();
}

void CTimeFieldEdit::mouseMoveEvent(QMouseEvent* event) {
  // Dragging selects nothing: a part is always shown whole.
  event->accept();
}

void CTimeFieldEdit::mouseReleaseEvent(QMouseEvent* event) {
  // Also keeps the middle button from pasting the selection.
  event->accept();
}

void CTimeFieldEdit::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton)
    return;
  // The second press of a double click arrives as this event alone.
  setCursorPosition(cursorPositionAt(event->position().toPoint()));
  PickPartAtCaret();
  switch (PartAtDoubleClick(selectionStart() >= 0 ? selectionStart() : cursorPosition())) {
    case kPartMinutes:
      PostToControl(WM_TIMEFIELD_EDIT_MINUTES, kPartMinutes);
      break;
    case kPartSeconds:
      PostToControl(WM_TIMEFIELD_EDIT_SECONDS, kPartSeconds);
      break;
    case kPartMilliseconds:
      PostToControl(WM_TIMEFIELD_EDIT_MILLISECONDS, kPartMilliseconds);
      break;
    default:
      break;
  }
  ShowSelectedPart();
}

void CTimeFieldEdit::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // The dialog's: it closes.
    event->ignore();
    return;
  }
  event->accept();
  if (MovesCaret(event->key())) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  // Everything else is swallowed, so the text never changes by typing; a
  // digit opens the entry with it.
  const QString typed = event->text();
  if (typed.size() == 1 && typed[0] >= QLatin1Char('0') && typed[0] <= QLatin1Char('9'))
    PostToControl(WM_TIMEFIELD_DIGIT, typed[0].unicode());
}

void CTimeFieldEdit::inputMethodEvent(QInputMethodEvent* event) {
  event->accept();
}

void CTimeFieldEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  ShowSelectedPart();
}
