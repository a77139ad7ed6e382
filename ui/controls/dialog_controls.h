// Control ids and dialog groups for widgets.
//
// A dialog's controls carry the numeric ids of their template, which the
// controls report in their messages, and the template's groups: a group starts
// at a control marked as a group start and runs, in creation order among its
// siblings, up to the next one. Radio buttons of one group exclude each other.
#pragma once

class QPushButton;
class QString;
class QWidget;

namespace ui {

void SetDlgCtrlID(QWidget& control, int id);
// 0 when the control has none.
int GetDlgCtrlID(const QWidget& control);
// The control of a dialog (any widget below it) with the id; null when none.
QWidget* GetDlgItem(const QWidget& dialog, int id);
template <class T>
T* GetDlgItemAs(const QWidget& dialog, int id) {
  return dynamic_cast<T*>(GetDlgItem(dialog, id));
}

// A push button with a control id that Enter does not press: the camera
// dialogs act only on clicks.
QPushButton* MakeClickOnlyButton(QWidget* parent, int id, const QString& text);

void SetGroupStart(QWidget& control, bool starts_group = true);
bool IsGroupStart(const QWidget& control);

// The next control of the control's group after it, wrapping round inside the
// group and passing over hidden and disabled controls; the control itself when
// no other qualifies, null when it has no parent.
QWidget* NextDlgGroupItem(const QWidget& control);

}  // namespace ui
