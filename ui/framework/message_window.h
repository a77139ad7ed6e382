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

  // Handles one message on the window's thread. Overrides look the message up
  // in their class's MessageMap and pass the rest to their base class.
  virtual LRESULT WindowProc(const platform::Message& message);

 private:
  std::shared_ptr<QtMessageSink> sink_;
  HWND hwnd_ = nullptr;
};

}  // namespace ui
