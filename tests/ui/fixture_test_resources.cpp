// The framework's own tests see only their fixture: the framework must work
// from whatever tables a program hands it.
#include "fixture_resources.h"
#include "test_resources.h"

namespace ui::test {

void InstallTestResources() {
  SetResources(&FixtureResources());
}

}  // namespace ui::test
