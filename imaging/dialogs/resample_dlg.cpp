/*
 * Keeps a size factor and a pixel size in step while the user types. Each field's handler reads
 * all three fields, recomputes the dependent ones, writes them back through ddx and switches the
 * mode radio to the way of giving the size that was just used. The picture's own size and aspect
 * are set in the constructor and stay the basis of every recalculation. OnOK adds the
 * interpolation and the mode.
 */
#include "imaging/dialogs/resample_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "imaging/algorithms/dialog_values.h"

namespace {

constexpr int kFactorMode = 1003;
constexpr int kPixelMode = 1004;
constexpr int kFactor = 1000;
constexpr int kWidth = 1001;
constexpr int kHeight = 1002;
constexpr int kKeepAspect = 1008;
constexpr int kMethods = 1019;

// A negative size becomes 0 before the conversion; as an unsigned number, -1 would turn into
// 4294967295.
std::uint32_t Side(long value) {
  return static_cast<std::uint32_t>(std::max(0L, value));
}

}  // namespace

CResampleDlg::CResampleDlg(QWidget* parent, DWORD w, DWORD h)
    : CommandDialog(parent, QStringLiteral("Resample")),
      image_width(w),
      image_height(h),
      aspect(imaging::AspectRatio(w, h)) {
  // The height has no default of its own, and aspect must be set before this line; for a square
  // picture the default width of 100 gives a height of 100.
  height = Side(imaging::HeightForWidth(static_cast<long>(width), aspect));

  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  QLineEdit* factor_edit = MakeEdit(kFactor);
  QLineEdit* width_edit = MakeEdit(kWidth);
  QLineEdit* height_edit = MakeEdit(kHeight);
  grid->addWidget(MakeRadio(kFactorMode, QStringLiteral("Size factor")), 0, 0);
  grid->addWidget(factor_edit, 0, 1, 1, 3);
  grid->addWidget(MakeRadio(kPixelMode, QStringLiteral("Pixel Width x Height")), 1, 0);
  grid->addWidget(width_edit, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("x"), this), 1, 2);
  grid->addWidget(height_edit, 1, 3);
  layout->addLayout(grid);
  layout->addWidget(MakeCheck(kKeepAspect, QStringLiteral("Maintain original aspect ratio")));
  auto* form = new QFormLayout;
  form->addRow(
      QStringLiteral("Interpolation"),
      MakeList(kMethods,
               {QStringLiteral("Nearest neighbour"), QStringLiteral("Bilinear (pixel corner)"),
                QStringLiteral("Bilinear 2 (pixel center)"), QStringLiteral("Bicubic (hard)"),
                QStringLiteral("Bicubic 2 (soft)"), QStringLiteral("BSpline (blur)"),
                QStringLiteral("Lanzcos (sharp)"), QStringLiteral("Hermite")}));
  layout->addLayout(form);
  AddButtonRow(*layout);

  ddx.Text(factor_edit, factor);
  ddx.Text(width_edit, width);
  ddx.Text(height_edit, height);
  // Unlike textChanged, textEdited is not emitted by setText, so a handler that rewrites the
  // fields does not set off the others.
  connect(width_edit, &QLineEdit::textEdited, this, [this] { OnWidthEdited(); });
  connect(height_edit, &QLineEdit::textEdited, this, [this] { OnHeightEdited(); });
  connect(factor_edit, &QLineEdit::textEdited, this,
          [this](const QString& text) { OnFactorEdited(text); });
}

void CResampleDlg::OnInitDialog() {
  SetChecked(kFactorMode, true);
  SetChecked(kKeepAspect, true);
  // The list opens on "Bilinear 2" whatever interpolation holds; that member is only written, in
  // OnOK.
  ItemAs<QComboBox>(kMethods)->setCurrentIndex(2);
}

bool CResampleDlg::ReadQuietly() {
  const auto f = ui::ParseFloatField(ItemAs<QLineEdit>(kFactor)->text());
  const auto w = ui::ParseUIntField(ItemAs<QLineEdit>(kWidth)->text());
  const auto h = ui::ParseUIntField(ItemAs<QLineEdit>(kHeight)->text());
  // All three texts must parse before any member changes, so a half-typed width cannot leave a mix
  // of old and new values.
  if (!f.value || !w.value || !h.value)
    return false;
  factor = *f.value;
  width = *w.value;
  height = *h.value;
  return true;
}

void CResampleDlg::ChooseMode(int size_mode) {
  SetChecked(kFactorMode, size_mode == 1);
  SetChecked(kPixelMode, size_mode == 0);
}

void CResampleDlg::OnWidthEdited() {
  if (IsChecked(kKeepAspect) && ReadQuietly()) {
    height = Side(imaging::HeightForWidth(static_cast<long>(width), aspect));
    ddx.ToControls();
  }
  // Typing a size selects pixel mode even when the aspect is not kept or a field cannot be read
  // yet.
  ChooseMode(0);
}

void CResampleDlg::OnHeightEdited() {
  if (IsChecked(kKeepAspect) && ReadQuietly()) {
    width = Side(imaging::WidthForHeight(static_cast<long>(height), aspect));
    ddx.ToControls();
  }
  ChooseMode(0);
}

// The test for an unfinished text comes before any rewriting, because ToControls also writes the
// factor field and could take away the point just typed.
void CResampleDlg::OnFactorEdited(const QString& text) {
  // "1." on the way to "1.5" changes nothing yet.
  if (imaging::FactorTextIsUnfinished(text.trimmed().toStdString()))
    return;
  if (ReadQuietly()) {
    // The factor applies to the picture's own size, not to the sizes in the fields: 2 on a 640 x
    // 480 picture gives 1280 x 960, however often it is typed. The aspect box plays no part, as
    // both sides use the same factor.
    width = Side(imaging::FactorSize(factor, image_width));
    height = Side(imaging::FactorSize(factor, image_height));
    ddx.ToControls();
  }
  ChooseMode(1);
}

bool CResampleDlg::OnOK() {
  interpolation = ItemAs<QComboBox>(kMethods)->currentIndex();
  // If neither radio is checked, mode keeps its earlier value.
  if (IsChecked(kFactorMode))
    mode = 1;
  else if (IsChecked(kPixelMode))
    mode = 0;
  return true;
}
