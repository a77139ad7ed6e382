#include "ui/framework/command_target.h"

#include <QAction>

namespace ui {

void CommandUpdate::ApplyTo(QAction& action) const {
  if (enabled_)
    action.setEnabled(*enabled_);
  if (checked_) {
    action.setCheckable(true);
    action.setChecked(*checked_ != 0);
  }
  if (text_)
    action.setText(*text_);
  if (visible_)
    action.setVisible(*visible_);
}

bool CommandTarget::OnCmdMsg(UINT, CommandUpdate*) {
  return false;
}

CommandUpdate CommandTarget::QueryCommand(UINT id) {
  CommandUpdate update(id);
  const bool has_update_handler = RouteCommand(id, &update);
  if (!has_update_handler || !update.enabled()) {
    // No handler decided the enabled state: a command handler on the route
    // enables the command, none disables it.
    CommandUpdate probe(id, CommandUpdate::Kind::kProbe);
    if (!update.enabled())
      update.Enable(RouteCommand(id, &probe));
  }
  return update;
}

bool CommandTarget::ExecuteCommand(UINT id) {
  // An accelerator or a stale button must not run a command that its update
  // handler disables now.
  if (!QueryCommand(id).enabled().value_or(false))
    return false;
  return RouteCommand(id, nullptr);
}

}  // namespace ui
