#include "camera_ui/widgets/camera_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSizePolicy>

#include "ui/controls/control_messages.h"
#include "ui/controls/dialog_controls.h"
#include "ui/controls/image_slider_ctrl.h"
#include "ui/controls/mask_blit.h"
#include "ui/framework/message_map.h"

namespace camera_ui {
namespace {

const QColor kPageBrush(216, 231, 252);
constexpr UINT kThumb = 186;
constexpr UINT kThumbActive = 187;

template <class T>
T* WithId(T* control, int id) {
  ui::SetDlgCtrlID(*control, id);
  return control;
}

}  // namespace

CCameraPage::CCameraPage(QWidget* parent) : QWidget(parent) {
  QPalette light = palette();
  light.setColor(QPalette::Window, kPageBrush);
  setPalette(light);
  setAutoFillBackground(true);
}

CCameraPage::~CCameraPage() {
  // Nothing a control posted reaches a page that is going.
  ReleaseHandle();
}

QWidget* CCameraPage::Control(int id) const {
  for (QWidget* child : findChildren<QWidget*>()) {
    if (ui::GetDlgCtrlID(*child) == id)
      return child;
  }
  return nullptr;
}

bool CCameraPage::IsControlEnabled(int id) const {
  const QWidget* control = Control(id);
  return control != nullptr && control->isEnabled();
}

void CCameraPage::EnableControl(int id, bool enable) {
  if (QWidget* control = Control(id))
    control->setEnabled(enable);
}

void CCameraPage::CheckControl(int id, bool check) {
  if (auto* button = ControlAs<QAbstractButton>(id))
    button->setChecked(check);
}

void CCameraPage::SetRadio(int id, bool check) {
  auto* button = ControlAs<QAbstractButton>(id);
  if (button == nullptr)
    return;
  button->setAutoExclusive(false);
  button->setChecked(check);
  button->setAutoExclusive(true);
}

bool CCameraPage::IsChecked(int id) const {
  const auto* button = ControlAs<QAbstractButton>(id);
  return button != nullptr && button->isChecked();
}

ui::CImageSliderCtrl* CCameraPage::MakeSlider(int id, UINT channel, UINT active_channel,
                                              bool centre_mark) {
  auto* slider = WithId(new ui::CImageSliderCtrl(this), id);
  // The track's bitmap is drawn on a plain colour, its corner's: that colour
  // is left out, so the group box it sits in shows around the track, also
  // when the slider is greyed.
  slider->SetChannelBitmaps(channel, active_channel, TRUE, ui::kColorFromPixel, 0, 0);
  slider->SetThumbBitmaps(kThumb, kThumbActive, TRUE, ui::kColorFromPixel, 0, 0);
  slider->SetMargins(2, 3, 2, 0);
  slider->m_bCenterMark = centre_mark ? TRUE : FALSE;
  // The bitmap's width is the least the slider takes; a page's layout
  // stretches it along its row, so it ends where its group box does.
  slider->setMinimumWidth(slider->width());
  slider->setFixedHeight(slider->height());
  slider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return slider;
}

QLabel* CCameraPage::MakeText(int id, const QString& text) {
  return WithId(new QLabel(text, this), id);
}

QPushButton* CCameraPage::MakeButton(int id, const QString& text) {
  auto* button = WithId(new QPushButton(text, this), id);
  // Enter never presses a button of the camera pages.
  button->setAutoDefault(false);
  return button;
}

QRadioButton* CCameraPage::MakeRadio(int id, const QString& text) {
  return WithId(new QRadioButton(text, this), id);
}

QCheckBox* CCameraPage::MakeCheck(int id, const QString& text) {
  return WithId(new QCheckBox(text, this), id);
}

QLineEdit* CCameraPage::MakeEdit(int id, bool centred) {
  auto* edit = WithId(new QLineEdit(this), id);
  if (centred)
    edit->setAlignment(Qt::AlignCenter);
  // Edits keep their own colours on the page's blue.
  edit->setAutoFillBackground(true);
  return edit;
}

QComboBox* CCameraPage::MakeCombo(int id) {
  return WithId(new QComboBox(this), id);
}

QGroupBox* CCameraPage::MakeGroup(int id, const QString& title) {
  return WithId(new QGroupBox(title, this), id);
}

LRESULT CCameraPage::WindowProc(const platform::Message& message) {
  static const ui::MessageMap<CCameraPage> map{
      {ui::WM_SLIDER_MOVING, &CCameraPage::OnSliderMessage},
      {ui::WM_SLIDER_MOVED, &CCameraPage::OnSliderMessage},
  };
  if (auto result = map.Dispatch(*this, message))
    return *result;
  return ui::MessageWindow::WindowProc(message);
}

LRESULT CCameraPage::OnSliderMessage(WPARAM id, LPARAM position) {
  OnSliderMoved(static_cast<int>(id), static_cast<int>(position));
  return 0;
}

void CCameraPage::OnSliderMoved(int, int) {}

}  // namespace camera_ui
