/*
 * Keeps dialog control ids and group marks as dynamic properties on ordinary widgets and finds
 * controls by them. GetDlgItem searches at any depth below the dialog, whereas NextDlgGroupItem
 * looks at widgets that share one parent. A group is not stored: each call works it out from the
 * start marks and the siblings' order.
 */
#include "ui/controls/dialog_controls.h"

#include <QPushButton>
#include <QVariant>
#include <QWidget>
#include <vector>

namespace ui {
namespace {

constexpr char kIdProperty[] = "orvexDlgCtrlId";
constexpr char kGroupProperty[] = "orvexGroupStart";

// The control's siblings that a dialog walk visits, in creation order.
std::vector<QWidget*> Siblings(const QWidget& control) {
  std::vector<QWidget*> list;
  const QWidget* parent = control.parentWidget();
  if (parent == nullptr)
    return list;
  for (QObject* child : parent->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (widget != nullptr && !widget->isWindow())
      list.push_back(widget);
  }
  return list;
}

}  // namespace

void SetDlgCtrlID(QWidget& control, int id) {
  control.setProperty(kIdProperty, id);
}

int GetDlgCtrlID(const QWidget& control) {
  return control.property(kIdProperty).toInt();
}

QWidget* GetDlgItem(const QWidget& dialog, int id) {
  // Widgets without an id also report 0, so a search for 0 would return the first of them.
  if (id == 0)
    return nullptr;
  for (QWidget* child : dialog.findChildren<QWidget*>()) {
    if (GetDlgCtrlID(*child) == id)
      return child;
  }
  return nullptr;
}

QPushButton* MakeClickOnlyButton(QWidget* parent, int id, const QString& text) {
  auto* button = new QPushButton(text, parent);
  SetDlgCtrlID(*button, id);
  button->setAutoDefault(false);
  return button;
}

void SetGroupStart(QWidget& control, bool starts_group) {
  control.setProperty(kGroupProperty, starts_group);
}

bool IsGroupStart(const QWidget& control) {
  return control.property(kGroupProperty).toBool();
}

QWidget* NextDlgGroupItem(const QWidget& control) {
  const std::vector<QWidget*> siblings = Siblings(control);
  std::size_t self = siblings.size();
  for (std::size_t i = 0; i < siblings.size(); ++i) {
    if (siblings[i] == &control)
      self = i;
  }
  if (self == siblings.size())
    return nullptr;
  // The group around the control: back to its start, forward to the next start.
  std::size_t first = self;
  while (first > 0 && !IsGroupStart(*siblings[first]))
    --first;
  std::size_t end = self + 1;
  while (end < siblings.size() && !IsGroupStart(*siblings[end]))
    ++end;
  const std::size_t size = end - first;
  for (std::size_t step = 1; step < size; ++step) {
    // With a group at indexes 2 to 4 and the control at 3, size is 3: step 1 gives 2 + 2 % 3 = 4,
    // step 2 gives 2 + 3 % 3 = 2.
    QWidget* candidate = siblings[first + (self - first + step) % size];
    // Visibility is asked relative to the parent, so the walk also works while the dialog itself
    // is not shown.
    if (candidate->isVisibleTo(candidate->parentWidget()) &&
        !candidate->testAttribute(Qt::WA_Disabled))
      return candidate;
  }
  return const_cast<QWidget*>(&control);
}

}  // namespace ui
