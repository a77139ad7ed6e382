#include "camera_ui/widgets/select_camera_dlg.h"

#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "ui/controls/dialog_controls.h"
#include "ui/controls/handle_combo_box.h"
#include "ui/framework/dialog_service.h"
#include "ui/resources/string_table.h"

namespace {

constexpr UINT kStrColorCamera = 61457;
constexpr UINT kStrMonochromeCamera = 61458;
constexpr UINT kStrKrxColor = 61461;
constexpr UINT kStrKrxChs = 61462;

// A model whose monochrome and colour variants share one USB identity.
struct VariantPair {
  int monochrome;
  int colour;
};
constexpr VariantPair kVariantPairs[] = {{18, 3}, {12, 13}, {17, 23}};
// Two listed cameras that are driven as one id either way.
constexpr int kKrxType = 8;

const VariantPair* PairOf(int type) {
  for (const VariantPair& pair : kVariantPairs) {
    if (pair.monochrome == type || pair.colour == type)
      return &pair;
  }
  return nullptr;
}

}  // namespace

CSelectCameraDlg::CSelectCameraDlg(QWidget* parent)
    : QDialog(parent), combo_(new ui::CHandleComboBox(this)), ok_(new QPushButton("OK", this)) {
  setObjectName(QStringLiteral("CSelectCameraDlg"));
  setWindowTitle(QStringLiteral("Select Camera"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  ui::SetDlgCtrlID(*combo_, kComboId);
  ui::SetDlgCtrlID(*ok_, ui::IDOK);
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &CSelectCameraDlg::accept);
  // OK takes the chosen camera: without one it has nothing to take.
  ok_->setEnabled(false);
  connect(combo_, &QComboBox::currentIndexChanged, this,
          [this](int index) { ok_->setEnabled(index >= 0); });
  // The list is as wide as its longest name.
  combo_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  auto* layout = new QVBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetMinimumSize);
  layout->addWidget(combo_);
  layout->addWidget(ok_, 0, Qt::AlignRight);
}

bool CSelectCameraDlg::NeedsChoice() const {
  return PairOf(type_) != nullptr || type_ == kKrxType;
}

void CSelectCameraDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous())
    OnInitDialog();
}

void CSelectCameraDlg::OnInitDialog() {
  SendMessage(combo_->GetSafeHwnd(), CB_RESETCONTENT, 0, 0);
  if (PairOf(type_) != nullptr) {
    combo_->addItem(ui::res::LoadString(kStrMonochromeCamera));
    combo_->addItem(ui::res::LoadString(kStrColorCamera));
  } else if (type_ == kKrxType) {
    combo_->addItem(ui::res::LoadString(kStrKrxColor));
    combo_->addItem(ui::res::LoadString(kStrKrxChs));
  }
  combo_->setCurrentIndex(combo_->count() > 0 ? 0 : -1);
  ok_->setEnabled(combo_->currentIndex() >= 0);
  // The names came after the dialog was laid out: it grows to show them.
  adjustSize();
}

void CSelectCameraDlg::accept() {
  if (const VariantPair* pair = PairOf(type_))
    type_ = combo_->currentIndex() == 1 ? pair->colour : pair->monochrome;
  QDialog::accept();
}
