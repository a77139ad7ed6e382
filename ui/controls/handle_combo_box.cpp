#include "ui/controls/handle_combo_box.h"

namespace ui {

CHandleComboBox::CHandleComboBox(QWidget* parent) : QComboBox(parent) {}

CHandleComboBox::~CHandleComboBox() {
  ReleaseHandle();
}

LRESULT CHandleComboBox::WindowProc(const platform::Message& message) {
  switch (message.msg) {
    case CB_ADDSTRING: {
      if (message.lParam == 0)
        return -1;
      addItem(QString::fromUtf8(reinterpret_cast<const char*>(message.lParam)));
      return count() - 1;
    }
    case CB_SETCURSEL: {
      const auto index = static_cast<std::intptr_t>(message.wParam);
      if (index < 0 || index >= count()) {
        setCurrentIndex(-1);
        return -1;
      }
      setCurrentIndex(static_cast<int>(index));
      return index;
    }
    default:
      return MessageWindow::WindowProc(message);
  }
}

}  // namespace ui
