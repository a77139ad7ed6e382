// The tables a program hands to the framework: its string table, menus,
// toolbars, accelerators and command icons, each keyed by the program's
// numeric ids. The framework builds captions, bars, prompts and its own
// messages from them and carries no program's texts itself. A program
// installs its tables once at start, before its first window; tests install a
// small set of their own.
#pragma once

#include <QIcon>
#include <QKeySequence>
#include <QString>
#include <string_view>
#include <vector>

#include "platform/wintypes.h"

namespace ui {

struct MenuItem {
  UINT id = 0;                  // command id; 0 for a separator or a pop-up
  std::string_view text;        // "&Open...\tCtrl+O"; the part after the tab is the key
  std::vector<MenuItem> items;  // non-empty for a pop-up

  bool IsSeparator() const { return id == 0 && items.empty(); }
  bool IsPopup() const { return !items.empty(); }
};

inline MenuItem Separator() {
  return MenuItem{};
}

struct ToolBarButton {
  UINT id = 0;              // 0 for a separator
  UINT drop_down_menu = 0;  // a menu resource: the button becomes a split button
};

struct Accelerator {
  UINT command;
  QKeySequence key;
};

class ResourceTables {
 public:
  virtual ~ResourceTables() = default;

  // The text of a string resource; empty when the id has none. A command's
  // entry is "status-bar prompt\ntooltip".
  virtual QString String(UINT id) const = 0;
  // The top-level items of a menu resource; null when the id has no menu.
  virtual const std::vector<MenuItem>* Menu(UINT id) const = 0;
  // The text of a command's item in the program's menus (the program decides
  // which menu answers first); empty when no menu has it.
  virtual std::string_view MenuText(UINT id) const = 0;
  // The buttons of a toolbar resource in order; null when the id has none.
  virtual const std::vector<ToolBarButton>* ToolBar(UINT id) const = 0;
  // The keys of an accelerator table; empty when the id has none.
  virtual const std::vector<Accelerator>& Accelerators(UINT id) const = 0;
  // The icon of a command; null when it has none. toolbar_id is the toolbar
  // that shows it (its buttons and their drop-down menus), 0 for menus: a
  // program may give one number different commands in different frames.
  virtual QIcon CommandIcon(UINT id, UINT toolbar_id) const = 0;

  // The two halves of a command's string: the prompt before the line break
  // and the tooltip after it (the prompt again when there is no break).
  QString CommandPrompt(UINT id) const;
  QString CommandTooltip(UINT id) const;
};

// The tables in use; empty tables (no strings, menus or bars) until a program
// has installed its own.
const ResourceTables& Resources();
// Installs a program's tables, which must outlive every use (they are not
// owned), and returns the ones installed before (null for none).
const ResourceTables* SetResources(const ResourceTables* tables);

}  // namespace ui
