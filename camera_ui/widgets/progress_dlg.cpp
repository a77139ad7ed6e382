/*
 * Keeps the text, range and cancel flags in members, so the owner can set them before or after the
 * controls exist: a setter stores its value and passes it to the bar once Create has made one, and
 * OnInitDialog applies what was stored. The bar shows either a per-cent or a busy snake; SetBusy
 * starts the snake and the next SetPos ends it. Both do nothing before Create.
 */
#include "camera_ui/widgets/progress_dlg.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>

#include "ui/controls/control_messages.h"
#include "ui/controls/dialog_controls.h"
#include "ui/controls/rich_progress_ctrl.h"

namespace {

constexpr int kBarWidth = 260;
constexpr int kBarHeight = 22;
// The bar's gradient, from its start to the position.
constexpr COLORREF kGradientStart = RGB(64, 128, 255);
constexpr COLORREF kGradientEnd = RGB(0, 200, 120);
// The busy bar's snake: a step of the range every tick.
constexpr int kBusyStep = 4;
constexpr int kBusyTickMs = 50;

}  // namespace

// Nothing to tell a frame when it ends: the owner destroys the dialog itself.
CProgressDlg::CProgressDlg(QWidget* parent) : CameraDialogBase(parent, nullptr, 0) {
  setObjectName(QStringLiteral("CProgressDlg"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

// OnInitDialog writes to progress_, so it runs after the controls are made, and before show() so
// that the dialog appears already placed and filled.
void CProgressDlg::Create() {
  auto* layout = new QHBoxLayout(this);
  progress_ = new ui::CRichProgressCtrl(this);
  ui::SetDlgCtrlID(*progress_, kProgressId);
  progress_->setMinimumSize(kBarWidth, kBarHeight);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  ui::SetDlgCtrlID(*cancel_, kCancelId);
  // Otherwise Enter would press Cancel, as QDialog does with an auto-default button.
  cancel_->setAutoDefault(false);
  connect(cancel_, &QPushButton::clicked, this, [this] { OnCancel(); });
  layout->addWidget(progress_, 1);
  layout->addWidget(cancel_);
  OnInitDialog();
  show();
}

void CProgressDlg::OnInitDialog() {
  if (QWidget* owner = parentWidget()) {
    adjustSize();
    move(owner->geometry().center() - rect().center());
  }
  progress_->SetColors({kGradientStart, kGradientEnd});
  progress_->SetRange(lower_, upper_);
  progress_->SetTextFormat(text_, ui::PBS_RICH_PERCENT);
  progress_->SetStaticEdge(true);
}

void CProgressDlg::SetText(const QString& text) {
  text_ = text == QLatin1String("Complete") ? text + QStringLiteral(": %d%%") : text;
  if (progress_ != nullptr)
    progress_->SetTextFormat(text_, ui::PBS_RICH_PERCENT);
}

void CProgressDlg::SetRange(int lower, int upper) {
  lower_ = lower;
  // SetRange(0, 0) gives 0 to 1 instead of an empty range.
  upper_ = upper <= 0 ? 1 : upper;
  if (progress_ != nullptr)
    progress_->SetRange(lower_, upper_);
}

void CProgressDlg::SetPos(int pos) {
  if (progress_ == nullptr)
    return;
  if (busy_) {
    busy_ = false;
    // The timer stops first, so no later tick shifts the position set below.
    busy_steps_->stop();
    progress_->ModifyStyle(ui::PBS_RICH_SNAKE, 0);
    progress_->SetTextFormat(text_, ui::PBS_RICH_PERCENT);
  }
  progress_->SetPos(pos);
  // Paints at once, without waiting for the owner to return to the event loop.
  progress_->repaint();
}

void CProgressDlg::SetBusy() {
  if (progress_ == nullptr || busy_)
    return;
  busy_ = true;
  progress_->ModifyStyle(0, ui::PBS_RICH_SNAKE);
  progress_->SetTextFormat(QStringLiteral("Wait a moment!"), ui::PBS_RICH_PERCENT);
  // Made at the first busy phase and reused. A step of 4 every 50 ms moves the snake by about 80
  // units a second.
  if (busy_steps_ == nullptr) {
    busy_steps_ = new QTimer(this);
    connect(busy_steps_, &QTimer::timeout, this, [this] { progress_->OffsetPos(kBusyStep); });
  }
  busy_steps_->start(kBusyTickMs);
  progress_->repaint();
}

void CProgressDlg::OnCancel() {
  // The dialog stays until its owner destroys it.
  if (cancel_allowed_)
    cancelled_ = true;
}
