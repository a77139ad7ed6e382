// A drop-down list with a window handle of its own, for code that fills
// combo boxes through messages (the camera library's resolution list):
// CB_ADDSTRING appends the NUL-ended text in lParam and answers its index,
// CB_SETCURSEL selects entry wParam (anything outside the list clears the
// selection and answers -1). The text is copied during the send, as the
// sender expects. User-interface thread only.
#pragma once

#include <QComboBox>

#include "ui/framework/message_window.h"

namespace ui {

class CHandleComboBox : public QComboBox, public MessageWindow {
  Q_OBJECT

 public:
  explicit CHandleComboBox(QWidget* parent = nullptr);
  ~CHandleComboBox() override;

  LRESULT WindowProc(const platform::Message& message) override;
};

}  // namespace ui
