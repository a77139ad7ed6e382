/*
 * Lets the user type colour values in one of two modes, or take them from the colour dialog. The
 * constructor builds the fields and binds each to a member through ddx, which then moves values
 * both ways. The radio buttons are not bound: OnInitDialog sets the mode, and OnOK and OnColors
 * read it straight from the controls.
 */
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

  QGroupBox* hsl = FieldGroup(
      QStringLiteral("HSL"),
      {{1000, "Hue [0 ... 255]"}, {1001, "Saturation [0 ... 255]"}, {1007, "Blend [%]"}});
  QGroupBox* rgb = FieldGroup(QStringLiteral("RGB"), {{1002, "Red [-255 ... 255]"},
                                                      {1003, "Green [-255 ... 255]"},
                                                      {1004, "Blue [-255 ... 255]"}});

  auto* groups = new QHBoxLayout;
  groups->addWidget(hsl);
  groups->addWidget(rgb);
  layout->addLayout(groups);
  QPushButton* colors = AddButtonRow(*layout, Buttons::kIcons, QStringLiteral("Colors..."));
  connect(colors, &QPushButton::clicked, this, [this] { OnColors(); });

  // The bindings look the edits up by id, so they must come after both FieldGroup calls, which
  // create them.
  ddx.Text(ItemAs<QLineEdit>(1000), hue);
  ddx.Text(ItemAs<QLineEdit>(1001), saturation);
  ddx.Text(ItemAs<QLineEdit>(1007), blend);
  ddx.Text(ItemAs<QLineEdit>(1002), red);
  ddx.Text(ItemAs<QLineEdit>(1003), green);
  ddx.Text(ItemAs<QLineEdit>(1004), blue);
}

QGroupBox* CColorizeDlg::FieldGroup(const QString& title,
                                    std::initializer_list<std::pair<int, const char*>> fields) {
  auto* group = new QGroupBox(title, this);
  auto* grid = new QGridLayout(group);
  int row = 0;
  for (const auto& [id, label] : fields) {
    grid->addWidget(new QLabel(QString::fromLatin1(label), group), row, 0);
    // MakeEdit makes the edit a child of the dialog, and adding it to the grid moves it into the
    // group box. Lookups by id therefore have to reach below the dialog's direct children.
    grid->addWidget(MakeEdit(id), row, 1);
    ++row;
  }
  return group;
}

void CColorizeDlg::OnInitDialog() {
  SetChecked(kHsl, true);
}

bool CColorizeDlg::OnOK() {
  mode = IsChecked(kHsl) ? 1 : 0;
  return true;
}

void CColorizeDlg::OnColors() {
  // Reads what has been typed, so the colour dialog starts from the current values; if a field is
  // refused, it does not open at all.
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
    // A chosen colour has parts of 0 to 255, so this route never yields a negative offset; those
    // have to be typed.
    red = chosen->red();
    green = chosen->green();
    blue = chosen->blue();
  }
  // Rewrites all six fields. The ones the current mode does not use get back the values read
  // above.
  ddx.ToControls();
}
