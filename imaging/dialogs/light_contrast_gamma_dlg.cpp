/*
 * Adjusts brightness, contrast and gamma with three sliders while a preview follows. A slider move
 * arrives in OnSlider, which stores the position in that slider's field, rewrites the read-only
 * numbers and asks the base class to recompute. Apply and ShowValues both read those fields, never
 * the sliders, so a field must be set before either runs.
 */
#include "imaging/dialogs/light_contrast_gamma_dlg.h"

#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/controls/image_slider_ctrl.h"

namespace {

constexpr int kLightSlider = 1066;
constexpr int kContrastSlider = 1070;
constexpr int kGammaSlider = 1071;
constexpr int kLightText = 1068;
constexpr int kContrastText = 1073;
constexpr int kGammaText = 1069;

}  // namespace

CLightContrastGammaDlg::CLightContrastGammaDlg(QWidget* parent)
    : PreviewDialog(parent, QStringLiteral("Light/Contrast/Gamma")) {
  QFont larger = font();
  larger.setPointSizeF(larger.pointSizeF() * 9.0 / 8.0);
  setFont(larger);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(MakePictures());
  auto* grid = new QGridLayout;
  // The gamma start of 123 stands here, in OnInitDialog and as the field's default in the header;
  // change the three together.
  const struct {
    const char* label;
    int slider;
    int text;
    int minimum;
    int maximum;
    int position;
    bool centre_mark;
  } rows[] = {{"Lighten:", kLightSlider, kLightText, -100, 100, 0, true},
              {"Contrast:", kContrastSlider, kContrastText, -100, 100, 0, true},
              {"Gamma:", kGammaSlider, kGammaText, 0, 1000, 123, false}};
  int row = 0;
  for (const auto& r : rows) {
    grid->addWidget(new QLabel(QString::fromLatin1(r.label), this), row, 0);
    grid->addWidget(MakeSlider(r.slider, r.minimum, r.maximum, r.position, r.centre_mark), row, 1);
    QLineEdit* value = MakeEdit(r.text);
    value->setReadOnly(true);
    value->setAlignment(Qt::AlignCenter);
    value->setMaximumWidth(60);
    grid->addWidget(value, row, 2);
    ++row;
  }
  grid->setColumnStretch(1, 1);
  layout->addLayout(grid);
  AddButtonRow(*layout);
}

// Opening resets all three values, so whatever a caller put in the fields before is replaced.
void CLightContrastGammaDlg::OnInitDialog() {
  lighten = 0;
  contrast = 0;
  gamma_position = 123;
  ItemAs<ui::CImageSliderCtrl>(kLightSlider)->SetPos(0);
  ItemAs<ui::CImageSliderCtrl>(kContrastSlider)->SetPos(0);
  ItemAs<ui::CImageSliderCtrl>(kGammaSlider)->SetPos(123);
  ShowValues();
  ShowPictures();
}

void CLightContrastGammaDlg::ShowValues() {
  ItemAs<QLineEdit>(kLightText)->setText(QString::number(lighten));
  ItemAs<QLineEdit>(kContrastText)->setText(QString::number(contrast));
  // Two decimals show every slider step: position 123 reads 1.23 and position 124 reads 1.24.
  ItemAs<QLineEdit>(kGammaText)
      ->setText(QString::asprintf(
          "%2.2f", static_cast<double>(imaging::PreviewGamma(static_cast<int>(gamma_position)))));
}

// The order counts: gamma works on pixels that Light has already shifted and clamped, so swapping
// the calls gives another picture.
void CLightContrastGammaDlg::Apply(CxImage& picture) {
  picture.Light(lighten, contrast);
  picture.Gamma(imaging::PreviewGamma(static_cast<int>(gamma_position)));
}

void CLightContrastGammaDlg::OnSlider(int id, int position) {
  if (id == kLightSlider)
    lighten = position;
  else if (id == kContrastSlider)
    contrast = position;
  else if (id == kGammaSlider)
    gamma_position = position;
  ShowValues();
  Recompute();
}
