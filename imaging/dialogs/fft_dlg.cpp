/*
 * Asks which documents supply the real and imaginary parts of a transform, and with which options.
 * The document lists are filled when the dialog opens, and OnOK copies the choices into the public
 * members once at least one source is set.
 */
#include "imaging/dialogs/fft_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QVBoxLayout>

#include "imaging/dialogs/document_list.h"

namespace {

constexpr int kRealList = 1015;
constexpr int kImaginaryList = 1016;
constexpr int kInverse = 1002;
constexpr int kMagnitude = 1003;
constexpr int kForce = 1004;

}  // namespace

CFftDlg::CFftDlg(QWidget* parent) : CommandDialog(parent, QStringLiteral("FFT")) {
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Real"), MakeList(kRealList, {}));
  form->addRow(QStringLiteral("Imaginary"), MakeList(kImaginaryList, {}));
  layout->addLayout(form);
  auto* checks = new QHBoxLayout;
  checks->addWidget(MakeCheck(kInverse, QStringLiteral("Inverse")));
  checks->addWidget(MakeCheck(kMagnitude, QStringLiteral("Compute magnitude")));
  checks->addWidget(MakeCheck(kForce, QStringLiteral("Force FFT")));
  layout->addLayout(checks);
  AddButtonRow(*layout);
}

void CFftDlg::OnInitDialog() {
  // Both lists start on "(None)", so pressing OK straight away is refused until a document is
  // chosen.
  for (int id : {kRealList, kImaginaryList}) {
    auto* list = ItemAs<QComboBox>(id);
    list->setMinimumContentsLength(24);
    imaging::FillDocumentList(*list, true);
    list->setCurrentIndex(0);
  }
  // Checked at every opening, whatever force_fft holds.
  SetChecked(kForce, true);
}

bool CFftDlg::OnOK() {
  CQvViewDoc* chosen_real = imaging::SelectedDocument(*ItemAs<QComboBox>(kRealList));
  CQvViewDoc* chosen_imaginary = imaging::SelectedDocument(*ItemAs<QComboBox>(kImaginaryList));
  if (chosen_real == nullptr && chosen_imaginary == nullptr)
    return false;  // nothing to transform: the dialog stays as it is
  // The members are assigned only after the check, so a refused OK leaves them as they were.
  real = chosen_real;
  imaginary = chosen_imaginary;
  direction = IsChecked(kInverse) ? -1 : 1;
  force_fft = IsChecked(kForce);
  magnitude = IsChecked(kMagnitude);
  return true;
}
