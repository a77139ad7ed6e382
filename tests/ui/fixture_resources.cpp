/*
 * Supplies fixed menus, toolbars, strings and shortcuts for the UI tests, held in memory and
 * looked up by resource number. Each table is built on first use and stays unchanged afterwards,
 * so the references and pointers handed out remain valid while tests run. One shared object
 * answers the lookups through the ResourceTables interface; an unknown number gives an empty or
 * null result, not an error. The same number may appear in several tables: 1230 is a button, its
 * drop-down menu and a string.
 */
#include "fixture_resources.h"

#include <map>

namespace ui::test {
namespace {

using namespace res;

// The text is kept as a view, not copied, so callers must pass string literals or other text that
// outlives the tables. A tab separates the label from the shortcut shown beside it.
MenuItem Item(UINT id, std::string_view text) {
  return MenuItem{id, text, {}};
}
// A popup has no command of its own and gets the number 0, which MenuText() refuses to look up.
MenuItem Popup(std::string_view text, std::vector<MenuItem> items) {
  return MenuItem{0, text, std::move(items)};
}

// Builds both File menus from one list so that their common items cannot drift apart. Without a
// document it has 7 entries; with one, the close, save and print items are inserted after Open,
// making 13.
std::vector<MenuItem> FileMenu(bool with_document) {
  std::vector<MenuItem> items{Item(ID_FILE_NEW, "&New\tCtrl+N"),
                              Item(ID_FILE_OPEN, "&Open...\tCtrl+O")};
  if (with_document) {
    items.push_back(Item(ID_FILE_CLOSE, "&Close"));
    items.push_back(Item(ID_FILE_SAVE, "&Save\tCtrl+S"));
    items.push_back(Item(ID_FILE_SAVE_AS, "Save &As..."));
    items.push_back(Separator());
    items.push_back(Item(ID_FILE_PRINT, "&Print...\tCtrl+P"));
    items.push_back(Item(ID_FILE_PRINT_PREVIEW, "Print Pre&view"));
  }
  items.push_back(Item(ID_FILE_PRINT_SETUP, "P&rint Setup..."));
  items.push_back(Separator());
  // One entry stands for the whole recent-file list. The tests find further entries at the
  // following numbers, so those numbers must stay free for it.
  items.push_back(Item(ID_FILE_MRU_FILE1, "Recent File"));
  items.push_back(Separator());
  items.push_back(Item(ID_APP_EXIT, "E&xit"));
  return items;
}

std::vector<MenuItem> ViewMenu() {
  return {Item(ID_VIEW_TOOLBAR, "&Toolbar"), Item(ID_VIEW_STATUS_BAR, "&Status Bar")};
}

MenuItem HelpMenu() {
  return Popup("&Help", {Item(ID_APP_ABOUT, "&About...")});
}

// Keyed by menu number, and the map's ascending order decides which menu MenuText() searches
// first. Number 40004 appears in two menus with different texts on purpose, to cover numbers that
// mean different commands in different places.
const std::map<UINT, std::vector<MenuItem>>& Menus() {
  static const std::map<UINT, std::vector<MenuItem>> menus{
      {IDR_MAINFRAME,
       {Popup("&File", FileMenu(false)), Popup("&Edit", {Item(ID_EDIT_PASTE, "&Paste\tCtrl+V")}),
        Popup("&View", ViewMenu()), HelpMenu()}},
      {IDR_QVVIEWTYPE,
       {Popup("&File", FileMenu(true)),
        Popup("&Edit",
              {Item(ID_EDIT_UNDO, "&Undo\tCtrl+Z"), Item(ID_EDIT_REDO, "Redo\tCtrl+Y"), Separator(),
               Item(ID_EDIT_COPY, "&Copy\tCtrl+C"), Item(ID_EDIT_PASTE, "&Paste\tCtrl+V")}),
        Popup("&View", ViewMenu()), Popup("&Image", {Item(32774, "Mirror"), Item(32775, "Flip")}),
        Popup("&Window", {Item(ID_WINDOW_CASCADE, "&Cascade"), Item(ID_WINDOW_TILE_HORZ, "&Tile"),
                          Item(ID_WINDOW_ARRANGE, "&Arrange Icons")}),
        HelpMenu()}},
      // Drop-down menus of split buttons; the list's one item is a placeholder
      // that the frame expands.
      {IDR_CALIBRATE_LIST, {Popup("List", {Item(32994, "List")})}},
      {1230, {Popup("Snap", {Item(32999, "Config...")})}},
      {IDR_FIRST_NAMING, {Popup("First", {Item(40004, "Main Frame Command")})}},
      {IDR_OTHER_NAMING,
       {Popup("Other",
              {Item(40004, "Same Number, Other Command"), Item(ID_EDIT_PASTE, "&Paste\tCtrl+V")})}},
  };
  return menus;
}

// The first number is the command and the optional second one the menu that drops down from the
// button; empty braces are separators. For example, {1230, 1230} runs command 1230 and opens menu
// 1230, which must then exist in Menus(). The two may differ, as in the shared-numbers bar.
const std::map<UINT, std::vector<ToolBarButton>>& ToolBars() {
  static const std::map<UINT, std::vector<ToolBarButton>> bars{
      {IDR_MAINFRAME,
       {{ID_FILE_NEW},
        {ID_FILE_OPEN},
        {ID_FILE_SAVE},
        {ID_FILE_SAVE_AS},
        {},
        {ID_EDIT_UNDO},
        {ID_EDIT_REDO},
        {},
        {ID_EDIT_COPY},
        {ID_EDIT_PASTE},
        {},
        {ID_FILE_PRINT},
        {ID_FILE_PRINT_PREVIEW},
        {},
        {ID_WINDOW_CASCADE},
        {ID_WINDOW_TILE_HORZ},
        {},
        {ID_APP_ABOUT}}},
      {IDR_CAMERA_BAR, {{1230, 1230}, {}, {32983}}},
      {IDR_MEASURE_BAR, {{32969}, {}, {32961}, {IDR_CALIBRATE_LIST, IDR_CALIBRATE_LIST}}},
      {IDR_SHARED_NUMBERS_BAR, {{ID_FILE_OPEN, IDR_OTHER_NAMING}}},
  };
  return bars;
}

// In command texts a newline divides the long description from the short name: "Line\nLine" has
// both. The view type string starts with a newline, so its first field is empty. Places marked %1
// and %2 are filled in by the code that shows the text.
const std::map<UINT, std::string_view>& Strings() {
  static const std::map<UINT, std::string_view> strings{
      {kStrIdleMessage, "Ready"},
      {kStrUntitled, "Untitled"},
      {kStrSaveFile, "Save As"},
      {kStrSaveFileCopy, "Save a Copy As"},
      {kStrAskToSave, "Save changes to %1?"},
      {kStrRecentFileEmpty, "Recent File"},
      {kStrAllCommands, "All Commands"},
      {kStrBuiltInMenus, "Built-in Menus"},
      {kStrNewMenu, "New Menu"},
      {kStrCustomize, "Customize"},
      {kStrPrintFailed, "The printer could not be started."},
      {kStrParseInt, "Enter an integer."},
      {kStrParseReal, "Enter a number."},
      {kStrParseIntRange, "Enter an integer from %1 to %2."},
      {kStrParseRealRange, "Enter a number from %1 to %2."},
      {kStrParseByte, "Enter an integer from 0 to 255."},
      {kStrParseUInt, "Enter a positive integer."},
      {IDR_MAINFRAME, "Orvex"},
      {IDR_QVVIEWTYPE, "\nQvView\nQvView"},
      {61459, "No Camera!"},
      {ID_FILE_OPEN, "Open an existing document\nOpen"},
      {1230, "Camera Snap\nSnap"},
      {32983, "Cut\nCut"},
      {32969, "Select\nSelect"},
      {32961, "Line\nLine"},
      {IDR_CALIBRATE_LIST, "Calibrate Table\nCalibrate Table"},
      // Status panes: the blanks set each pane's width.
      {59142, " "},
      {59143, "                            "},
      {59144, "        "},
      {59145, "                            "},
  };
  return strings;
}

// Searches depth first and returns the first match. A popup is only searched through, never
// returned itself. The pointer refers into the given list and is valid only as long as that list.
const MenuItem* FindItem(const std::vector<MenuItem>& items, UINT id) {
  for (const auto& item : items) {
    if (item.IsPopup()) {
      if (const auto* found = FindItem(item.items, id))
        return found;
    } else if (item.id == id) {
      return &item;
    }
  }
  return nullptr;
}

// Holds no data itself; the lookups read the static tables above, so one const object can serve
// all tests.
class Fixture final : public ResourceTables {
 public:
  QString String(UINT id) const override {
    auto it = Strings().find(id);
    return it == Strings().end()
               ? QString()
               : QString::fromUtf8(it->second.data(), static_cast<qsizetype>(it->second.size()));
  }
  const std::vector<MenuItem>* Menu(UINT id) const override {
    auto it = Menus().find(id);
    return it == Menus().end() ? nullptr : &it->second;
  }
  std::string_view MenuText(UINT id) const override {
    if (id == 0)
      return {};
    // When menus share a number, the one with the lowest menu number wins, so 40004 yields just
    // one of its two texts.
    for (const auto& [menu, items] : Menus()) {
      if (const auto* item = FindItem(items, id))
        return item->text;
    }
    return {};
  }
  const std::vector<ToolBarButton>* ToolBar(UINT id) const override {
    auto it = ToolBars().find(id);
    return it == ToolBars().end() ? nullptr : &it->second;
  }
  // The result is a reference, so menus without shortcuts need a lasting empty list to refer to.
  // Copy is listed twice because Ctrl+C and Ctrl+Insert both trigger it.
  const std::vector<Accelerator>& Accelerators(UINT id) const override {
    static const std::vector<Accelerator> main{
        {ID_FILE_NEW, QKeySequence(Qt::CTRL | Qt::Key_N)},
        {ID_FILE_OPEN, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {ID_FILE_SAVE, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {ID_EDIT_COPY, QKeySequence(Qt::CTRL | Qt::Key_C)},
        {ID_EDIT_COPY, QKeySequence(Qt::CTRL | Qt::Key_Insert)},
        {ID_EDIT_PASTE, QKeySequence(Qt::CTRL | Qt::Key_V)},
        {ID_EDIT_UNDO, QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {ID_EDIT_REDO, QKeySequence(Qt::CTRL | Qt::Key_Y)},
    };
    static const std::vector<Accelerator> none;
    return id == IDR_MAINFRAME ? main : none;
  }
  // Empty icons let toolbars be built without any image files.
  QIcon CommandIcon(UINT, UINT) const override { return {}; }
};

}  // namespace

// The object is created on the first call, so it is ready even if another static initializer asks
// for it.
const ResourceTables& FixtureResources() {
  static const Fixture tables;
  return tables;
}

}  // namespace ui::test
