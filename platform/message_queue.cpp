/*
 * Passes messages from any thread to the owner through one queue guarded by mutex_, in the order
 * they were queued. A Send from another thread queues a promise and blocks on its future until
 * DispatchPending, OnUnregistered or the destructor fulfils it, so the owner must keep pumping.
 * The handler runs without the lock and may therefore post to this sink again.
 */
#include "platform/message_queue.h"

#include <chrono>

namespace platform {

MessageQueueSink::MessageQueueSink(Handler handler)
    : handler_(std::move(handler)), owner_(std::this_thread::get_id()) {}

MessageQueueSink::~MessageQueueSink() {
  // Senders still waiting get 0, as from a window that went away.
  for (auto& entry : queue_) {
    if (entry.reply)
      entry.reply->set_value(0);
  }
}

void MessageQueueSink::Post(HWND target, Message message) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(Entry{target, std::move(message), std::nullopt});
  }
  arrived_.notify_all();
}

LRESULT MessageQueueSink::Send(HWND target, Message message) {
  // Waiting on its own queue would block the owner forever, so it calls the handler directly,
  // ahead of messages already queued.
  if (std::this_thread::get_id() == owner_)
    return Deliver(target, message);
  std::future<LRESULT> result;
  {
    std::lock_guard lock(mutex_);
    // Checked under the queue's lock: an unregistration either happened before
    // (no send) or runs OnUnregistered after the entry is queued (released).
    if (!IsWindow(target))
      return 0;
    queue_.push_back(Entry{target, std::move(message), std::promise<LRESULT>()});
    // Taken before unlocking: afterwards the owner may have removed the entry, or back() may be
    // another one.
    result = queue_.back().reply->get_future();
  }
  arrived_.notify_all();
  return result.get();
}

void MessageQueueSink::OnUnregistered(HWND target) {
  std::deque<Entry> dropped;
  {
    std::lock_guard lock(mutex_);
    for (auto it = queue_.begin(); it != queue_.end();) {
      if (it->target == target) {
        dropped.push_back(std::move(*it));
        it = queue_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Payloads are freed and senders released outside the lock.
  for (auto& entry : dropped) {
    if (entry.reply)
      entry.reply->set_value(0);
  }
}

LRESULT MessageQueueSink::Deliver(HWND target, const Message& message) {
  // The window may have been unregistered while the message waited in the queue.
  if (!IsWindow(target))
    return 0;
  return handler_(message);
}

int MessageQueueSink::DispatchPending() {
  int handled = 0;
  for (;;) {
    // Lives for one turn, so the payload is freed after its handler returns. Messages posted
    // meanwhile are handled in this same call.
    Entry entry;
    {
      std::lock_guard lock(mutex_);
      if (queue_.empty())
        return handled;
      entry = std::move(queue_.front());
      queue_.pop_front();
    }
    const LRESULT result = Deliver(entry.target, entry.message);
    if (entry.reply)
      entry.reply->set_value(result);
    ++handled;
  }
}

int MessageQueueSink::WaitAndDispatch(std::uint32_t timeout_ms) {
  {
    std::unique_lock lock(mutex_);
    // The predicate catches a message queued before the wait began, and false wake-ups.
    arrived_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                      [this] { return !queue_.empty(); });
  }
  return DispatchPending();
}

}  // namespace platform
