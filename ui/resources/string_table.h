// The program's string table: resource id -> text, used as they stand.
// A command's entry is "status-bar prompt\ntooltip", as the bars expect.
#pragma once

#include <QString>

#include "platform/wintypes.h"

namespace ui::res {

// The text of a string resource; empty when the id has none.
QString LoadString(UINT id);
bool HasString(UINT id);

// The two halves of a command's entry: the prompt before the line break and
// the tooltip after it (the prompt again when there is no break).
QString CommandPrompt(UINT id);
QString CommandTooltip(UINT id);

}  // namespace ui::res
