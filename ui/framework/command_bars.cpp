#include "ui/framework/command_bars.h"

#include <QAction>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

#include "ui/framework/command_target.h"
#include "ui/framework/framework_ids.h"
#include "ui/framework/profile.h"
#include "ui/framework/resource_tables.h"

namespace ui {
namespace {

constexpr const char* kGeneratedProperty = "orvexGeneratedItem";
constexpr int kSmallIcon = 16;
constexpr int kLargeIcon = 32;
// The saved state: a bar holds at most a few hundred buttons.
constexpr std::size_t kMaxSavedButtons = 256;
const QString kHiddenKey = QStringLiteral("HiddenControls");
const QString kNoEntry = QStringLiteral("\x01none");

// The text a command shows: its item in the menus, else its tooltip.
QString CommandText(UINT id) {
  const std::string_view text = Resources().MenuText(id);
  if (!text.empty())
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  return Resources().CommandTooltip(id);
}

QString ItemText(const MenuItem& item) {
  return QString::fromUtf8(item.text.data(), static_cast<qsizetype>(item.text.size()));
}

// A command's picture on a toolbar, and in the drop-down menus of its
// buttons, is the one the tables give for that toolbar.
void TakeToolBarIcon(QAction& action, UINT toolbar_id) {
  if (QMenu* menu = action.menu()) {
    for (QAction* item : menu->actions())
      TakeToolBarIcon(*item, toolbar_id);
    return;
  }
  const QIcon icon = Resources().CommandIcon(action.data().toUInt(), toolbar_id);
  if (!icon.isNull())
    action.setIcon(icon);
}

// A separator shows only between two groups with a control shown in each: a
// group hidden whole (a picture's buttons on the start page) leaves no double
// line, and no line starts or ends the bar.
void ShowSeparatorsBetweenGroups(QToolBar& bar) {
  QAction* pending = nullptr;
  bool shown_before = false;
  for (QAction* action : bar.actions()) {
    if (action->isSeparator()) {
      action->setVisible(false);
      if (shown_before)
        pending = action;
    } else if (action->isVisible()) {
      if (pending != nullptr)
        pending->setVisible(true);
      pending = nullptr;
      shown_before = true;
    }
  }
}

// Swallows tooltip requests of the controls while tooltips are switched off.
class TooltipFilter : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::ToolTip; }
};

}  // namespace

CommandBars::CommandBars(QMainWindow& frame, CommandTarget& router)
    : frame_(frame),
      router_(router),
      context_(std::make_unique<QObject>()),
      tooltip_filter_(std::make_unique<TooltipFilter>()) {}

// The frame's widgets outlive the bars object by a little while the frame is
// destroyed; every connection that calls back into the bars has the context
// object as receiver, so destroying it first cuts them all.
CommandBars::~CommandBars() {
  context_.reset();
}

QAction* CommandBars::FindAction(UINT id) const {
  auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second;
}

QAction* CommandBars::Action(UINT id) {
  if (QAction* existing = FindAction(id))
    return existing;
  QAction* action = RoutedAction(id, CommandText(id), frame_);
  // Keys work while the frame is active, whichever bar shows the command.
  frame_.addAction(action);
  actions_.emplace(id, action);
  return action;
}

QAction* CommandBars::RoutedAction(UINT id, const QString& text, QObject& owner) {
  auto* action = new QAction(text, &owner);
  action->setData(id);
  const QString tooltip = Resources().CommandTooltip(id);
  if (!tooltip.isEmpty())
    action->setToolTip(tooltip);
  const QString prompt = Resources().CommandPrompt(id);
  if (!prompt.isEmpty())
    action->setStatusTip(prompt);
  const QIcon icon = Resources().CommandIcon(id, 0);
  if (!icon.isNull())
    action->setIcon(icon);
  // Until the first update pass nothing is known about the command.
  action->setEnabled(false);
  QObject::connect(action, &QAction::triggered, context_.get(), [this, id] { RunCommand(id); });
  return action;
}

