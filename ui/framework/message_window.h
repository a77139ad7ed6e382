// A window that owns a handle and receives numbered messages on its thread.
//
// The handle is registered with the platform's handle table on construction,
// with a sink that turns PostMessage into one queued Qt event on the thread
// that built the window, and SendMessage into a direct call on that thread (a
// blocking queued call from any other thread). The handle dies with the object
// or earlier through ReleaseHandle(); a message to a dead handle is dropped and
// a sender waiting on it gets 0.
//
// A sender on another thread blocks until the window's thread handles the
// message, so it must not hold anything that thread waits for.
#pragma once

#include <memory>

#include "platform/messages.h"

class QWidget;

namespace ui {

class QtMessageSink;

class MessageWindow {
 public:
  MessageWindow();
  virtual ~MessageWindow();
  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;

  // The window's handle; null once the handle was released.
  HWND GetSafeHwnd() const { return hwnd_; }

  // Ends the handle now: no message is delivered to the window after this, and
  // senders still waiting get 0. Windows call it when they close.
  void ReleaseHandle();

  // Window timers: every interval the window gets WM_TIMER with the timer's id
  // in wParam. Setting an id again restarts it. Owner thread only.
  void SetTimer(UINT id, int interval_ms);
  void KillTimer(UINT id);

  // Handles one message on the window's thread. Overrides look the message up
  // in their class's MessageMap and pass the rest to their base class.
  virtual LRESULT WindowProc(const platform::Message& message);

 private:
  std::shared_ptr<QtMessageSink> sink_;
  HWND hwnd_ = nullptr;
};

// The handle of the nearest window at or above the widget that has one (a
// control reports to its dialog or frame this way); null when there is none.
HWND WindowHandleOf(const QWidget* widget);

}  // namespace ui
