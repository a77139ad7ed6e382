/*
 * Builds five small dialogs in their constructors and moves values between their public members
 * and their controls. Number fields are bound with ddx.Text, while radios and lists are set in
 * OnInitDialog and read back in OnOK. The dither method, the JPEG format and the repair colour
 * space are results only: OnInitDialog selects the first choice whatever these members hold.
 */
#include "imaging/dialogs/parameter_dialogs.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The order matters: the checked id's position in this list becomes the method, and the
// constructor pairs the ids with its names by index, so both lists must change together.
constexpr std::initializer_list<int> kDitherRadios = {1003, 1004, 1005, 1006,
                                                      1007, 1008, 1009, 1010};
constexpr std::initializer_list<int> kDepthRadios = {1003, 1004, 1005};
// Runs parallel to kDepthRadios and supplies both the radio labels and the result: id 1004 is at
// position 1, which means 8 bits.
constexpr int kDepths[] = {4, 8, 24};
constexpr int kJpegStandard = 1003;
constexpr int kJpeg2000 = 1004;
constexpr int kRepairSpaceList = 1015;

}  // namespace

CDitherDlg::CDitherDlg(QWidget* parent) : CommandDialog(parent, QStringLiteral("Dither")) {
  auto* layout = new QVBoxLayout(this);
  auto* methods = new QGroupBox(QStringLiteral("Method"), this);
  auto* column = new QVBoxLayout(methods);
  const char* names[] = {"Floyd-Steinberg",
                         "Ordered dither",
                         "Burkes",
                         "Stucki",
                         "Jarvis-Judice-Ninke",
                         "Sierra",
                         "Stevenson-Arce",
                         "Bayer matrix (4x4 ordered dither)"};
  int i = 0;
  for (int id : kDitherRadios)
    column->addWidget(MakeRadio(id, QString::fromLatin1(names[i++])));
  layout->addWidget(methods);
  AddButtonRow(*layout);
}

void CDitherDlg::OnInitDialog() {
  SetChecked(*kDitherRadios.begin(), true);
}

bool CDitherDlg::OnOK() {
  // The result is a position, not a control id: a checked 1007 gives 4, Jarvis-Judice-Ninke.
  method = std::max(0, CheckedPosition(kDitherRadios));
  return true;
}

CIncreaseBppDlg::CIncreaseBppDlg(QWidget* parent)
    : CommandDialog(parent, QStringLiteral("Increase Bpp")) {
  auto* layout = new QVBoxLayout(this);
  auto* depth = new QGroupBox(QStringLiteral("Bits per pixel"), this);
  auto* row = new QHBoxLayout(depth);
  int i = 0;
  for (int id : kDepthRadios)
    row->addWidget(MakeRadio(id, QString::number(kDepths[i++])));
  layout->addWidget(depth);
  AddButtonRow(*layout);
}

void CIncreaseBppDlg::OnInitDialog() {
  // A depth other than 4 or 8 selects the last radio, so a preset of 16 comes back as 24 after OK.
  SetChecked(bits == 4 ? 1003 : bits == 8 ? 1004 : 1005, true);
}

bool CIncreaseBppDlg::OnOK() {
  const int position = CheckedPosition(kDepthRadios);
  // A negative position must not index kDepths; bits then keeps its earlier value.
  if (position >= 0)
    bits = kDepths[position];
  return true;
}

CJpegCompressionDlg::CJpegCompressionDlg(QWidget* parent)
    : CommandDialog(parent, QStringLiteral("JPEG compression")) {
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  QLineEdit* level = MakeEdit(1000);
  // The writers take a quality of 0 to 100.
  form->addRow(QStringLiteral("Level [0 ... 100]"), level);
  layout->addLayout(form);
  layout->addWidget(MakeRadio(kJpegStandard, QStringLiteral("Jpeg standard (JPG)")));
  layout->addWidget(MakeRadio(kJpeg2000, QStringLiteral("Jpeg 2000 (JPC, JP2)")));
  AddButtonRow(*layout);
  ddx.Text(level, quality, std::pair{0, 100});
}

void CJpegCompressionDlg::OnInitDialog() {
  SetChecked(kJpegStandard, true);
}

bool CJpegCompressionDlg::OnOK() {
  // Only the JPEG 2000 radio is asked, so every other state counts as standard JPEG.
  format = IsChecked(kJpeg2000) ? 1 : 0;
  return true;
}

COpacityDlg::COpacityDlg(QWidget* parent) : CommandDialog(parent, QStringLiteral("Opacity")) {
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  QLineEdit* edit = MakeEdit(1000);
  form->addRow(QStringLiteral("Level [0 ... 255]"), edit);
  layout->addLayout(form);
  AddButtonRow(*layout);
  // No range is passed here, unlike for the JPEG quality; a BYTE holds exactly the 0 to 255 that
  // the label names.
  ddx.Text(edit, level);
}

CRepairDlg::CRepairDlg(QWidget* parent) : CommandDialog(parent, QStringLiteral("Repair")) {
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  QLineEdit* radius_edit = MakeEdit(1001);
  QLineEdit* iterations_edit = MakeEdit(1002);
  form->addRow(QStringLiteral("Radius"), radius_edit);
  form->addRow(QStringLiteral("Iterations [1 ... 50]"), iterations_edit);
  form->addRow(QStringLiteral("Color space"),
               MakeList(kRepairSpaceList,
                        {QStringLiteral("RGB"), QStringLiteral("HSL"), QStringLiteral("YUV"),
                         QStringLiteral("YIQ"), QStringLiteral("XYZ")}));
  layout->addLayout(form);
  AddButtonRow(*layout);
  ddx.Text(radius_edit, radius);
  ddx.Text(iterations_edit, iterations, std::pair{1, 50});
}

void CRepairDlg::OnInitDialog() {
  ItemAs<QComboBox>(kRepairSpaceList)->setCurrentIndex(0);
}

bool CRepairDlg::OnOK() {
  // The index follows the order of the strings given to MakeList, so 2 is YUV; reordering that
  // list would change what callers receive.
  colour_space = ItemAs<QComboBox>(kRepairSpaceList)->currentIndex();
  return true;
}
