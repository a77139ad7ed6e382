#include "platform/messages.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace platform {
namespace {

// The process-wide handle table. Handles are counters cast to pointers; they are
// never dereferenced and never reused, so a stale handle can't reach a new window.
class HandleTable {
 public:
  static HandleTable& Instance() {
    static HandleTable table;
    return table;
  }

  HWND Add(std::shared_ptr<MessageSink> sink) {
    std::lock_guard lock(mutex_);
    const std::uintptr_t id = ++last_id_;
    sinks_.emplace(id, std::move(sink));
    return reinterpret_cast<HWND>(id);
  }

  void Remove(HWND hwnd) {
    std::shared_ptr<MessageSink> released;
    {
      std::lock_guard lock(mutex_);
      auto it = sinks_.find(reinterpret_cast<std::uintptr_t>(hwnd));
      if (it == sinks_.end())
        return;
      released = std::move(it->second);
      sinks_.erase(it);
    }
    // Outside the table's lock: the sink may take its own lock, or be destroyed.
    released->OnUnregistered(hwnd);
  }

  std::shared_ptr<MessageSink> Find(HWND hwnd) {
    if (hwnd == nullptr)
      return nullptr;
    std::lock_guard lock(mutex_);
    auto it = sinks_.find(reinterpret_cast<std::uintptr_t>(hwnd));
    return it == sinks_.end() ? nullptr : it->second;
  }

 private:
  std::mutex mutex_;
  std::uintptr_t last_id_ = 0;
  std::unordered_map<std::uintptr_t, std::shared_ptr<MessageSink>> sinks_;
};

}  // namespace

HWND RegisterWindow(std::shared_ptr<MessageSink> sink) {
  return HandleTable::Instance().Add(std::move(sink));
}

void UnregisterWindow(HWND hwnd) {
  HandleTable::Instance().Remove(hwnd);
}

bool PostMessageWithPayload(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                            std::unique_ptr<MessagePayload> payload) {
  auto sink = HandleTable::Instance().Find(hwnd);
  if (!sink)
    return false;
  sink->Post(hwnd, Message{msg, wParam, lParam, std::move(payload)});
  return true;
}

bool PostMessageText(HWND hwnd, UINT msg, WPARAM wParam, std::string text) {
  auto payload = std::make_unique<Payload<std::string>>(std::move(text));
  // The string's buffer does not move with the payload, so lParam stays valid.
  const auto lParam = reinterpret_cast<LPARAM>(payload->value.c_str());
  return PostMessageWithPayload(hwnd, msg, wParam, lParam, std::move(payload));
}

}  // namespace platform

bool IsWindow(HWND hwnd) {
  return platform::HandleTable::Instance().Find(hwnd) != nullptr;
}

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return platform::PostMessageWithPayload(hwnd, msg, wParam, lParam, nullptr);
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto sink = platform::HandleTable::Instance().Find(hwnd);
  if (!sink)
    return 0;
  return sink->Send(hwnd, platform::Message{msg, wParam, lParam, nullptr});
}