void CommandBars::RunCommand(UINT id) {
  // The command may close the frame and delete these bars with it; the
  // context object goes first when they go.
  const QPointer<QObject> alive = context_.get();
  router_.ExecuteCommand(id);
  if (alive.isNull())
    return;
  // The command may have changed what is enabled; refresh once control is
  // back in the event loop (a timer of the context dies with the bars).
  QTimer::singleShot(0, alive.data(), [this] { UpdateAll(); });
}

std::vector<UINT> CommandBars::CommandIds() const {
  std::vector<UINT> ids;
  for (const auto& [id, action] : actions_)
    ids.push_back(id);
  return ids;
}

void CommandBars::AddMenuItems(QMenu& menu, const std::vector<MenuItem>& items) {
  for (const auto& item : items) {
    if (item.IsSeparator()) {
      menu.addSeparator();
    } else if (item.IsPopup()) {
      menu.addMenu(BuildMenu(item, &menu));
    } else if (item.id == ID_FILE_MRU_FILE1) {
      // The recent-file list fills as many items as it has files.
      for (UINT id = ID_FILE_MRU_FILE1; id <= ID_FILE_MRU_LAST; ++id) {
        menu.addAction(Action(id));
      }
    } else {
      QAction* action = Action(item.id);
      // A number another menu names differently (a camera window's drop-down
      // reuses numbers of the image windows' commands) shows this menu's
      // text: an item of its own, routed and updated like the shared one.
      const QString text = ItemText(item);
      if (!text.isEmpty() && text != action->text())
        action = RoutedAction(item.id, text, menu);
      menu.addAction(action);
    }
  }
}

QMenu* CommandBars::BuildMenu(const MenuItem& popup, QWidget* parent) {
  auto* menu = new QMenu(ItemText(popup), parent);
  AddMenuItems(*menu, popup.items);
  QObject::connect(menu, &QMenu::aboutToShow, context_.get(), [this, menu] { UpdateMenu(*menu); });
  return menu;
}

QMenuBar* CommandBars::MenuBar() const {
  return frame_.menuBar();
}

bool CommandBars::SetMenu(UINT menu_id) {
  if (menu_id == current_menu_)
    return true;
  const auto* items = Resources().Menu(menu_id);
  if (items == nullptr)
    return false;
  auto& menus = menus_[menu_id];
  if (menus.empty()) {
    for (const auto& item : *items) {
      if (item.IsPopup())
        menus.push_back(BuildMenu(item, &frame_));
    }
  }
  QMenuBar* bar = frame_.menuBar();
  bar->clear();
  for (QMenu* menu : menus)
    bar->addMenu(menu);
  current_menu_ = menu_id;
  return true;
}

QToolBar* CommandBars::AddToolBar(UINT toolbar_id, const QString& title) {
  const auto* buttons = Resources().ToolBar(toolbar_id);
  if (buttons == nullptr)
    return nullptr;
  auto* bar = new QToolBar(title, &frame_);
  // The bar's state is saved and restored by name.
  bar->setObjectName(QStringLiteral("ToolBar%1").arg(toolbar_id));
  if (large_icons_)
    bar->setIconSize(QSize(kLargeIcon, kLargeIcon));
  toolbars_[toolbar_id] = bar;
  FillToolBar(toolbar_id, *bar, *buttons);
  frame_.addToolBar(Qt::TopToolBarArea, bar);
  return bar;
}

