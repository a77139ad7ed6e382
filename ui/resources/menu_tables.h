// Menus as tables: the main frame's menus, the document menu, the pop-up
// menus of views, lists and split buttons. The framework builds QMenuBar and
// QMenu objects from them; the items carry the command ids.
#pragma once

#include <string_view>
#include <vector>

#include "platform/wintypes.h"
#include "ui/framework/resource_tables.h"

namespace ui::res {

// The framework's menu item: a command, a separator or a pop-up.
using MenuItem = ::ui::MenuItem;
using ::ui::Separator;

// The top-level items of a menu resource; null when the id has no menu.
const std::vector<MenuItem>* FindMenu(UINT id);

// The text of a command's item: the document menu's, the main menu's, or the
// first other menu's that has it; empty when no menu has it.
std::string_view FindMenuText(UINT id);

// Every command id that appears in any menu or pop-up, for the customisation
// dialog's lists and for tests.
std::vector<UINT> AllMenuCommands();

}  // namespace ui::res
