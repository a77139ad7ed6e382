/*
 * Keeps one angle in step across a slider, a digits-only field and two quarter-turn buttons, and
 * rotates the preview by it. A slider move arrives in OnSlider and typing in OnAngleEdited; both
 * store the angle and call Recompute. Turn moves the slider and sends the slider's own message
 * instead of setting the angle itself. Three hidden controls are set when the dialog opens and
 * read back into members, but Apply passes fixed values to the kit.
 */
#include "imaging/dialogs/rotate_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/controls/control_messages.h"
#include "ui/controls/image_slider_ctrl.h"
#include "ui/resources/artwork.h"

namespace {

constexpr int kAngleSlider = 1083;
constexpr int kAngle = 1000;
constexpr int kTurnLeft = 1082;
constexpr int kTurnRight = 1031;
constexpr UINT kTurnLeftIcon = 214;
constexpr UINT kTurnRightIcon = 215;
constexpr int kInterpolationList = 1019;
constexpr int kOverflowList = 1020;
constexpr int kKeepSize = 1002;
constexpr int kButtonSide = 32;

QToolButton* TurnButton(QWidget* parent, int id, UINT icon, const QString& tip) {
  auto* button = new QToolButton(parent);
  button->setIcon(ui::res::Icon(icon));
  button->setIconSize(QSize(kButtonSide, kButtonSide));
  button->setAutoRaise(true);
  button->setToolTip(tip);
  ui::SetDlgCtrlID(*button, id);
  return button;
}

}  // namespace

CRotateDlg::CRotateDlg(QWidget* parent) : PreviewDialog(parent, QStringLiteral("Rotate")) {
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(MakePictures());

  auto* controls = new QHBoxLayout;
  QToolButton* left = TurnButton(this, kTurnLeft, kTurnLeftIcon, QStringLiteral("90° left"));
  QToolButton* right = TurnButton(this, kTurnRight, kTurnRightIcon, QStringLiteral("90° right"));
  controls->addWidget(left);
  controls->addWidget(MakeSlider(kAngleSlider, 0, 360, 0, true), 1);
  controls->addWidget(right);
  QLineEdit* angle_edit = MakeEdit(kAngle);
  angle_edit->setAlignment(Qt::AlignCenter);
  angle_edit->setMaximumWidth(60);
  // The pattern also accepts an empty string, so the field can be cleared while typing. It blocks
  // signs and decimal points but sets no upper limit: 999 gets past it.
  angle_edit->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), angle_edit));
  controls->addWidget(angle_edit);
  controls->addWidget(new QLabel(QStringLiteral("°"), this));
  layout->addLayout(controls);

  // Kept for the values they give; the user never sees them.
  QComboBox* methods = MakeList(
      kInterpolationList, {QStringLiteral("Nearest neighbour"), QStringLiteral("Bilinear"),
                           QStringLiteral("Bicubic (hard)"), QStringLiteral("Bicubic 2 (soft)"),
                           QStringLiteral("BSpline (blur)"), QStringLiteral("Lanzcos (sharp)"),
                           QStringLiteral("Hermite")});
  QComboBox* overflows = MakeList(
      kOverflowList,
      {QStringLiteral("Background (or [0,0] color)"), QStringLiteral("Background (or Black)"),
       QStringLiteral("Background (or White)"), QStringLiteral("Wrap"), QStringLiteral("Repeat"),
       QStringLiteral("Mirror"), QStringLiteral("Transparent")});
  QCheckBox* keep = MakeCheck(kKeepSize, QStringLiteral("Keep original size"));
  // OnInitDialog and ReadHiddenControls look these up by id, so they must exist although they are
  // not shown. The casts give the braced list a single element type, which the loop needs.
  for (QWidget* hidden : {static_cast<QWidget*>(methods), static_cast<QWidget*>(overflows),
                          static_cast<QWidget*>(keep)}) {
    hidden->setEnabled(false);
    hidden->hide();
  }
  AddButtonRow(*layout);

  ddx.Text(angle_edit, angle, std::pair{0.0f, 360.0f});
  // A left turn is given as 270, the same direction as 90 back: from 90 it leads to 360, which
  // points the same way as 0.
  connect(left, &QToolButton::clicked, this, [this] { Turn(270); });
  connect(right, &QToolButton::clicked, this, [this] { Turn(90); });
  // Qt emits textEdited for typing only, not for setText, so writing the field from code does not
  // call OnAngleEdited again.
  connect(angle_edit, &QLineEdit::textEdited, this,
          [this](const QString& text) { OnAngleEdited(text); });
}

// Starts from 0 each time, whatever the angle member held before. Index 1 is "Bilinear" in the
// first list and "Background (or Black)" in the second, matching what Apply passes. The pictures
// come last, once the angle is set.
void CRotateDlg::OnInitDialog() {
  angle = 0.0f;
  ItemAs<QComboBox>(kInterpolationList)->setCurrentIndex(1);
  ItemAs<QComboBox>(kOverflowList)->setCurrentIndex(1);
  SetChecked(kKeepSize, false);
  ItemAs<ui::CImageSliderCtrl>(kAngleSlider)->SetPos(0);
  ddx.ToControls();
  ShowPictures();
}

void CRotateDlg::ReadHiddenControls() {
  interpolation = ItemAs<QComboBox>(kInterpolationList)->currentIndex();
  overflow = ItemAs<QComboBox>(kOverflowList)->currentIndex();
  keep_size = IsChecked(kKeepSize);
}

void CRotateDlg::Apply(CxImage& picture) {
  ReadHiddenControls();
  const RGBQUAD black{0, 0, 0, 0};
  // The angle takes the same conversion as the slider position, so picture and slider agree. With
  // no destination image the result replaces the picture itself.
  picture.Rotate2(static_cast<float>(imaging::RotateSliderPosition(angle)), nullptr, IM_BILINEAR,
                  OM_BACKGROUND, &black, true, false);
}

void CRotateDlg::OnSlider(int id, int position) {
  if (id == kAngleSlider) {
    angle = static_cast<float>(position);
    ddx.ToControls();
  }
  Recompute();
}

void CRotateDlg::Turn(int quarter_degrees) {
  auto* slider = ItemAs<ui::CImageSliderCtrl>(kAngleSlider);
  // The position is read back after SetPos, so the message carries what the slider really holds.
  slider->SetPos(imaging::TurnSlider(slider->GetPos(), quarter_degrees));
  SendMessage(GetSafeHwnd(), ui::WM_SLIDER_MOVED, kAngleSlider, slider->GetPos());
}

void CRotateDlg::OnAngleEdited(const QString& text) {
  angle = imaging::RotateAngleOfText(text.toStdString());
  ItemAs<ui::CImageSliderCtrl>(kAngleSlider)->SetPos(imaging::RotateSliderPosition(angle));
  Recompute();
  ddx.ToControls();
}

bool CRotateDlg::OnOK() {
  // The angle needs no reading here, because OnSlider and OnAngleEdited have already stored it.
  ReadHiddenControls();
  return true;
}
