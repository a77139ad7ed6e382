// The customisation dialog of a frame's command bars: which toolbars show,
// which commands their buttons run (by category, from a menu resource), and
// the bars' options. Changes apply at once, as the user makes them.
#pragma once

#include <QDialog>

#include "platform/wintypes.h"

class QCheckBox;
class QComboBox;
class QListWidget;

namespace ui {

class CommandBars;

class CustomizeDialog : public QDialog {
 public:
  // The command categories are the pop-ups of the menu resource, followed by
  // "All Commands", "Built-in Menus" and "New Menu".
  CustomizeDialog(CommandBars& bars, UINT category_menu, QWidget* parent = nullptr);

  QListWidget& toolbars() { return *toolbars_; }
  QListWidget& categories() { return *categories_; }
  QListWidget& commands() { return *commands_; }
  QComboBox& target_bar() { return *target_bar_; }
  QCheckBox& large_icons() { return *large_icons_; }
  QCheckBox& tooltips() { return *tooltips_; }

  // The buttons' work, callable by tests as by the buttons.
  void AddSelectedCommand();
  void RemoveSelectedCommand();
  // Moves the selected command's button on the chosen bar left or right.
  void MoveSelectedCommand(int offset);
  void ResetSelectedToolBar();

 private:
  void FillToolBars();
  void FillCommands(int category);

  CommandBars& bars_;
  UINT category_menu_;
  QListWidget* toolbars_;
  QListWidget* categories_;
  QListWidget* commands_;
  QComboBox* target_bar_;
  QCheckBox* large_icons_;
  QCheckBox* tooltips_;
};

}  // namespace ui
