#include "imaging/widgets/folder_messages.h"

#include <QByteArray>

#include "ui/framework/window_messages.h"

namespace imaging {

void SetWindowText(HWND window, const QString& text) {
  // The characters live until the receiver has handled the message: it is sent.
  const QByteArray characters = text.toUtf8();
  SendMessage(window, ui::WM_SETTEXT, 0, reinterpret_cast<LPARAM>(characters.constData()));
}

QString WindowTextOf(LPARAM characters) {
  return characters != 0 ? QString::fromUtf8(reinterpret_cast<const char*>(characters)) : QString();
}

}  // namespace imaging
