// The tables of the framework tests' small program (test_app.h): a main menu,
// a document menu, a few bars with split buttons, keys and the strings the
// framework asks for. The framework reads them as it reads any program's.
#pragma once

#include "ui/framework/framework_ids.h"
#include "ui/framework/resource_tables.h"

namespace ui::test {
namespace res {

using namespace ::ui::framework_ids;
using MenuItem = ::ui::MenuItem;

constexpr UINT IDR_QVVIEWTYPE = 129;      // the document's menu and template
constexpr UINT IDR_CAMERA_BAR = 171;      // a camera window's bar with split buttons
constexpr UINT IDR_MEASURE_BAR = 197;     // a bar whose list button expands
constexpr UINT IDR_CALIBRATE_LIST = 233;  // that button and its menu
// A bar whose drop-down gives a number to another command than the menus
// do: menu 301 names command 40004 one way, the drop-down (302) another.
constexpr UINT IDR_SHARED_NUMBERS_BAR = 300;
constexpr UINT IDR_FIRST_NAMING = 301;
constexpr UINT IDR_OTHER_NAMING = 302;

}  // namespace res

const ResourceTables& FixtureResources();

}  // namespace ui::test
