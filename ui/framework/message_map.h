// A window class's message handlers, in one table keyed by message number.
//
// Message numbers above WM_USER mean different things to different classes, so
// each class has its own map; its WindowProc asks the map first and hands what
// the map does not know to its base class:
//
//   LRESULT CMyWnd::WindowProc(const platform::Message& m) {
//     static const ui::MessageMap<CMyWnd> map{
//         {WM_OPEN_CAMERA, &CMyWnd::OnOpenCamera},
//         {WM_FILE_SAVED, &CMyWnd::OnFileSaved}};
//     if (auto result = map.Dispatch(*this, m)) return *result;
//     return ui::MdiFrameWindow::WindowProc(m);
//   }
#pragma once

#include <initializer_list>
#include <optional>
#include <unordered_map>
#include <variant>

#include "platform/messages.h"

namespace ui {

template <typename T>
class MessageMap {
 public:
  // The usual handler: wParam and lParam.
  using ParamHandler = LRESULT (T::*)(WPARAM, LPARAM);
  // A handler that also needs the message's owned payload.
  using MessageHandler = LRESULT (T::*)(const platform::Message&);

  struct Entry {
    UINT msg;
    std::variant<ParamHandler, MessageHandler> handler;
  };

  MessageMap(std::initializer_list<Entry> entries) {
    for (const auto& entry : entries)
      handlers_.insert_or_assign(entry.msg, entry.handler);
  }

  // The handler's result, or nothing when this class does not handle the message.
  std::optional<LRESULT> Dispatch(T& self, const platform::Message& message) const {
    auto it = handlers_.find(message.msg);
    if (it == handlers_.end())
      return std::nullopt;
    if (const auto* fn = std::get_if<ParamHandler>(&it->second)) {
      return (self.**fn)(message.wParam, message.lParam);
    }
    return (self.*std::get<MessageHandler>(it->second))(message);
  }

  bool Handles(UINT msg) const { return handlers_.contains(msg); }

 private:
  std::unordered_map<UINT, std::variant<ParamHandler, MessageHandler>> handlers_;
};

}  // namespace ui
