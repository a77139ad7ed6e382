// A parent window for control tests that records the numbered messages it
// receives.
#pragma once

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>
#include <vector>

#include "ui/framework/message_window.h"

namespace ui::test {

struct Received {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  friend bool operator==(const Received&, const Received&) = default;
};

class RecordingWindow : public QWidget, public MessageWindow {
 public:
  LRESULT WindowProc(const platform::Message& m) override {
    received.push_back({m.msg, m.wParam, m.lParam});
    return 0;
  }
  std::vector<Received> received;
};

// Moves the mouse over a widget that need not be on screen.
inline void MouseOver(QWidget* widget, QPoint pos) {
  QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &move);
}

inline void PrintTo(const Received& r, std::ostream* os) {
  *os << std::hex << "{0x" << r.msg << std::dec << ", " << r.wParam << ", " << r.lParam << '}';
}

}  // namespace ui::test
