// The program's tables as the framework reads them: the string table, menus,
// toolbars, accelerators and command icons of this folder behind the
// framework's interface. The program's application object installs them when
// it is made: ui::SetResources(&ui::res::ProgramResources()).
#pragma once

#include "ui/framework/resource_tables.h"

namespace ui::res {

const ResourceTables& ProgramResources();

}  // namespace ui::res
