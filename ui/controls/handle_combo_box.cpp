/*
 * Answers combo-box messages by driving the QComboBox itself, so the entries and the selection are
 * held by Qt alone. Other messages go on to MessageWindow.
 */
#include "ui/controls/handle_combo_box.h"

namespace ui {

CHandleComboBox::CHandleComboBox(QWidget* parent) : QComboBox(parent) {}

CHandleComboBox::~CHandleComboBox() {
  // Called in the body, while the combo box and the WindowProc override still exist.
  ReleaseHandle();
}

LRESULT CHandleComboBox::WindowProc(const platform::Message& message) {
  switch (message.msg) {
    case CB_ADDSTRING: {
      if (message.lParam == 0)
        return CB_ERR;
      // Adding selects nothing (Qt would select the first entry of an empty list).
      const int selected = currentIndex();
      addItem(QString::fromUtf8(reinterpret_cast<const char*>(message.lParam)));
      setCurrentIndex(selected);
      return count() - 1;
    }
    case CB_SETCURSEL: {
      // The signed cast turns a wParam of all one bits into -1, which the range check then treats
      // as clearing the selection.
      const auto index = static_cast<std::intptr_t>(message.wParam);
      if (index < 0 || index >= count()) {
        setCurrentIndex(-1);
        return CB_ERR;
      }
      setCurrentIndex(static_cast<int>(index));
      return index;
    }
    case CB_GETCURSEL:
      return currentIndex() >= 0 ? currentIndex() : CB_ERR;
    case CB_GETCOUNT:
      return count();
    case CB_RESETCONTENT:
      clear();
      return 0;
    default:
      return MessageWindow::WindowProc(message);
  }
}

}  // namespace ui
