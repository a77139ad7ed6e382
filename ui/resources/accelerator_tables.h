// Accelerator tables: keys that run commands while a frame is active.
#pragma once

#include <QKeySequence>
#include <vector>

#include "platform/wintypes.h"
#include "ui/framework/resource_tables.h"

namespace ui::res {

using Accelerator = ::ui::Accelerator;

// The keys of an accelerator table; empty when the id has none.
const std::vector<Accelerator>& FindAccelerators(UINT id);

}  // namespace ui::res
