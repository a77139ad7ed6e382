// Command ids and their routing.
//
// A command is a resource id (a menu item, a toolbar button, an accelerator).
// Each object that can handle commands is a CommandTarget: OnCmdMsg asks the
// object's own handlers (its class's CommandMap and its base classes'),
// RouteCommand then passes what the object does not handle along the route the
// object knows: active view -> its document -> the document's template ->
// child frame -> main frame -> application. Each top-level frame routes its own
// bars, since camera frames carry bars of their own.
//
// The same route answers update requests: a CommandUpdate sent along it asks
// the first update handler to enable, check or re-label the command's item.
// A command without an update handler is enabled exactly when some target on
// the route has a handler for it, so ids without a handler stay disabled.
#pragma once

#include <QString>
#include <optional>

#include "platform/wintypes.h"

class QAction;

namespace ui {

// The state an update handler sets for a command's menu items and buttons.
class CommandUpdate {
 public:
  enum class Kind {
    kUpdate,  // asks for an update handler
    kProbe,   // only asks whether a command handler exists
  };

  explicit CommandUpdate(UINT id, Kind kind = Kind::kUpdate) : id_(id), kind_(kind) {}

  UINT Id() const { return id_; }
  bool IsProbe() const { return kind_ == Kind::kProbe; }

  void Enable(bool on = true) { enabled_ = on; }
  // 0 unchecked, 1 checked, 2 indeterminate (shown checked).
  void SetCheck(int check = 1) { checked_ = check; }
  void SetRadio(bool on = true) { checked_ = on ? 1 : 0; }
  void SetText(const QString& text) { text_ = text; }
  void Show(bool visible = true) { visible_ = visible; }

  std::optional<bool> enabled() const { return enabled_; }
  std::optional<int> checked() const { return checked_; }
  const std::optional<QString>& text() const { return text_; }
  std::optional<bool> visible() const { return visible_; }

  // Writes what the handler set into the action (and nothing else).
  void ApplyTo(QAction& action) const;

 private:
  UINT id_;
  Kind kind_;
  std::optional<bool> enabled_;
  std::optional<int> checked_;
  std::optional<QString> text_;
  std::optional<bool> visible_;
};

class CommandTarget {
 public:
  virtual ~CommandTarget() = default;

  // This object's own handlers. With update == null the command runs; with an
  // update record the update handler fills it (for a probe: only whether a
  // command handler exists). True when a handler was found.
  virtual bool OnCmdMsg(UINT id, CommandUpdate* update);

  // The object's handlers and then those of the targets behind it.
  virtual bool RouteCommand(UINT id, CommandUpdate* update) { return OnCmdMsg(id, update); }

  // Asks the route for the command's state: enabled unless an update handler
  // says otherwise or nobody handles the command.
  CommandUpdate QueryCommand(UINT id);

  // Runs the command along the route unless its update handler disables it.
  // True when a handler ran.
  bool ExecuteCommand(UINT id);
};

}  // namespace ui
