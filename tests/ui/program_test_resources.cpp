// Widget tests of the program's parts see the program's own tables, as
// Orvex does.
#include "test_resources.h"
#include "ui/framework/resource_tables.h"
#include "ui/resources/program_resources.h"

namespace ui::test {

void InstallTestResources() {
  SetResources(&res::ProgramResources());
}

}  // namespace ui::test
