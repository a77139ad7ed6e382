// Toolbars as tables of command ids, in button order.
#pragma once

#include <vector>

#include "platform/wintypes.h"
#include "ui/framework/resource_tables.h"

namespace ui::res {

// The framework's button: a command (a split button with a drop-down menu) or
// a separator.
using ToolBarButton = ::ui::ToolBarButton;

// The buttons of a toolbar resource; null when the id has no toolbar.
const std::vector<ToolBarButton>* FindToolBar(UINT id);

}  // namespace ui::res
