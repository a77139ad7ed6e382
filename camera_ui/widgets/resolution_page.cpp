/*
 * Edits the preview and capture resolutions of a camera record, with a lock that makes the two
 * lists follow each other. SetParam loads the record into the controls and StoreValues writes them
 * back; both keep the pointer, which OnLockClicked reads later, so the record has to outlive that
 * use. The lists are tied by index, which works because the constructor fills both with the same
 * function. While the lock is closed, paintEvent draws a bracket from it to each list.
 */
#include "camera_ui/widgets/resolution_page.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>

#include "ui/controls/control_messages.h"
#include "ui/controls/dialog_controls.h"
#include "ui/controls/handle_combo_box.h"
#include "ui/controls/hover_icon_button.h"
#include "ui/controls/sys_colors.h"

namespace camera_ui {
namespace {

constexpr UINT kLockIcon = 234;
constexpr UINT kLockPressedIcon = 233;
constexpr int kCentred = 0x0F00;
constexpr int kBracketPen = 3;
constexpr QSize kLockSize(32, 32);

}  // namespace

CResolutionPage::CResolutionPage(QWidget* parent, const std::function<int(HWND)>& fill_list)
    : CCameraPage(parent),
      preview_(new ui::CHandleComboBox(this)),
      capture_(new ui::CHandleComboBox(this)),
      lock_(new ui::CHoverIconButton(this)) {
  ui::SetDlgCtrlID(*preview_, kPreview);
  ui::SetDlgCtrlID(*capture_, kCapture);
  ui::SetDlgCtrlID(*lock_, kLock);
  // Sized first: the icon is placed in the button's size.
  lock_->setFixedSize(kLockSize);
  lock_->PreSubclassWindow(ui::BS_AUTOCHECKBOX | ui::BS_PUSHLIKE);
  lock_->SetIcons(kLockIcon, kCentred, kLockPressedIcon, 0);
  lock_->EnableCornerMarks(FALSE);
  // Without a fill function both lists stay empty, and SetParam then selects nothing.
  if (fill_list) {
    fill_list(preview_->GetSafeHwnd());
    fill_list(capture_->GetSafeHwnd());
  }

  // The lock stands left of the two lists, between them; the bracket runs
  // from it to each list.
  auto* grid = new QGridLayout(this);
  grid->setColumnMinimumWidth(0, kLockSize.width() + 16);
  grid->addWidget(new QLabel(QStringLiteral("Preview Resolution"), this), 0, 1);
  grid->addWidget(preview_, 1, 1);
  grid->addWidget(lock_, 2, 0, Qt::AlignCenter);
  grid->addWidget(new QLabel(QStringLiteral("Capture Resolution"), this), 3, 1);
  grid->addWidget(capture_, 4, 1);
  grid->setRowMinimumHeight(2, kLockSize.height());
  grid->setRowStretch(5, 1);
  grid->setColumnStretch(1, 1);

  // activated reports the user's choices and not setCurrentIndex, so the list changed by Follow
  // does not answer back.
  connect(preview_, &QComboBox::activated, this, [this] { Follow(*preview_, *capture_); });
  connect(capture_, &QComboBox::activated, this, [this] { Follow(*capture_, *preview_); });
  connect(lock_, &QPushButton::clicked, this, [this] { OnLockClicked(); });
}

bool CResolutionPage::Locked() const {
  return lock_->GetCheck() != 0;
}

void CResolutionPage::SetParam(CameraParam* record) {
  param_ = record;
  if (param_ == nullptr)
    return;
  // An index past the end selects nothing: a stored 5 in a list of 4 gives -1, and StoreValues
  // then leaves the 5 in the record.
  preview_->setCurrentIndex(param_->byPreviewRes < preview_->count() ? param_->byPreviewRes : -1);
  // A model whose resolutions may not differ shows the lock closed.
  lock_->SetCheck(param_->ResLock != 0 || param_->bResLockOptional == 0 ? 1 : 0);
  // Loading does not run Follow, so two differing stored values both show even under a closed
  // lock, until the user picks an entry or clicks the lock.
  capture_->setCurrentIndex(param_->byCaptureRes < capture_->count() ? param_->byCaptureRes : -1);
  update();
}

void CResolutionPage::StoreValues(CameraParam* record) {
  param_ = record;
  if (param_ == nullptr)
    return;
  param_->ResLock = Locked() ? 1 : 0;
  // Lists the library left empty choose nothing.
  if (preview_->currentIndex() >= 0)
    param_->byPreviewRes = static_cast<std::uint8_t>(preview_->currentIndex());
  if (capture_->currentIndex() >= 0)
    param_->byCaptureRes = static_cast<std::uint8_t>(capture_->currentIndex());
}

void CResolutionPage::Follow(ui::CHandleComboBox& from, ui::CHandleComboBox& to) {
  if (Locked())
    to.setCurrentIndex(from.currentIndex());
}

void CResolutionPage::OnLockClicked() {
  // The auto check box has already toggled itself when the click arrives, so a lock that is not
  // optional is closed again here.
  if (param_ != nullptr && param_->bResLockOptional == 0)
    lock_->SetCheck(1);
  // On closing, the preview list wins: with preview at 2 and capture at 0, capture becomes 2. On
  // opening, Follow changes nothing.
  Follow(*preview_, *capture_);
  update();
}

void CResolutionPage::paintEvent(QPaintEvent* event) {
  CCameraPage::paintEvent(event);
  if (!Locked())
    return;
  QPainter p(this);
  p.setPen(QPen(ui::SysColor(palette(), ui::COLOR_3DDKSHADOW), kBracketPen));
  const QRect lock = lock_->geometry();
  const int x = lock.center().x();
  const int preview_y = preview_->geometry().center().y();
  const int capture_y = capture_->geometry().center().y();
  // Each arm goes from the lock's edge to the middle height of a list, then across to that list's
  // left side. The positions are read at each paint, so the bracket follows the layout.
  p.drawLine(x, preview_y, x, lock.top());
  p.drawLine(x, preview_y, preview_->geometry().left(), preview_y);
  p.drawLine(x, capture_y, x, lock.bottom());
  p.drawLine(x, capture_y, capture_->geometry().left(), capture_y);
}

}  // namespace camera_ui
