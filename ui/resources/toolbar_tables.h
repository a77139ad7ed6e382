// Toolbars as tables of command ids, in button order.
#pragma once

#include <vector>

#include "platform/wintypes.h"

namespace ui::res {

struct ToolBarButton {
  UINT id = 0;              // 0 for a separator
  UINT drop_down_menu = 0;  // a menu resource: the button becomes a split button
};

// The buttons of a toolbar resource; null when the id has no toolbar.
const std::vector<ToolBarButton>* FindToolBar(UINT id);

}  // namespace ui::res
