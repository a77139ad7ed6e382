/*
 * Collects a pivot and a skew in pixels, and shows the slope and angle that follow from the skew.
 * The constructor binds the pivot and skew fields to their members and connects typing in a skew
 * field to ShowSlopes. That method also runs once on opening, so the derived fields start filled.
 * The slope and angle fields are output only.
 */
#include "imaging/dialogs/skew_dlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "imaging/algorithms/dialog_values.h"

namespace {

constexpr int kPivotX = 1000;
constexpr int kPivotY = 1001;
constexpr int kSkewX = 1003;
constexpr int kSkewY = 1004;
constexpr int kAngleX = 1005;
constexpr int kAngleY = 1006;
constexpr int kSlopeX = 1007;
constexpr int kSlopeY = 1008;
constexpr int kInterpolate = 1002;

}  // namespace

CSkewDlg::CSkewDlg(QWidget* parent, DWORD w, DWORD h)
    : CommandDialog(parent, QStringLiteral("Skew")), image_width(w), image_height(h) {
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("X"), this), 0, 1, Qt::AlignHCenter);
  grid->addWidget(new QLabel(QStringLiteral("Y"), this), 0, 2, Qt::AlignHCenter);
  const struct {
    const char* label;
    int x_id;
    int y_id;
    bool read_only;
  } rows[] = {{"Pivot", kPivotX, kPivotY, false},
              {"Skew [pixels]", kSkewX, kSkewY, false},
              {"Angle [deg]", kAngleX, kAngleY, true},
              {"Slope", kSlopeX, kSlopeY, true}};
  // Row 0 holds the X and Y headings.
  int row = 1;
  for (const auto& r : rows) {
    grid->addWidget(new QLabel(QString::fromLatin1(r.label), this), row, 0);
    QLineEdit* x = MakeEdit(r.x_id);
    QLineEdit* y = MakeEdit(r.y_id);
    x->setReadOnly(r.read_only);
    y->setReadOnly(r.read_only);
    grid->addWidget(x, row, 1);
    grid->addWidget(y, row, 2);
    ++row;
  }
  layout->addLayout(grid);
  layout->addWidget(MakeCheck(kInterpolate, QStringLiteral("Enable interpolation")));
  AddButtonRow(*layout);

  ddx.Text(ItemAs<QLineEdit>(kPivotX), pivot_x);
  ddx.Text(ItemAs<QLineEdit>(kPivotY), pivot_y);
  ddx.Text(ItemAs<QLineEdit>(kSkewX), skew_x);
  ddx.Text(ItemAs<QLineEdit>(kSkewY), skew_y);
  for (int id : {kSkewX, kSkewY})
    connect(ItemAs<QLineEdit>(id), &QLineEdit::textEdited, this, [this] { ShowSlopes(); });
}

void CSkewDlg::OnInitDialog() {
  SetChecked(kInterpolate, interpolate);
  ShowSlopes();
}

// Text that gives no number leaves the last good skew in its member, so half-typed input does not
// disturb the slopes. X is measured against the width and Y against the height: a skew of 5.5 on a
// picture 550 wide is a slope of 0.01. The angles are worked out from the slopes, so the slopes
// must be set first.
void CSkewDlg::ShowSlopes() {
  const auto x = ui::ParseFloatField(ItemAs<QLineEdit>(kSkewX)->text());
  const auto y = ui::ParseFloatField(ItemAs<QLineEdit>(kSkewY)->text());
  if (x.value)
    skew_x = *x.value;
  if (y.value)
    skew_y = *y.value;
  slope_x = imaging::SkewSlope(skew_x, image_width);
  slope_y = imaging::SkewSlope(skew_y, image_height);
  ItemAs<QLineEdit>(kSlopeX)->setText(ui::FloatFieldText(slope_x));
  ItemAs<QLineEdit>(kSlopeY)->setText(ui::FloatFieldText(slope_y));
  ItemAs<QLineEdit>(kAngleX)->setText(QString::number(imaging::SkewAngleDegrees(slope_x), 'f', 3));
  ItemAs<QLineEdit>(kAngleY)->setText(QString::number(imaging::SkewAngleDegrees(slope_y), 'f', 3));
}

bool CSkewDlg::OnOK() {
  // The check box is not bound through ddx, so it is read by hand.
  interpolate = IsChecked(kInterpolate);
  return true;
}
