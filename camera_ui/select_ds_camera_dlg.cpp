#include "camera_ui/select_ds_camera_dlg.h"

#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "camera_ui/ds_camera_calls.h"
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
  // Room for a device name of usual length before the dialog is laid out (it
  // is filled only once shown); longer names widen the list, not the dialog.
  combo_->setMinimumContentsLength(24);
  combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  auto* layout = new QVBoxLayout(this);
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
