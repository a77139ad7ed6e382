/*
 * Edits a frame's CommandBars live: the edits call straight into bars_, so closing has nothing to
 * apply and undoes nothing. The constructor builds three pages, fills the toolbar list and only
 * then connects it, which keeps the initial fill from acting on the bars. Rows carry their command
 * or toolbar id as item data, and the handlers read it back from the current row. The constructor
 * and FillCommands both count the pop-ups of the category menu, so a row number leads back to its
 * pop-up.
 */
#include "ui/framework/customize_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <set>

#include "ui/framework/command_bars.h"
#include "ui/framework/framework_ids.h"
#include "ui/framework/resource_tables.h"

namespace ui {
namespace {

// "&Undo\tCtrl+Z" becomes "Undo": the mnemonic mark is removed, then section keeps what stands
// before the first tab. The size is passed because a string_view need not end in a null.
QString Plain(std::string_view text) {
  QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  s.remove(QLatin1Char('&'));
  return s.section(QLatin1Char('\t'), 0, 0).trimmed();
}

// Walks submenus depth first. The seen set is shared by the whole walk, so a command that stands
// in several menus is listed once, with the text of its first place. Items with id 0 are skipped.
void CollectCommands(const std::vector<MenuItem>& items,
                     std::vector<std::pair<UINT, QString>>& into, std::set<UINT>& seen) {
  for (const auto& item : items) {
    if (item.IsPopup()) {
      CollectCommands(item.items, into, seen);
    } else if (item.id != 0 && seen.insert(item.id).second) {
      into.emplace_back(item.id, Plain(item.text));
    }
  }
}

// kRoleCommand is set on the rows of commands_, kRoleToolBar on those of toolbars_; the combo box
// keeps its toolbar ids under Qt's default role.
constexpr int kRoleCommand = Qt::UserRole;
constexpr int kRoleToolBar = Qt::UserRole + 1;

}  // namespace

CustomizeDialog::CustomizeDialog(CommandBars& bars, UINT category_menu, QWidget* parent)
    : QDialog(parent), bars_(bars), category_menu_(category_menu) {
  setWindowTitle(Resources().String(kStrCustomize));
  auto* tabs = new QTabWidget(this);

  // Toolbars.
  auto* bars_page = new QWidget;
  toolbars_ = new QListWidget(bars_page);
  auto* reset = new QPushButton(QStringLiteral("&Reset"), bars_page);
  auto* bars_layout = new QHBoxLayout(bars_page);
  bars_layout->addWidget(toolbars_, 1);
  bars_layout->addWidget(reset, 0, Qt::AlignTop);
  tabs->addTab(bars_page, QStringLiteral("&Toolbars"));

  // Commands.
  auto* commands_page = new QWidget;
  categories_ = new QListWidget(commands_page);
  commands_ = new QListWidget(commands_page);
  target_bar_ = new QComboBox(commands_page);
  auto* add = new QPushButton(QStringLiteral("&Add"), commands_page);
  auto* remove = new QPushButton(QStringLiteral("Re&move"), commands_page);
  auto* move_left = new QPushButton(QStringLiteral("Move &Left"), commands_page);
  auto* move_right = new QPushButton(QStringLiteral("Move &Right"), commands_page);
  auto* lists = new QHBoxLayout;
  lists->addWidget(categories_);
  lists->addWidget(commands_, 1);
  auto* actions = new QHBoxLayout;
  actions->addWidget(new QLabel(QStringLiteral("Toolbar:"), commands_page));
  actions->addWidget(target_bar_, 1);
  actions->addWidget(add);
  actions->addWidget(remove);
  actions->addWidget(move_left);
  actions->addWidget(move_right);
  auto* commands_layout = new QVBoxLayout(commands_page);
  commands_layout->addLayout(lists, 1);
  commands_layout->addLayout(actions);
  tabs->addTab(commands_page, QStringLiteral("&Commands"));

  // Options.
  auto* options_page = new QWidget;
  large_icons_ = new QCheckBox(QStringLiteral("&Large icons"), options_page);
  tooltips_ = new QCheckBox(QStringLiteral("Show Screen&Tips on toolbars"), options_page);
  // Set before the toggled signals are connected below, so showing the current options does not
  // write them back.
  large_icons_->setChecked(bars_.LargeIcons());
  tooltips_->setChecked(bars_.ShowTooltips());
  auto* options_layout = new QVBoxLayout(options_page);
  options_layout->addWidget(large_icons_);
  options_layout->addWidget(tooltips_);
  options_layout->addStretch(1);
  tabs->addTab(options_page, QStringLiteral("&Options"));

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs);
  layout->addWidget(buttons);

  // Categories: the menu's pop-ups, then the three fixed ones at the end.
  if (const auto* menu = Resources().Menu(category_menu_)) {
    for (const auto& item : *menu) {
      if (item.IsPopup())
        categories_->addItem(Plain(item.text));
    }
  }
  // FillCommands knows these three rows only by their place after the pop-ups, so their order must
  // match its branches. With 5 pop-ups they are rows 5, 6 and 7.
  categories_->addItem(Resources().String(kStrAllCommands));
  categories_->addItem(Resources().String(kStrBuiltInMenus));
  categories_->addItem(Resources().String(kStrNewMenu));

