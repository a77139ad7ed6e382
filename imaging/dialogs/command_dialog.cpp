/*
 * Provides the shared life cycle and control factory of the command dialogs. A derived constructor
 * creates its controls with numeric ids and binds fields to members through ddx. The first show
 * copies members to fields and then calls OnInitDialog; OK calls OnOK and then copies fields back
 * to members. Cancel goes straight to reject, so the fields are not read.
 */
#include "imaging/dialogs/command_dialog.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "ui/controls/hover_icon_button.h"
#include "ui/resources/resource_ids.h"

namespace imaging {
namespace {

constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdThird = 3;
constexpr UINT kIconOk = ui::res::IDI_DIALOG_OK;
constexpr UINT kIconCancel = ui::res::IDI_DIALOG_CANCEL;
constexpr UINT kIconThird = ui::res::IDI_DIALOG_MORE;
constexpr int kIconLeft = 0x100;
// The buttons keep one size, as in the dialog templates (50 x 14 units).
constexpr QSize kButtonSize(88, 26);

QPushButton* MakeButton(QWidget* parent, CommandDialog::Buttons kind, int id, const QString& text,
                        UINT icon) {
  QPushButton* button = nullptr;
  if (kind == CommandDialog::Buttons::kIcons) {
    auto* icon_button = new ui::CHoverIconButton(parent);
    icon_button->setText(text);
    icon_button->setFixedSize(kButtonSize);
    icon_button->SetIcons(icon, kIconLeft, 0, 0);
    button = icon_button;
  } else {
    button = new QPushButton(text, parent);
    // A plain button may grow with a long caption, while an icon button above is fixed at this
    // size.
    button->setMinimumSize(kButtonSize);
  }
  ui::SetDlgCtrlID(*button, id);
  return button;
}

}  // namespace

CommandDialog::CommandDialog(QWidget* parent, const QString& caption) : QDialog(parent) {
  setWindowTitle(caption);
}

void CommandDialog::accept() {
  // OnOK runs before the fields are read, so bound members still hold their older values there
  // unless it calls ddx itself. A bound member that OnOK changes must also be written back with
  // ToControls, or the read below overwrites it with the field's text.
  if (!OnOK())
    return;
  if (!ddx.FromControls())
    return;
  QDialog::accept();
}

QPushButton* CommandDialog::AddButtonRow(QBoxLayout& layout, Buttons kind, const QString& third) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  QPushButton* ok = MakeButton(this, kind, kIdOk, QStringLiteral("OK"), kIconOk);
  // Makes Enter press OK while the focus is in a field.
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &CommandDialog::accept);
  row->addWidget(ok);
  QPushButton* cancel = MakeButton(this, kind, kIdCancel, QStringLiteral("Cancel"), kIconCancel);
  connect(cancel, &QPushButton::clicked, this, &CommandDialog::reject);
  row->addWidget(cancel);
  QPushButton* third_button = nullptr;
  if (!third.isEmpty()) {
    third_button = MakeButton(this, kind, kIdThird, third, kIconThird);
    // Push buttons in a QDialog are auto-default and would take Enter over from OK while they have
    // the focus.
    third_button->setAutoDefault(false);
    row->addWidget(third_button);
  }
  layout.addLayout(row);
  return third_button;
}

QLineEdit* CommandDialog::MakeEdit(int id) {
  auto* edit = new QLineEdit(this);
  ui::SetDlgCtrlID(*edit, id);
  return edit;
}

QRadioButton* CommandDialog::MakeRadio(int id, const QString& text) {
  auto* radio = new QRadioButton(text, this);
  ui::SetDlgCtrlID(*radio, id);
  return radio;
}

QCheckBox* CommandDialog::MakeCheck(int id, const QString& text) {
  auto* check = new QCheckBox(text, this);
  ui::SetDlgCtrlID(*check, id);
  return check;
}

QComboBox* CommandDialog::MakeList(int id, const QStringList& items) {
  auto* list = new QComboBox(this);
  list->addItems(items);
  ui::SetDlgCtrlID(*list, id);
  return list;
}

QPushButton* CommandDialog::MakePushButton(int id, const QString& text) {
  auto* button = new QPushButton(text, this);
  button->setAutoDefault(false);
  ui::SetDlgCtrlID(*button, id);
  return button;
}

bool CommandDialog::IsChecked(int id) const {
  // QAbstractButton is the common base of radio buttons and check boxes, so one lookup serves
  // both. An id that is not found counts as unchecked.
  const auto* button = ItemAs<QAbstractButton>(id);
  return button != nullptr && button->isChecked();
}

void CommandDialog::SetChecked(int id, bool checked) {
  if (auto* button = ItemAs<QAbstractButton>(id))
    button->setChecked(checked);
}

// Turns a radio group into an index: with ids {a, b, c} and b checked, a is passed over and the
// result is 1.
int CommandDialog::CheckedPosition(std::initializer_list<int> ids) const {
  int position = 0;
  for (int id : ids) {
    if (IsChecked(id))
      return position;
    ++position;
  }
  return -1;
}

void CommandDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Qt sends a show event each time the dialog is shown again; without this guard a later one
  // would overwrite what the user has entered.
  if (initialised_)
    return;
  initialised_ = true;
  ddx.ToControls();
  // Runs after ToControls, so start-up code can override what the members put into the fields.
  OnInitDialog();
}

}  // namespace imaging
