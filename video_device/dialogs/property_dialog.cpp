/*
 * Builds one editor for each control in the order of Controls(), and keeps editors_ in that same
 * order, so the index captured by a signal handler names both the editor and its control. A user's
 * edit goes through Edited to the model's Set. When Set returns false, or after the defaults are
 * restored, ShowValues copies the model's values into the editors again. OK only closes the
 * dialog, because the edits have been passed on already.
 */
#include "video_device/dialogs/property_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace video_device {

PropertyDialog::PropertyDialog(CameraProperties& properties, QWidget* parent)
    : QDialog(parent), properties_(properties) {
  setWindowTitle(tr("Properties"));
  auto* form = new QFormLayout;
  for (std::size_t i = 0; i < properties.Controls().size(); ++i) {
    QWidget* editor = MakeEditor(i);
    editors_.push_back(editor);
    form->addRow(QString::fromStdString(properties.Controls()[i].name), editor);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  QPushButton* defaults = buttons->addButton(tr("Default"), QDialogButtonBox::ResetRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(defaults, &QPushButton::clicked, this, &PropertyDialog::RestoreDefaults);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  ShowValues();
}

QWidget* PropertyDialog::MakeEditor(std::size_t index) {
  const CameraControl& control = properties_.Controls()[index];
  QWidget* editor = nullptr;
  switch (control.kind) {
    case CameraControl::Kind::kBoolean: {
      auto* box = new QCheckBox(this);
      connect(box, &QCheckBox::toggled, this,
              [this, index](bool on) { Edited(index, on ? 1 : 0); });
      editor = box;
      break;
    }
    case CameraControl::Kind::kMenu: {
      auto* list = new QComboBox(this);
      for (const auto& [value, name] : control.menu)
        list->addItem(QString::fromStdString(name), value);
      // activated follows only a user's choice, so filling the list sends nothing. The value comes
      // from the item data because menu values may have gaps: with values 0 and 2, row 1 sends 2.
      connect(list, &QComboBox::activated, this,
              [this, index, list](int row) { Edited(index, list->itemData(row).toInt()); });
      editor = list;
      break;
    }
    case CameraControl::Kind::kInteger: {
      auto* spin = new QSpinBox(this);
      // Set before the signal is connected: a minimum of 10 moves the new spin box from 0 to 10
      // here, and that must not reach Edited.
      spin->setRange(control.minimum, control.maximum);
      spin->setSingleStep(control.step);
      connect(spin, &QSpinBox::valueChanged, this, [this, index](int v) { Edited(index, v); });
      editor = spin;
      break;
    }
  }
  editor->setObjectName(QStringLiteral("control%1").arg(control.id));
  return editor;
}

void PropertyDialog::Edited(std::size_t index, std::int32_t value) {
  // A refusal was told to the user; the editor goes back to the camera's value.
  if (!properties_.Set(index, value))
    ShowValues();
}

void PropertyDialog::RestoreDefaults() {
  properties_.RestoreDefaults();
  ShowValues();
}

// Escape and closing the window also arrive here, so they revert like the Cancel button.
void PropertyDialog::reject() {
  properties_.Revert();
  QDialog::reject();
}

void PropertyDialog::ShowValues() {
  for (std::size_t i = 0; i < editors_.size(); ++i) {
    const CameraControl& control = properties_.Controls()[i];
    // setChecked and setValue emit the signals connected in MakeEditor; unblocked, merely showing
    // a value would send it to the camera through Edited.
    const QSignalBlocker quiet(editors_[i]);
    if (auto* box = qobject_cast<QCheckBox*>(editors_[i]))
      box->setChecked(control.value != 0);
    else if (auto* list = qobject_cast<QComboBox*>(editors_[i]))
      list->setCurrentIndex(list->findData(control.value));
    else if (auto* spin = qobject_cast<QSpinBox*>(editors_[i]))
      spin->setValue(control.value);
  }
}

}  // namespace video_device
