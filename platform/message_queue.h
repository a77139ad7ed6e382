// A message sink for threads that run no event loop: messages wait in a queue
// until the owner thread pumps it. The Qt program has its own sink; this one
// serves the camera libraries' tests and any plain worker thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/messages.h"

namespace platform {

class MessageQueueSink : public MessageSink, public std::enable_shared_from_this<MessageQueueSink> {
 public:
  using Handler = std::function<LRESULT(const Message&)>;

  // The thread that constructs the sink is its owner thread.
  explicit MessageQueueSink(Handler handler);
  ~MessageQueueSink() override;

  void Post(HWND target, Message message) override;
  LRESULT Send(HWND target, Message message) override;
  void OnUnregistered(HWND target) override;

  // Owner thread: handles every queued message, returns how many were handled.
  int DispatchPending();
  // Owner thread: waits up to timeout_ms (real time) for a message, then
  // handles what is queued. Returns the number handled.
  int WaitAndDispatch(std::uint32_t timeout_ms);

 private:
  struct Entry {
    HWND target;
    Message message;
    std::optional<std::promise<LRESULT>> reply;  // set for a cross-thread send
  };
  LRESULT Deliver(HWND target, const Message& message);

  Handler handler_;
  std::thread::id owner_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<Entry> queue_;
};

}  // namespace platform
