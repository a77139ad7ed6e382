// A combo box stand-in: a window whose handle records what is added to it and
// which entry is selected, in the order the messages arrive.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/message_queue.h"
#include "platform/messages.h"

class ComboBoxRecorder {
 public:
  ComboBoxRecorder()
      : sink_(std::make_shared<platform::MessageQueueSink>(
            [this](const platform::Message& m) { return Record(m); })),
        hwnd_(platform::RegisterWindow(sink_)) {}
  ~ComboBoxRecorder() { platform::UnregisterWindow(hwnd_); }
  ComboBoxRecorder(const ComboBoxRecorder&) = delete;
  ComboBoxRecorder& operator=(const ComboBoxRecorder&) = delete;

  HWND hwnd() const { return hwnd_; }
  // "add <text>" and "select <index>" lines.
  const std::vector<std::string>& calls() const { return calls_; }

 private:
  LRESULT Record(const platform::Message& m) {
    if (m.msg == CB_ADDSTRING) {
      calls_.push_back("add " + std::string(reinterpret_cast<const char*>(m.lParam)));
      return static_cast<LRESULT>(calls_.size() - 1);
    }
    if (m.msg == CB_SETCURSEL) {
      calls_.push_back("select " + std::to_string(m.wParam));
      return static_cast<LRESULT>(m.wParam);
    }
    calls_.push_back("other " + std::to_string(m.msg));
    return 0;
  }

  std::vector<std::string> calls_;
  std::shared_ptr<platform::MessageQueueSink> sink_;
  HWND hwnd_;
};