  // Runs before itemChanged is connected; otherwise setting the first check marks would already
  // show or hide bars.
  FillToolBars();
  connect(categories_, &QListWidget::currentRowChanged, this,
          [this](int row) { FillCommands(row); });
  // Must follow the connection, because this change of row is what fills the command list for the
  // first time.
  categories_->setCurrentRow(0);
  connect(toolbars_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    if (QToolBar* bar = bars_.ToolBar(item->data(kRoleToolBar).toUInt())) {
      bar->setVisible(item->checkState() == Qt::Checked);
    }
  });
  connect(reset, &QPushButton::clicked, this, [this] { ResetSelectedToolBar(); });
  connect(add, &QPushButton::clicked, this, [this] { AddSelectedCommand(); });
  connect(remove, &QPushButton::clicked, this, [this] { RemoveSelectedCommand(); });
  connect(move_left, &QPushButton::clicked, this, [this] { MoveSelectedCommand(-1); });
  connect(move_right, &QPushButton::clicked, this, [this] { MoveSelectedCommand(1); });
  connect(large_icons_, &QCheckBox::toggled, this, [this](bool on) { bars_.SetLargeIcons(on); });
  connect(tooltips_, &QCheckBox::toggled, this, [this](bool on) { bars_.SetShowTooltips(on); });
  // The Close button has the reject role, so its signal is rejected even though the dialog ends as
  // accepted.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::accept);
}

void CustomizeDialog::FillToolBars() {
  toolbars_->clear();
  target_bar_->clear();
  for (UINT id : bars_.ToolBarIds()) {
    QToolBar* bar = bars_.ToolBar(id);
    auto* item = new QListWidgetItem(bar->windowTitle(), toolbars_);
    item->setData(kRoleToolBar, id);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // isHidden tells the bar's own state; isVisible would also be false while the frame itself is
    // not shown.
    item->setCheckState(bar->isHidden() ? Qt::Unchecked : Qt::Checked);
    target_bar_->addItem(bar->windowTitle(), id);
  }
  if (toolbars_->count() > 0)
    toolbars_->setCurrentRow(0);
}

void CustomizeDialog::FillCommands(int category) {
  commands_->clear();
  const auto* menu = Resources().Menu(category_menu_);
  // A row of -1 means that no category is current; then, or without a menu, the list stays empty.
  if (menu == nullptr || category < 0)
    return;
  std::vector<const MenuItem*> popups;
  for (const auto& item : *menu) {
    if (item.IsPopup())
      popups.push_back(&item);
  }
  std::vector<std::pair<UINT, QString>> commands;
  std::set<UINT> seen;
  const auto count = static_cast<int>(popups.size());
  if (category < count) {
    CollectCommands(popups[static_cast<size_t>(category)]->items, commands, seen);
  } else if (category == count) {  // all commands
    CollectCommands(*menu, commands, seen);
    std::sort(commands.begin(), commands.end(),
              [](const auto& a, const auto& b) { return a.second < b.second; });
  } else if (category == count + 1) {  // the built-in menus, by name
    // Id 0 marks a row that names no command, which AddSelectedCommand ignores.
    for (const auto* popup : popups)
      commands.emplace_back(0, Plain(popup->text));
  } else {
    commands.emplace_back(0, Resources().String(kStrNewMenu));
  }
  // A camera window's categories are the menu of its bar, which has the bar's
  // number: its commands show the pictures they have on that bar.
  for (const auto& [id, text] : commands) {
    auto* item = new QListWidgetItem(Resources().CommandIcon(id, category_menu_), text, commands_);
    item->setData(kRoleCommand, id);
  }
}

void CustomizeDialog::AddSelectedCommand() {
  QListWidgetItem* item = commands_->currentItem();
  if (item == nullptr)
    return;
  const UINT command = item->data(kRoleCommand).toUInt();
  if (command == 0)
    return;
  bars_.AddButton(target_bar_->currentData().toUInt(), command);
}

// The command comes from the list on the Commands page, not from a button picked on the bar; the
// combo box says which bar loses it.
void CustomizeDialog::RemoveSelectedCommand() {
  QListWidgetItem* item = commands_->currentItem();
  if (item == nullptr)
    return;
  bars_.RemoveButton(target_bar_->currentData().toUInt(), item->data(kRoleCommand).toUInt());
}

// The command stays current in the list, so repeated clicks carry its button further along, one
// place each.
void CustomizeDialog::MoveSelectedCommand(int offset) {
  QListWidgetItem* item = commands_->currentItem();
  if (item == nullptr)
    return;
  bars_.MoveButton(target_bar_->currentData().toUInt(), item->data(kRoleCommand).toUInt(), offset);
}

// Works on the row chosen on the Toolbars page, which is independent of the combo box that the
// add, remove and move handlers use.
void CustomizeDialog::ResetSelectedToolBar() {
  QListWidgetItem* item = toolbars_->currentItem();
  if (item != nullptr)
    bars_.ResetToolBar(item->data(kRoleToolBar).toUInt());
}

}  // namespace ui
