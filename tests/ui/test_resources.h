// The tables a widget test program hands to the framework before its tests
// run: the program's own (orvex_gui_test_main) or the framework tests'
// fixture (orvex_framework_test_main).
#pragma once

namespace ui::test {

void InstallTestResources();

}  // namespace ui::test