void CommandBars::FillToolBar(UINT toolbar_id, QToolBar& bar,
                              const std::vector<ToolBarButton>& buttons) {
  // Clearing deletes the controls with their actions.
  bar.clear();
  layouts_[toolbar_id] = buttons;
  auto& controls = controls_[toolbar_id];
  controls.clear();
  for (const auto& button : buttons) {
    if (button.id == 0) {
      bar.addSeparator();
      continue;
    }
    QWidget* widget = control_factory_ ? control_factory_(button.id, bar) : nullptr;
    if (widget == nullptr) {
      auto* tool = new QToolButton(&bar);
      QAction* action = Action(button.id);
      TakeToolBarIcon(*action, toolbar_id);
      tool->setDefaultAction(action);
      tool->setAutoRaise(true);
      if (button.drop_down_menu != 0) {
        if (const auto* menu_items = Resources().Menu(button.drop_down_menu)) {
          if (!menu_items->empty() && menu_items->front().IsPopup()) {
            QMenu* drop_down = BuildMenu(menu_items->front(), tool);
            for (QAction* item : drop_down->actions())
              TakeToolBarIcon(*item, toolbar_id);
            tool->setMenu(drop_down);
            tool->setPopupMode(QToolButton::MenuButtonPopup);
          }
        }
      }
      widget = tool;
    }
    if (!show_tooltips_)
      widget->installEventFilter(tooltip_filter_.get());
    QAction* placed = bar.addWidget(widget);
    // However a control is shown or hidden (here, or by a view through
    // ToolBarControls), the separators follow.
    QObject::connect(placed, &QAction::visibleChanged, &bar,
                     [&bar] { ShowSeparatorsBetweenGroups(bar); });
    if (hidden_.contains(button.id))
      placed->setVisible(false);
    controls.push_back(Control{button.id, placed, widget});
  }
  ShowSeparatorsBetweenGroups(bar);
}

void CommandBars::SetControlVisible(UINT command_id, bool visible) {
  if (visible)
    hidden_.erase(command_id);
  else
    hidden_.insert(command_id);
  for (auto& [bar, controls] : controls_) {
    for (auto& control : controls) {
      if (control.command == command_id)
        control.action->setVisible(visible);
    }
  }
}

bool CommandBars::IsControlVisible(UINT command_id) const {
  for (const auto& [bar, controls] : controls_) {
    for (const auto& control : controls) {
      if (control.command == command_id && control.action->isVisible())
        return true;
    }
  }
  return false;
}

void CommandBars::SetPrompt(UINT command_id, const QString& prompt) {
  QAction* action = Action(command_id);
  const qsizetype br = prompt.indexOf(QLatin1Char('\n'));
  action->setStatusTip(br < 0 ? prompt : prompt.left(br));
  action->setToolTip(br < 0 ? prompt : prompt.mid(br + 1));
}

bool CommandBars::AddButton(UINT toolbar_id, UINT command_id) {
  QToolBar* bar = ToolBar(toolbar_id);
  if (bar == nullptr || command_id == 0)
    return false;
  auto buttons = layouts_[toolbar_id];
  if (hidden_.contains(command_id)) {
    // A button the frame keeps hidden is wanted after all: it shows, where
    // the bar has it, rather than coming twice.
    SetControlVisible(command_id, true);
    if (std::ranges::find(buttons, command_id, &ToolBarButton::id) != buttons.end())
      return true;
  }
  buttons.push_back(ToolBarButton{command_id, 0});
  FillToolBar(toolbar_id, *bar, buttons);
  return true;
}

bool CommandBars::RemoveButton(UINT toolbar_id, UINT command_id) {
  QToolBar* bar = ToolBar(toolbar_id);
  if (bar == nullptr)
    return false;
  auto buttons = layouts_[toolbar_id];
  auto it = std::ranges::find(buttons, command_id, &ToolBarButton::id);
  if (it == buttons.end())
    return false;
  buttons.erase(it);
  FillToolBar(toolbar_id, *bar, buttons);
  return true;
}

bool CommandBars::MoveButton(UINT toolbar_id, UINT command_id, int offset) {
  QToolBar* bar = ToolBar(toolbar_id);
  if (bar == nullptr || command_id == 0)
    return false;
  auto buttons = layouts_[toolbar_id];
  auto it = std::ranges::find(buttons, command_id, &ToolBarButton::id);
  if (it == buttons.end())
    return false;
  const auto from = static_cast<int>(it - buttons.begin());
  const int to = std::clamp(from + offset, 0, static_cast<int>(buttons.size()) - 1);
  const ToolBarButton moved = *it;
  buttons.erase(it);
  buttons.insert(buttons.begin() + to, moved);
  FillToolBar(toolbar_id, *bar, buttons);
  return true;
}

void CommandBars::ResetToolBar(UINT toolbar_id) {
  QToolBar* bar = ToolBar(toolbar_id);
  const auto* buttons = Resources().ToolBar(toolbar_id);
  if (bar != nullptr && buttons != nullptr)
    FillToolBar(toolbar_id, *bar, *buttons);
}

