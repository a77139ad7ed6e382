/*
 * Ties the picture, colour and flip controls to a settings record owned elsewhere and passes the
 * user's changes to the camera as they happen. SetParam fills the controls from the record, and
 * StoreValues reads them back without calling the camera. Gamma, contrast and saturation share one
 * path driven by a table: a moved slider or a typed number ends in ApplyPicture, which updates
 * slider, record and camera together. Until a record is set, the handlers do nothing.
 */
#include "camera_ui/widgets/image_adjust_page.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <array>

#include "camera_ui/core/camera_calls.h"
#include "camera_ui/core/slider_conversions.h"
#include "ui/controls/dialog_controls.h"
#include "ui/controls/image_slider_ctrl.h"
#include "ui/framework/data_exchange.h"

namespace camera_ui {
namespace {

constexpr UINT kPictureChannel = 189;
// Limits typed numbers only; the sliders take their range from the record.
constexpr std::pair<int, int> kPictureRange{-20, 20};

// The three senders differ in conversion and camera call but share one signature, so the table can
// hold them as plain function pointers.
void SendGamma(CameraCalls& calls, int type, int position) {
  calls.SetGamma(SliderToGamma(type, position));
}
void SendContrast(CameraCalls& calls, int type, int position) {
  calls.SetContrast(SliderToContrast(type, position));
}
void SendSaturation(CameraCalls& calls, int type, int position) {
  calls.SetSaturation(SliderToSaturation(type, position));
}

}  // namespace

// One of the three picture controls: its slider, its edit, its range in the
// record and its camera call.
struct PictureControl {
  int slider_id;
  int edit_id;
  // A pointer to member, so the constant table names the field without being tied to a particular
  // record.
  CameraRange CameraParam::*range;
  void (*send)(CameraCalls&, int type, int position);
};

namespace {

// The order must match the label texts in the constructor, which pairs them by row. The table has
// static lifetime, so references to its entries stay valid in the connected lambdas.
constexpr std::array kPictures{
    PictureControl{CImageAdjustPage::kGammaSlider, CImageAdjustPage::kGammaEdit,
                   &CameraParam::Gamma, &SendGamma},
    PictureControl{CImageAdjustPage::kContrastSlider, CImageAdjustPage::kContrastEdit,
                   &CameraParam::Contrast, &SendContrast},
    PictureControl{CImageAdjustPage::kSaturationSlider, CImageAdjustPage::kSaturationEdit,
                   &CameraParam::Saturation, &SendSaturation},
};

}  // namespace

CImageAdjustPage::CImageAdjustPage(QWidget* parent, CameraCalls& calls)
    : CCameraPage(parent), calls_(calls) {
  auto* adjust = MakeGroup(kGroup, QStringLiteral("Image Adjust"));
  auto* grid = new QGridLayout(adjust);
  // Only the saturation label needs an id of its own, because EnableSaturation greys it together
  // with its slider and edit.
  const std::array<std::pair<int, QString>, 3> texts{
      std::pair{0, QStringLiteral("Gamma:")}, std::pair{0, QStringLiteral("Contrast:")},
      std::pair{kSaturationText, QStringLiteral("Saturation:")}};
  for (int row = 0; row < 3; ++row) {
    const PictureControl& picture = kPictures[static_cast<std::size_t>(row)];
    auto* text = MakeText(texts[static_cast<std::size_t>(row)].first,
                          texts[static_cast<std::size_t>(row)].second);
    auto* slider = MakeSlider(picture.slider_id, kPictureChannel, kPictureChannel, true);
    auto* edit = MakeEdit(picture.edit_id, true);
    edit->setFixedWidth(kEditWidth);
    edit->installEventFilter(this);
    // Each picture takes two grid rows, the label above the slider and edit. Saturation, row 2,
    // fills grid rows 4 and 5, so the check boxes below start at 6.
    grid->addWidget(text, 2 * row, 0, 1, 2);
    grid->addWidget(slider, 2 * row + 1, 0);
    grid->addWidget(edit, 2 * row + 1, 1);
    // textEdited fires for typing but not for setText, so ShowSliderValue can rewrite the edit
    // without coming back through OnEditChanged.
    connect(edit, &QLineEdit::textEdited, this, [this, &picture] { OnEditChanged(picture); });
  }
  auto* enhancement = MakeCheck(kColorEnhancement, QStringLiteral("Color Enhancement"));
  auto* monochrome = MakeCheck(kMonochrome, QStringLiteral("Monochrome"));
  grid->addWidget(enhancement, 6, 0, 1, 2);
  grid->addWidget(monochrome, 7, 0, 1, 2);

  auto* flip = MakeGroup(kFlipGroup, QStringLiteral("Flip"));
  auto* flip_row = new QHBoxLayout(flip);
  auto* h_flip = MakeCheck(kHFlip, QStringLiteral("H Flip"));
  auto* v_flip = MakeCheck(kVFlip, QStringLiteral("V Flip"));
  flip_row->addWidget(h_flip);
  flip_row->addWidget(v_flip);

  auto* correction = MakeGroup(kBackCorrectionGroup, QStringLiteral("Back Correction"));
  auto* correction_row = new QHBoxLayout(correction);
  correction_row->addWidget(MakeCheck(kUseBackCorrection, QStringLiteral("Use Back Correction")));

  auto* page = new QVBoxLayout(this);
  page->addWidget(adjust);
  page->addWidget(flip);
  page->addWidget(correction);
  page->addStretch();

  // clicked comes from the user and not from setting the check state in code, so loading a record
  // sends nothing to the camera through these handlers.
  connect(enhancement, &QCheckBox::clicked, this, [this](bool on) {
    if (param_ == nullptr)
      return;
    param_->ColorEnhance.nValue = on ? 1 : 0;
    calls_.SetColorEnhancement(param_->ColorEnhance.nValue);
    // The box already has its new state when clicked arrives, so saturation follows it at once.
    EnableSaturation();
  });
  connect(h_flip, &QCheckBox::clicked, this, [this](bool on) {
    if (param_ == nullptr)
      return;
    param_->HMirror.nValue = on ? 1 : 0;
    // The first argument picks the direction: 0 for the horizontal flip, 1 for the vertical one.
    calls_.SetMirror(0, param_->HMirror.nValue);
  });
  connect(v_flip, &QCheckBox::clicked, this, [this](bool on) {
    if (param_ == nullptr)
      return;
    param_->VMirror.nValue = on ? 1 : 0;
    calls_.SetMirror(1, param_->VMirror.nValue);
  });
  connect(monochrome, &QCheckBox::clicked, this, [this](bool on) {
    if (param_ == nullptr)
      return;
    param_->Monochrome.nValue = on ? 1 : 0;
    calls_.SetMonochrome(param_->Monochrome.nValue);
  });
}

// Keeps the pointer for later changes, so the record must stay alive while it is set. Null
// detaches the page, leaving the controls as they are.
void CImageAdjustPage::SetParam(CameraParam* record) {
  param_ = record;
  if (param_ == nullptr)
    return;
  const CameraParam& p = *param_;
  for (const PictureControl& picture : kPictures) {
    const CameraRange& range = p.*picture.range;
    auto* slider = ControlAs<ui::CImageSliderCtrl>(picture.slider_id);
    slider->EnableSlider(range.bSupported);
    // The range goes in before the position, so the position is set against this record's limits
    // and not the previous ones.
    slider->SetRange(range.nMin, range.nMax, FALSE);
    slider->SetPos(range.nValue);
    ShowSliderValue(picture);
  }
  EnableControl(kColorEnhancement, p.ColorEnhance.bSupported != 0);
  CheckControl(kColorEnhancement, p.ColorEnhance.nValue != 0);
  // Has to follow the check above, since it reads the colour enhancement box and not the record.
  EnableSaturation();
  EnableControl(kUseBackCorrection, p.BackCorrection.bSupported != 0);
  EnableControl(kBackCorrectionGroup, p.BackCorrection.bSupported != 0);
  CheckControl(kUseBackCorrection, p.BackCorrection.nValue != 0);
  EnableControl(kHFlip, p.HMirror.bSupported != 0);
  EnableControl(kVFlip, p.VMirror.bSupported != 0);
  EnableControl(kMonochrome, p.Monochrome.bSupported != 0);
  // One supported direction is enough to enable the group; a disabled group would disable both
  // boxes inside it.
  EnableControl(kFlipGroup, p.HMirror.bSupported || p.VMirror.bSupported);
  CheckControl(kHFlip, p.HMirror.nValue != 0);
  CheckControl(kVFlip, p.VMirror.nValue != 0);
  CheckControl(kMonochrome, p.Monochrome.nValue != 0);
}

// Also makes this the page's current record, so later clicks and slider moves write into it.
void CImageAdjustPage::StoreValues(CameraParam* record) {
  param_ = record;
  if (param_ == nullptr)
    return;
  CameraParam& p = *param_;
  for (const PictureControl& picture : kPictures)
    (p.*picture.range).nValue = ControlAs<ui::CImageSliderCtrl>(picture.slider_id)->GetPos();
  p.ColorEnhance.nValue = IsChecked(kColorEnhancement) ? 1 : 0;
  p.BackCorrection.nValue = IsChecked(kUseBackCorrection) ? 1 : 0;
  p.HMirror.nValue = IsChecked(kHFlip) ? 1 : 0;
  p.VMirror.nValue = IsChecked(kVFlip) ? 1 : 0;
  p.Monochrome.nValue = IsChecked(kMonochrome) ? 1 : 0;
}

// Callers make sure that a record is set. Saturation needs both the camera's support and colour
// enhancement switched on.
void CImageAdjustPage::EnableSaturation() {
  const bool on = param_->Saturation.bSupported && IsChecked(kColorEnhancement);
  for (int id : {kSaturationText, kSaturationSlider, kSaturationEdit})
    EnableControl(id, on);
}

// Returns null for an id outside the table, which lets OnSliderMoved ignore other sliders.
const PictureControl* CImageAdjustPage::PictureOfSlider(int id) const {
  for (const PictureControl& picture : kPictures) {
    if (picture.slider_id == id)
      return &picture;
  }
  return nullptr;
}

const PictureControl* CImageAdjustPage::PictureOfEdit(int id) const {
  for (const PictureControl& picture : kPictures) {
    if (picture.edit_id == id)
      return &picture;
  }
  return nullptr;
}

// Takes the number from the slider, so unfinished or refused text in the edit is replaced by the
// value in force.
void CImageAdjustPage::ShowSliderValue(const PictureControl& picture) {
  auto* edit = ControlAs<QLineEdit>(picture.edit_id);
  edit->setText(QString::number(ControlAs<ui::CImageSliderCtrl>(picture.slider_id)->GetPos()));
}

// Needs a record. It leaves the edit alone, because rewriting the text during typing would disturb
// the user.
void CImageAdjustPage::ApplyPicture(const PictureControl& picture, int position) {
  auto* slider = ControlAs<ui::CImageSliderCtrl>(picture.slider_id);
  // The position is read back after setting, so the record and the camera get what the slider
  // really holds.
  slider->SetPos(position);
  (param_->*picture.range).nValue = slider->GetPos();
  picture.send(calls_, param_->nType, slider->GetPos());
}

void CImageAdjustPage::OnSliderMoved(int id, int position) {
  const PictureControl* picture = PictureOfSlider(id);
  if (picture == nullptr || param_ == nullptr)
    return;
  ApplyPicture(*picture, position);
  // A moved slider must refresh the edit itself, as ApplyPicture does not.
  ShowSliderValue(*picture);
}

void CImageAdjustPage::OnEditChanged(const PictureControl& picture) {
  if (param_ == nullptr)
    return;
  // Only a whole number of the range is applied: the rest is typing on its
  // way ("-") or a mistake the focus-out puts right.
  const auto parsed =
      ui::ParseIntField(ControlAs<QLineEdit>(picture.edit_id)->text(), kPictureRange);
  // Typing "25" first applies 2; the full number lies outside -20 to 20 and is not applied, so the
  // slider stays at 2 and leaving the edit shows 2 again.
  if (parsed.value)
    ApplyPicture(picture, *parsed.value);
}

// Only watches the focus leaving an edit; the event still goes on to the base class, so the edit
// handles it normally.
bool CImageAdjustPage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
      if (const PictureControl* picture = PictureOfEdit(ui::GetDlgCtrlID(*edit)))
        ShowSliderValue(*picture);
    }
  }
  return CCameraPage::eventFilter(watched, event);
}

}  // namespace camera_ui
