// Window handles and numbered messages without a windowing system.
//
// A window that receives numbered messages registers a MessageSink and gets an
// opaque HWND for it. PostMessage queues a message for the sink's owner thread;
// SendMessage runs the handler on the owner thread and returns its result,
// blocking when called from another thread. Posting to a null or dead handle
// does nothing and returns false; a message is never delivered once its window
// has been unregistered.
//
// A message may carry an owned payload (a text, a buffer); it lives until the
// receiver has handled the message and is freed exactly once.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/wintypes.h"

struct HWND__;
using HWND = HWND__*;

namespace platform {

// Something a message owns. Derive, or use Payload<T>.
struct MessagePayload {
  virtual ~MessagePayload() = default;
};

template <typename T>
struct Payload : MessagePayload {
  explicit Payload(T v) : value(std::move(v)) {}
  T value;
};

struct Message {
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  std::unique_ptr<MessagePayload> payload;

  // The payload as a Payload<T>, or null when it holds something else.
  template <typename T>
  const T* PayloadAs() const {
    auto* p = dynamic_cast<const Payload<T>*>(payload.get());
    return p ? &p->value : nullptr;
  }
};

// The receiving end of a window handle. Implementations deliver on their owner
// thread and must check IsWindow(target) just before calling the handler.
class MessageSink {
 public:
  virtual ~MessageSink() = default;
  // Called on any thread; takes ownership of the message.
  virtual void Post(HWND target, Message message) = 0;
  // Called on any thread; returns the handler's result (0 when the window
  // went away before handling it).
  virtual LRESULT Send(HWND target, Message message) = 0;
  // Called once the handle has left the table: a sink drops what it still holds
  // for it and releases blocked senders with 0.
  virtual void OnUnregistered(HWND /*target*/) {}
};

// Registers a sink and returns its new handle (never null, never reused).
HWND RegisterWindow(std::shared_ptr<MessageSink> sink);
// After this returns, no message is delivered to the handle.
void UnregisterWindow(HWND hwnd);

}  // namespace platform

// The Windows calls, on top of the handle table.
bool IsWindow(HWND hwnd);
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

namespace platform {

// Posts with an owned payload.
bool PostMessageWithPayload(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                            std::unique_ptr<MessagePayload> payload);
// Posts a text owned by the message; lParam points at its characters (NUL ended)
// for as long as the receiver handles the message.
bool PostMessageText(HWND hwnd, UINT msg, WPARAM wParam, std::string text);

}  // namespace platform
