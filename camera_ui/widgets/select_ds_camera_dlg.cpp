#include "camera_ui/widgets/select_ds_camera_dlg.h"

#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "camera_ui/core/ds_camera_calls.h"
#include "ui/controls/dialog_controls.h"
#include "ui/controls/handle_combo_box.h"
#include "ui/framework/dialog_service.h"

CSelectDSCameraDlg::CSelectDSCameraDlg(camera_ui::DSCameraCalls& calls, QWidget* parent)
    : QDialog(parent),
      calls_(calls),
      combo_(new ui::CHandleComboBox(this)),
      ok_(new QPushButton(QStringLiteral("OK"), this)) {
  setObjectName(QStringLiteral("CSelectDSCameraDlg"));
  setWindowTitle(QStringLiteral("Select DSCamera"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  ui::SetDlgCtrlID(*combo_, kComboId);
  ui::SetDlgCtrlID(*ok_, ui::IDOK);
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &CSelectDSCameraDlg::accept);
  // OK opens the chosen device: without one it has nothing to do.
  ok_->setEnabled(false);
  connect(combo_, &QComboBox::currentIndexChanged, this,
          [this](int index) { ok_->setEnabled(index >= 0); });
  // Room for a device name of usual length before the dialog is laid out (it
  // is filled only once shown); a longer name widens the list to show it.
  combo_->setMinimumContentsLength(24);
  combo_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  auto* layout = new QVBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetMinimumSize);
  layout->addWidget(combo_);
  layout->addWidget(ok_, 0, Qt::AlignRight);
}

void CSelectDSCameraDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous())
    OnInitDialog();
}

void CSelectDSCameraDlg::OnInitDialog() {
  SendMessage(combo_->GetSafeHwnd(), CB_RESETCONTENT, 0, 0);
  calls_.Registerpixel(combo_->GetSafeHwnd());
  // The first device is the likely one; the user can still pick another.
  SendMessage(combo_->GetSafeHwnd(), CB_SETCURSEL, 0, 0);
  ok_->setEnabled(combo_->currentIndex() >= 0);
  // The names came after the dialog was laid out: it grows to show them.
  adjustSize();
}

void CSelectDSCameraDlg::accept() {
  index_ = static_cast<int>(SendMessage(combo_->GetSafeHwnd(), CB_GETCURSEL, 0, 0));
  QDialog::accept();
}

QString VideoDeviceName(camera_ui::DSCameraCalls& calls, int index) {
  // The library lists its devices into a combo box only.
  ui::CHandleComboBox names;
  calls.Registerpixel(names.GetSafeHwnd());
  return index >= 0 && index < names.count() ? names.itemText(index) : QString();
}

std::optional<int> SelectVideoDevice(camera_ui::DSCameraCalls& calls, QWidget* parent) {
  CSelectDSCameraDlg dialog(calls, parent);
  if (ui::Dialogs().DoModal(dialog) != ui::IDOK)
    return std::nullopt;
  // OK without a choice is no choice: no window opens on "no device".
  if (dialog.GetIndex() < 0)
    return std::nullopt;
  return dialog.GetIndex();
}
