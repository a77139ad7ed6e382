#include "imaging/dialogs/colorize_dlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "imaging/algorithms/dialog_values.h"
#include "ui/framework/dialog_service.h"

namespace {

constexpr int kHsl = 1005;
constexpr int kRgb = 1006;

}  // namespace

CColorizeDlg::CColorizeDlg(QWidget* parent) : CommandDialog(parent, QStringLiteral("Colorize")) {
  auto* layout = new QVBoxLayout(this);
  auto* modes = new QHBoxLayout;
  modes->addWidget(MakeRadio(kHsl, QStringLiteral("HSL")));
  modes->addWidget(MakeRadio(kRgb, QStringLiteral("RGB")));
  modes->addStretch();
  layout->addLayout(modes);

  auto* hsl = new QGroupBox(QStringLiteral("HSL"), this);
  auto* hsl_grid = new QGridLayout(hsl);
  QLineEdit* hue_edit = MakeEdit(1000);
  QLineEdit* saturation_edit = MakeEdit(1001);
  QLineEdit* blend_edit = MakeEdit(1007);
  hsl_grid->addWidget(new QLabel(QStringLiteral("Hue [0 ... 255]"), hsl), 0, 0);
  hsl_grid->addWidget(hue_edit, 0, 1);
  hsl_grid->addWidget(new QLabel(QStringLiteral("Saturation [0 ... 255]"), hsl), 1, 0);
  hsl_grid->addWidget(saturation_edit, 1, 1);
  hsl_grid->addWidget(new QLabel(QStringLiteral("Blend [%]"), hsl), 2, 0);
  hsl_grid->addWidget(blend_edit, 2, 1);

  auto* rgb = new QGroupBox(QStringLiteral("RGB"), this);
  auto* rgb_grid = new QGridLayout(rgb);
  QLineEdit* red_edit = MakeEdit(1002);
  QLineEdit* green_edit = MakeEdit(1003);
  QLineEdit* blue_edit = MakeEdit(1004);
  rgb_grid->addWidget(new QLabel(QStringLiteral("Red [-255 ... 255]"), rgb), 0, 0);
  rgb_grid->addWidget(red_edit, 0, 1);
  rgb_grid->addWidget(new QLabel(QStringLiteral("Green [-255 ... 255]"), rgb), 1, 0);
  rgb_grid->addWidget(green_edit, 1, 1);
  rgb_grid->addWidget(new QLabel(QStringLiteral("Blue [-255 ... 255]"), rgb), 2, 0);
  rgb_grid->addWidget(blue_edit, 2, 1);

  auto* groups = new QHBoxLayout;
  groups->addWidget(hsl);
  groups->addWidget(rgb);
  layout->addLayout(groups);
  QPushButton* colors = AddButtonRow(*layout, Buttons::kIcons, QStringLiteral("Colors..."));
  connect(colors, &QPushButton::clicked, this, [this] { OnColors(); });

  ddx.Text(hue_edit, hue);
  ddx.Text(saturation_edit, saturation);
  ddx.Text(blend_edit, blend);
  ddx.Text(red_edit, red);
  ddx.Text(green_edit, green);
  ddx.Text(blue_edit, blue);
}

void CColorizeDlg::OnInitDialog() {
  SetChecked(kHsl, true);
}

bool CColorizeDlg::OnOK() {
  mode = IsChecked(kHsl) ? 1 : 0;
  return true;
}

void CColorizeDlg::OnColors() {
  if (!ddx.FromControls())
    return;
  const bool hsl = IsChecked(kHsl);
  const COLORREF start = imaging::ColorizePickerStart(hsl, hue, saturation, red, green, blue);
  const std::optional<QColor> chosen =
      ui::Dialogs().ColorDialog(this, QColor(GetRValue(start), GetGValue(start), GetBValue(start)));
  if (!chosen)
    return;
  if (hsl) {
    const imaging::HueSaturation picked = imaging::HueSaturationOf(
        RGB(static_cast<BYTE>(chosen->red()), static_cast<BYTE>(chosen->green()),
            static_cast<BYTE>(chosen->blue())));
    hue = picked.hue;
    saturation = picked.saturation;
  } else {
    red = chosen->red();
    green = chosen->green();
    blue = chosen->blue();
  }
  ddx.ToControls();
}
