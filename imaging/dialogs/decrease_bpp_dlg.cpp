/*
 * Collects the settings for reducing a picture's colour depth. Only the colour limit is bound
 * through ddx; the radio buttons and check boxes are set in OnInitDialog and read in OnOK. OnOK
 * also reads the fields itself, because the final limit depends on the depth and on whether a
 * limit was asked for.
 */
#include "imaging/dialogs/decrease_bpp_dlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "imaging/algorithms/dialog_values.h"

namespace {

constexpr int kBits1 = 1003;
constexpr int kBits4 = 1004;
constexpr int kBits8 = 1005;
constexpr int kStandard = 1006;
constexpr int kOptimized = 1007;
constexpr int kDiffusion = 1002;
constexpr int kLimit = 1008;
constexpr int kLimitEdit = 1000;

}  // namespace

CDecreaseBppDlg::CDecreaseBppDlg(QWidget* parent)
    : CommandDialog(parent, QStringLiteral("Decrease Bpp")) {
  auto* layout = new QVBoxLayout(this);
  // Adding the radios to a group box's layout makes the box their parent. Qt keeps radio buttons
  // exclusive among siblings, so depth and palette are chosen independently.
  auto* depth = new QGroupBox(QStringLiteral("Bits per pixel"), this);
  auto* depth_row = new QHBoxLayout(depth);
  depth_row->addWidget(MakeRadio(kBits1, QStringLiteral("1")));
  depth_row->addWidget(MakeRadio(kBits4, QStringLiteral("4")));
  depth_row->addWidget(MakeRadio(kBits8, QStringLiteral("8")));
  layout->addWidget(depth);

  auto* palette = new QGroupBox(QStringLiteral("Palette"), this);
  auto* palette_row = new QHBoxLayout(palette);
  palette_row->addWidget(MakeRadio(kStandard, QStringLiteral("Standard")));
  palette_row->addWidget(MakeRadio(kOptimized, QStringLiteral("Optimized")));
  layout->addWidget(palette);

  layout->addWidget(MakeCheck(kDiffusion, QStringLiteral(" Error Diffusion")));
  auto* limit_row = new QHBoxLayout;
  limit_row->addWidget(MakeCheck(kLimit, QStringLiteral("Limit max colors:")));
  QLineEdit* limit = MakeEdit(kLimitEdit);
  limit_row->addWidget(limit);
  layout->addLayout(limit_row);
  AddButtonRow(*layout);
  // The limit field accepts 2 to 256.
  ddx.Text(limit, max_colours, std::pair{2, 256});
}

void CDecreaseBppDlg::OnInitDialog() {
  // Any depth other than 8 or 4 selects the "1" button.
  SetChecked(bits == 8 ? kBits8 : bits == 4 ? kBits4 : kBits1, true);
  SetChecked(kOptimized, true);
  optimized = 0;
}

bool CDecreaseBppDlg::OnOK() {
  bits = IsChecked(kBits8) ? 8 : IsChecked(kBits4) ? 4 : 1;
  // Never cleared here: "Standard" keeps the 0 of the opening.
  if (IsChecked(kOptimized))
    optimized = 1;
  error_diffusion = IsChecked(kDiffusion);
  const bool limited = IsChecked(kLimit);
  // A refused limit matters only when it is used: otherwise, after the
  // message, the whole palette replaces it and OK goes on.
  if (!ddx.FromControls() && limited)
    return false;
  max_colours = imaging::DecreaseBppMaxColours(bits, limited, max_colours);
  // accept reads the fields again after this returns. Without this write the old or refused text
  // would replace the limit just computed, or keep the dialog open.
  ddx.ToControls();
  return true;
}
