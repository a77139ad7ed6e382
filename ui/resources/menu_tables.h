// Menus as tables: the main frame's menus, the document menu, the pop-up
// menus of views, lists and split buttons. The framework builds QMenuBar and
// QMenu objects from them; the items carry the command ids.
#pragma once

#include <string_view>
#include <vector>

#include "platform/wintypes.h"

namespace ui::res {

struct MenuItem {
  UINT id = 0;                  // command id; 0 for a separator or a pop-up
  std::string_view text;        // "&Open...\tCtrl+O"; the part after the tab is the key
  std::vector<MenuItem> items;  // non-empty for a pop-up

  bool IsSeparator() const { return id == 0 && items.empty(); }
  bool IsPopup() const { return !items.empty(); }
};

inline MenuItem Separator() {
  return MenuItem{};
}

// The top-level items of a menu resource; null when the id has no menu.
const std::vector<MenuItem>* FindMenu(UINT id);

// The text of a command's item: the document menu's, the main menu's, or the
// first other menu's that has it; empty when no menu has it.
std::string_view FindMenuText(UINT id);

// Every command id that appears in any menu or pop-up, for the customisation
// dialog's lists and for tests.
std::vector<UINT> AllMenuCommands();

}  // namespace ui::res