std::vector<UINT> CommandBars::ToolBarIds() const {
  std::vector<UINT> ids;
  for (const auto& [id, bar] : toolbars_) {
    if (bar)
      ids.push_back(id);
  }
  return ids;
}

std::vector<UINT> CommandBars::ToolBarCommands(UINT toolbar_id) const {
  std::vector<UINT> ids;
  auto it = layouts_.find(toolbar_id);
  if (it == layouts_.end())
    return ids;
  for (const auto& button : it->second)
    ids.push_back(button.id);
  return ids;
}

void CommandBars::SetLargeIcons(bool large) {
  large_icons_ = large;
  const int size = large ? kLargeIcon : kSmallIcon;
  for (auto& [id, bar] : toolbars_) {
    if (bar)
      bar->setIconSize(QSize(size, size));
  }
}

void CommandBars::SetShowTooltips(bool show) {
  show_tooltips_ = show;
  for (auto& [id, controls] : controls_) {
    for (auto& control : controls) {
      control.widget->removeEventFilter(tooltip_filter_.get());
      if (!show)
        control.widget->installEventFilter(tooltip_filter_.get());
    }
  }
}

void CommandBars::SaveState(Profile& profile, const QString& section) const {
  for (const auto& [id, buttons] : layouts_) {
    QStringList ids;
    for (const auto& button : buttons)
      ids << QString::number(button.id);
    profile.WriteProfileString(section, QStringLiteral("Bar%1").arg(id),
                               ids.join(QLatin1Char(',')));
  }
  QStringList hidden;
  for (UINT id : hidden_)
    hidden << QString::number(id);
  profile.WriteProfileString(section, kHiddenKey, hidden.join(QLatin1Char(',')));
  profile.WriteProfileInt(section, QStringLiteral("LargeIcons"), large_icons_ ? 1 : 0);
  profile.WriteProfileInt(section, QStringLiteral("ShowTooltips"), show_tooltips_ ? 1 : 0);
}

void CommandBars::LoadState(const Profile& profile, const QString& section) {
  // The profile is outside input: only plain command numbers are taken, and a
  // bar holds at most a few hundred of them.
  for (const auto& [id, bar] : toolbars_) {
    if (!bar)
      continue;
    const QString saved = profile.GetProfileString(section, QStringLiteral("Bar%1").arg(id));
    if (saved.isEmpty())
      continue;
    const auto* original = Resources().ToolBar(id);
    std::vector<ToolBarButton> buttons;
    bool valid = true;
    for (const QString& part : saved.split(QLatin1Char(','))) {
      bool ok = false;
      const uint command = part.trimmed().toUInt(&ok);
      if (!ok || command > 0xFFFF || buttons.size() >= kMaxSavedButtons) {
        valid = false;
        break;
      }
      UINT drop_down = 0;
      if (original != nullptr) {
        for (const auto& b : *original) {
          if (b.id == command)
            drop_down = b.drop_down_menu;
        }
      }
      buttons.push_back(ToolBarButton{command, drop_down});
    }
    if (valid)
      FillToolBar(id, *bar, buttons);
  }
  LoadHiddenControls(profile, section);
  SetLargeIcons(profile.GetProfileInt(section, QStringLiteral("LargeIcons"), 0) != 0);
  SetShowTooltips(profile.GetProfileInt(section, QStringLiteral("ShowTooltips"), 1) != 0);
}

void CommandBars::LoadHiddenControls(const Profile& profile, const QString& section) {
  // Absent (a profile from before), the frame's own choice stands.
  const QString saved = profile.GetProfileString(section, kHiddenKey, kNoEntry);
  if (saved == kNoEntry)
    return;
  std::set<UINT> hidden;
  for (const QString& part : saved.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    bool ok = false;
    const uint command = part.trimmed().toUInt(&ok);
    if (ok && command > 0 && command <= 0xFFFF && hidden.size() < kMaxSavedButtons)
      hidden.insert(command);
  }
  // Only the controls the frame or the saved state hid change.
  std::set<UINT> touched = hidden_;
  touched.insert(hidden.begin(), hidden.end());
  for (UINT id : touched)
    SetControlVisible(id, !hidden.contains(id));
}

