// A drop-down list with a window handle of its own, for code that fills
// combo boxes through messages (the camera library's resolution list):
// CB_ADDSTRING appends the NUL-ended text in lParam and answers its index
// (adding selects nothing), CB_SETCURSEL selects entry wParam (anything
// outside the list clears the selection and answers CB_ERR), CB_GETCURSEL
// answers the selected entry or CB_ERR, CB_GETCOUNT the number of entries,
// CB_RESETCONTENT empties the list. The text is copied during the send, as
// the sender expects. User-interface thread only.
#pragma once

#include <QComboBox>

#include "ui/framework/message_window.h"

// The combo-box messages beyond platform/wintypes.h's.
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr LRESULT CB_ERR = -1;

namespace ui {

class CHandleComboBox : public QComboBox, public MessageWindow {
  Q_OBJECT

 public:
  explicit CHandleComboBox(QWidget* parent = nullptr);
  ~CHandleComboBox() override;

  LRESULT WindowProc(const platform::Message& message) override;
};

}  // namespace ui
