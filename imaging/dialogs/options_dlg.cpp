/*
 * Edits the save settings of a picture. The numbers are bound to their fields through ddx, while
 * the encoder options are translated by hand: OnInitDialog turns each option into the radio that
 * stands for it, and OnOK turns the checked radio back. TIFF, GIF and PNG each use an unbroken
 * range of control ids for this, whereas JPEG combines a radio pair with a check. The Exif button
 * only displays data and changes no setting.
 */
#include "imaging/dialogs/options_dlg.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "imaging/algorithms/dialog_values.h"
#include "imaging/algorithms/exif_text.h"
#include "ui/framework/dialog_service.h"

namespace {

constexpr int kJpegQuality = 1000;
constexpr int kXDpi = 1001;
constexpr int kYDpi = 1002;
// The First and Last ids must enclose exactly the ids in the matching radio table below, because
// OnOK searches that range; a radio added outside it would show but never be read.
constexpr int kTiffFirst = 1003;
constexpr int kTiffLast = 1009;
constexpr int kGifFirst = 1010;
constexpr int kGifLast = 1012;
constexpr int kPngFirst = 1013;
constexpr int kPngLast = 1014;
constexpr int kJpegBaseline = 1015;
constexpr int kJpegProgressive = 1016;
constexpr int kJpegOptimize = 1032;
constexpr int kExif = 3;

struct RadioText {
  int id;
  const char* text;
};

constexpr RadioText kTiffRadios[] = {
    {1003, "Default : auto"}, {1004, "none"}, {1005, "RLE"}, {1006, "Fax"},
    {1007, "Packbits"},       {1008, "Jpeg"}, {1009, "LZW"}};
constexpr RadioText kGifRadios[] = {{1010, "Default : LZW"}, {1011, "None"}, {1012, "RLE"}};
constexpr RadioText kPngRadios[] = {{1013, "Default : not interlaced"}, {1014, "interlaced"}};
constexpr RadioText kJpegRadios[] = {{kJpegBaseline, "Default : baseline"},
                                     {kJpegProgressive, "progressive"}};

}  // namespace

namespace {

// Builds one titled box from a table whose length N is deduced from the array. The make callback
// reaches the dialog's MakeRadio, so this can stay a free function.
template <std::size_t N>
QGroupBox* RadioGroup(COptionsDlg* dialog, const QString& title, const RadioText (&radios)[N],
                      const std::function<QRadioButton*(int, const QString&)>& make) {
  auto* group = new QGroupBox(title, dialog);
  auto* column = new QVBoxLayout(group);
  // Adding a radio to the group's layout makes the group its parent. Qt's radio buttons exclude
  // each other among siblings by default, so each format keeps a choice of its own.
  for (const RadioText& radio : radios)
    column->addWidget(make(radio.id, QString::fromLatin1(radio.text)));
  return group;
}

}  // namespace

COptionsDlg::COptionsDlg(QWidget* parent) : CommandDialog(parent, QStringLiteral("Options")) {
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  QLineEdit* quality = MakeEdit(kJpegQuality);
  QLineEdit* x_edit = MakeEdit(kXDpi);
  QLineEdit* y_edit = MakeEdit(kYDpi);
  form->addRow(QStringLiteral("JPEG quality [0 ... 100]"), quality);
  form->addRow(QStringLiteral("X resolution [DPI]"), x_edit);
  form->addRow(QStringLiteral("Y resolution [DPI]"), y_edit);
  layout->addLayout(form);

  const auto make = [this](int id, const QString& text) { return MakeRadio(id, text); };
  auto* groups = new QGridLayout;
  // TIFF and JPEG span both rows at the sides, with GIF above PNG between them.
  groups->addWidget(RadioGroup(this, QStringLiteral("TIFF"), kTiffRadios, make), 0, 0, 2, 1);
  groups->addWidget(RadioGroup(this, QStringLiteral("GIF"), kGifRadios, make), 0, 1);
  groups->addWidget(RadioGroup(this, QStringLiteral("PNG"), kPngRadios, make), 1, 1);
  QGroupBox* jpeg = RadioGroup(this, QStringLiteral("JPEG"), kJpegRadios, make);
  // Relies on RadioGroup installing a QVBoxLayout; with another layout type there the cast would
  // give null.
  auto* jpeg_column = qobject_cast<QVBoxLayout*>(jpeg->layout());
  jpeg_column->addWidget(MakeCheck(kJpegOptimize, QStringLiteral("Optimize")));
  // The group is as tall as the TIFF one beside it; its three controls stand
  // together at the top instead of spreading over that height.
  jpeg_column->addStretch();
  groups->addWidget(jpeg, 0, 2, 2, 1);
  layout->addLayout(groups);
  QPushButton* exif_button = AddButtonRow(*layout, Buttons::kIcons, QStringLiteral("Exif"));
  connect(exif_button, &QPushButton::clicked, this, [this] { OnExif(); });

  ddx.Text(quality, jpeg_quality, std::pair{1, 255});
  ddx.Text(x_edit, x_dpi, std::pair{0, 10000});
  // The bounds are unsigned because y_dpi is, unlike x_dpi.
  ddx.Text(y_edit, y_dpi, std::pair{0u, 10000u});
}

void COptionsDlg::OnInitDialog() {
  Item(kExif)->setEnabled(exif != nullptr && exif->IsExif);
  SetChecked(imaging::TiffRadioOf(tif_option), true);
  SetChecked(imaging::GifRadioOf(gif_option), true);
  SetChecked(imaging::PngRadioOf(png_option), true);
  // One JPEG option carries two independent choices: a progressive, optimized one checks both 1016
  // and 1032.
  SetChecked(imaging::JpegOptionIsProgressive(jpg_option) ? kJpegProgressive : kJpegBaseline, true);
  SetChecked(kJpegOptimize, imaging::JpegOptionIsOptimized(jpg_option));
}

namespace {

// The option of the format's checked radio; the option as it was when none is.
template <class OptionOf>
DWORD CheckedOption(const COptionsDlg& dialog, int first, int last, DWORD current,
                    OptionOf option_of) {
  // With radio 1005 checked, the TIFF search passes 1003 and 1004 and returns option_of(1005).
  for (int id = first; id <= last; ++id) {
    const auto* radio = dialog.ItemAs<QAbstractButton>(id);
    if (radio != nullptr && radio->isChecked())
      return static_cast<DWORD>(option_of(id));
  }
  // Falling back to the current value keeps the setting instead of resetting it to a default.
  return current;
}

}  // namespace

bool COptionsDlg::OnOK() {
  // The old option goes in as the fallback and the result replaces it.
  tif_option = CheckedOption(*this, kTiffFirst, kTiffLast, tif_option, imaging::TiffOptionOf);
  gif_option = CheckedOption(*this, kGifFirst, kGifLast, gif_option, imaging::GifOptionOf);
  png_option = CheckedOption(*this, kPngFirst, kPngLast, png_option, imaging::PngOptionOf);
  // Baseline needs no test of its own: it is simply progressive left unchecked.
  jpg_option = imaging::JpegOptionOf(IsChecked(kJpegProgressive), IsChecked(kJpegOptimize));
  return true;
}

// The record is read at the click, not when the dialog opens, so the object behind exif has to
// live as long as the dialog.
void COptionsDlg::OnExif() {
  if (exif == nullptr)
    return;
  ui::Dialogs().MessageBox(this, QString::fromStdString(imaging::ExifText(*exif)),
                           QStringLiteral("EXIF"),
                           ui::MB_OK | ui::MB_ICONQUESTION | ui::MB_FIXEDFONT);
}
