// A class's command handlers and update handlers, keyed by command id.
//
//   bool CMyDoc::OnCmdMsg(UINT id, ui::CommandUpdate* update) {
//     static const auto map = ui::CommandMap<CMyDoc>()
//         .On(ID_EDIT_UNDO, &CMyDoc::OnEditUndo)
//         .OnUpdate(ID_EDIT_UNDO, &CMyDoc::OnUpdateEditUndo);
//     return map.Dispatch(*this, id, update) || ui::Document::OnCmdMsg(id, update);
//   }
#pragma once

#include <vector>

#include "ui/framework/command_target.h"

namespace ui {

// Keeps command and update handlers in one list, in the order they were added, and Dispatch walks
// it to the first entry that covers the id and is of the kind asked for. Entries of another kind
// are passed over, so On and OnUpdate can name the same id in either order. The adders return the
// map itself, which lets a table be built in one chained expression.
template <typename T>
class CommandMap {
 public:
  using Handler = void (T::*)();
  using RangeHandler = void (T::*)(UINT id);
  using UpdateHandler = void (T::*)(CommandUpdate&);

  CommandMap& On(UINT id, Handler fn) {
    entries_.push_back({id, id, fn, nullptr, nullptr});
    return *this;
  }
  CommandMap& OnRange(UINT first, UINT last, RangeHandler fn) {
    entries_.push_back({first, last, nullptr, fn, nullptr});
    return *this;
  }
  CommandMap& OnUpdate(UINT id, UpdateHandler fn) { return OnUpdateRange(id, id, fn); }
  CommandMap& OnUpdateRange(UINT first, UINT last, UpdateHandler fn) {
    entries_.push_back({first, last, nullptr, nullptr, fn});
    return *this;
  }

  bool Dispatch(T& self, UINT id, CommandUpdate* update) const {
    for (const auto& e : entries_) {
      if (id < e.first || id > e.last)
        continue;
      if (update == nullptr) {
        if (e.handler)
          return (self.*e.handler)(), true;
        if (e.range)
          return (self.*e.range)(id), true;
      } else if (update->IsProbe()) {
        // An update handler does not count here, so a command that has only that is not reported
        // as handled.
        if (e.handler || e.range)
          return true;
      } else if (e.update) {
        (self.*e.update)(*update);
        return true;
      }
    }
    return false;
  }

 private:
  // Each adder sets one of the three pointers. A single id is stored as first == last, so one
  // inclusive range test serves both forms.
  struct Entry {
    UINT first;
    UINT last;
    Handler handler;
    RangeHandler range;
    UpdateHandler update;
  };
  std::vector<Entry> entries_;
};

}  // namespace ui