QToolBar* CommandBars::ToolBar(UINT toolbar_id) const {
  auto it = toolbars_.find(toolbar_id);
  return it == toolbars_.end() ? nullptr : it->second.data();
}

std::vector<QAction*> CommandBars::ToolBarControls(UINT toolbar_id) const {
  std::vector<QAction*> result;
  auto it = controls_.find(toolbar_id);
  if (it == controls_.end())
    return result;
  for (const auto& control : it->second)
    result.push_back(control.action);
  return result;
}

QWidget* CommandBars::ToolBarWidget(UINT toolbar_id, UINT command_id) const {
  auto it = controls_.find(toolbar_id);
  if (it == controls_.end())
    return nullptr;
  for (const auto& control : it->second) {
    if (control.command == command_id)
      return control.widget;
  }
  return nullptr;
}

void CommandBars::LoadAccelerators(UINT table_id) {
  std::map<UINT, QList<QKeySequence>> keys;
  for (const auto& accel : Resources().Accelerators(table_id))
    keys[accel.command] << accel.key;
  for (auto& [id, list] : keys)
    Action(id)->setShortcuts(list);
}

std::unique_ptr<QMenu> CommandBars::BuildPopup(const std::vector<MenuItem>& items,
                                               const QString& title) {
  auto menu = std::make_unique<QMenu>(title);
  std::function<void(QMenu&, const std::vector<MenuItem>&)> fill =
      [&fill](QMenu& into, const std::vector<MenuItem>& list) {
        for (const auto& item : list) {
          if (item.IsSeparator()) {
            into.addSeparator();
          } else if (item.IsPopup()) {
            fill(*into.addMenu(ItemText(item)), item.items);
          } else {
            QAction* action = into.addAction(ItemText(item));
            action->setData(item.id);
          }
        }
      };
  fill(*menu, items);
  return menu;
}

void CommandBars::UpdateAction(QAction& action) {
  const UINT id = action.data().toUInt();
  if (id == 0)
    return;
  router_.QueryCommand(id).ApplyTo(action);
}

void CommandBars::UpdateAll() {
  for (auto& [id, action] : actions_)
    UpdateAction(*action);
}

void CommandBars::SetExpander(UINT placeholder_id, Expander expander) {
  expanders_[placeholder_id] = std::move(expander);
}

void CommandBars::Expand(QMenu& menu) {
  if (expanders_.empty())
    return;
  // The items made last time go first, so that a menu opened again shows each
  // item once.
  for (QAction* action : menu.actions()) {
    if (action->property(kGeneratedProperty).toBool()) {
      menu.removeAction(action);
      action->deleteLater();
    }
  }
  const QList<QAction*> actions = menu.actions();
  for (qsizetype i = 0; i < actions.size(); ++i) {
    QAction* placeholder = actions[i];
    auto it = expanders_.find(placeholder->data().toUInt());
    if (it == expanders_.end() || placeholder->menu() != nullptr)
      continue;
    const auto items = it->second();
    placeholder->setVisible(!items.has_value());
    if (!items)
      continue;
    // Generated lists can grow long: such a menu scrolls rather than
    // breaking into columns wider than the screen.
    if (menu.styleSheet().isEmpty())
      menu.setStyleSheet(QStringLiteral("QMenu { menu-scrollable: 1; }"));
    QAction* before = i + 1 < actions.size() ? actions[i + 1] : nullptr;
    for (const auto& item : *items) {
      auto* action = new QAction(item.text, &menu);
      action->setData(item.id);
      action->setProperty(kGeneratedProperty, true);
      const UINT id = item.id;
      QObject::connect(action, &QAction::triggered, context_.get(), [this, id] { RunCommand(id); });
      menu.insertAction(before, action);
    }
  }
}

void CommandBars::UpdateMenu(QMenu& menu) {
  Expand(menu);
  for (QAction* action : menu.actions()) {
    if (action->menu() == nullptr && !action->isSeparator())
      UpdateAction(*action);
  }
}

}  // namespace ui
