/*
 * An event filter on the whole application, in place for this object's lifetime, turns an Escape
 * key press into one call of the stored callback.
 */
#include "imaging/widgets/escape_key_watch.h"

#include <QApplication>
#include <QKeyEvent>

namespace imaging {

EscapeKeyWatch::EscapeKeyWatch(std::function<void()> pressed) : pressed_(std::move(pressed)) {
  if (QCoreApplication* app = QCoreApplication::instance())
    app->installEventFilter(this);
}

EscapeKeyWatch::~EscapeKeyWatch() {
  if (QCoreApplication* app = QCoreApplication::instance())
    app->removeEventFilter(this);
}

bool EscapeKeyWatch::eventFilter(QObject* watched, QEvent* event) {
  // A dialog that is open keeps its own Escape (it closes the dialog).
  if (event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
      QApplication::activeModalWidget() == nullptr) {
    if (pressed_)
      pressed_();
    // Returning true ends the delivery, so the widget with the focus does not get this Escape as
    // well.
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace imaging
