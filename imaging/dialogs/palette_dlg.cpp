/*
 * Shows a picture's palette as a grid in which entries can be inspected, edited, loaded from a
 * file and saved to one. The grid view reports pointer moves and double clicks, and
 * PaletteGrid::HitTest turns their points into entry indexes. Edits and loads write straight into
 * entries, set modified and repaint the grid, so a save writes the palette as it stands, before
 * OK. The load option is only recorded on OK and does not affect how a file is read here.
 */
#include "imaging/dialogs/palette_dlg.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "imaging/algorithms/palette_file.h"
#include "imaging/algorithms/palette_grid.h"
#include "imaging/dialogs/palette_grid_view.h"
#include "platform/atomic_file.h"
#include "ui/framework/dialog_service.h"

namespace {

constexpr int kMaintainIndexes = 1003;
constexpr int kNearestColour = 1004;
constexpr int kErrorDiffusion = 1005;
constexpr int kLoad = 1006;
constexpr int kSave = 1007;
constexpr int kEditAlpha = 1008;
constexpr int kEntryText = 1009;
// Palette files are a few kilobytes; nothing past this is read.
constexpr qint64 kMaxPaletteFileBytes = 1 << 20;

// Both directions share title, filter and suffix handling; only opening demands a file that
// exists.
ui::FileDialogRequest PaletteFileRequest(bool open) {
  ui::FileDialogRequest request;
  request.open = open;
  request.title = open ? QStringLiteral("Open file") : QStringLiteral("Save file");
  request.filters = {{QStringLiteral("*.pal"), QStringLiteral("*.pal")},
                     {QStringLiteral("*.*"), QStringLiteral("*.*")}};
  request.filter_index = 0;
  request.default_suffix = QStringLiteral("pal");
  request.overwrite_prompt = true;
  request.file_must_exist = open;
  return request;
}

}  // namespace

CPaletteDlg::CPaletteDlg(QWidget* parent) : CommandDialog(parent, QStringLiteral("Palette")) {
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  grid_ = new imaging::PaletteGridView(this, entries, num_colours, selected, edit_alpha);
  grid_->on_move = [this](QPoint point) { HoverAt(point); };
  grid_->on_double_click = [this](QPoint point) { EditAt(point); };
  top->addWidget(grid_);

  auto* side = new QVBoxLayout;
  QPushButton* load = MakePushButton(kLoad, QStringLiteral("Load ..."));
  QPushButton* save = MakePushButton(kSave, QStringLiteral("Save ..."));
  side->addWidget(load);
  side->addWidget(save);
  auto* options = new QGroupBox(QStringLiteral("Load Options"), this);
  auto* option_column = new QVBoxLayout(options);
  option_column->addWidget(MakeRadio(kMaintainIndexes, QStringLiteral("Maintain indexes")));
  option_column->addWidget(MakeRadio(kNearestColour, QStringLiteral("Nearest color matching")));
  option_column->addWidget(MakeRadio(kErrorDiffusion, QStringLiteral("Error diffusion dithering")));
  side->addWidget(options);
  QCheckBox* alpha = MakeCheck(kEditAlpha, QStringLiteral("Edit alpha component"));
  side->addWidget(alpha);
  side->addStretch();
  top->addLayout(side);
  layout->addLayout(top);

  // Stands until the pointer first passes over an entry.
  entry_text_ = new QLabel(QStringLiteral(" I = 0, RGBA = (0,0,0,0)"), this);
  ui::SetDlgCtrlID(*entry_text_, kEntryText);
  layout->addWidget(entry_text_);
  AddButtonRow(*layout);

  connect(load, &QPushButton::clicked, this, [this] { OnLoad(); });
  connect(save, &QPushButton::clicked, this, [this] { OnSave(); });
  // EditAt looks at edit_alpha to decide which part of an entry a double click changes. Setting
  // the check from code can also fire toggled, which is harmless in OnInitDialog because it writes
  // the same value back.
  connect(alpha, &QCheckBox::toggled, this, [this](bool checked) {
    edit_alpha = checked;
    grid_->update();
  });
}

CPaletteDlg::~CPaletteDlg() = default;

// The caller's entries, num_colours and edit_alpha are kept, while the selection, the modified
// mark and the load choice start afresh.
void CPaletteDlg::OnInitDialog() {
  SetChecked(kMaintainIndexes, true);
  SetChecked(kEditAlpha, edit_alpha);
  selected = -1;
  modified = 0;
  // Loading and saving cast this count to an unsigned span length, where a negative one would
  // become huge.
  num_colours = std::clamp(num_colours, 0, imaging::kMaxPaletteEntries);
}

QString CPaletteDlg::EntryText() const {
  return entry_text_->text();
}

void CPaletteDlg::HoverAt(QPoint point) {
  const std::optional<int> index = imaging::PaletteGrid::HitTest(point.x(), point.y(), num_colours);
  // Between or beyond the entries the text keeps showing the last entry hovered.
  if (!index)
    return;
  const RGBQUAD& e = entries[static_cast<std::size_t>(*index)];
  entry_text_->setText(QStringLiteral(" I : %1, RGBA : %2, %3, %4, %5")
                           .arg(*index)
                           .arg(e.rgbRed)
                           .arg(e.rgbGreen)
                           .arg(e.rgbBlue)
                           .arg(e.rgbReserved));
}

void CPaletteDlg::EditAt(QPoint point) {
  const std::optional<int> index = imaging::PaletteGrid::HitTest(point.x(), point.y(), num_colours);
  if (!index)
    return;
  RGBQUAD& e = entries[static_cast<std::size_t>(*index)];
  // Alpha is edited through a colour dialog as a grey: alpha 128 opens it at 128, 128, 128.
  const QColor start = edit_alpha ? QColor(e.rgbReserved, e.rgbReserved, e.rgbReserved)
                                  : QColor(e.rgbRed, e.rgbGreen, e.rgbBlue);
  const std::optional<QColor> chosen = ui::Dialogs().ColorDialog(this, start);
  if (!chosen)
    return;
  if (edit_alpha) {
    // Only the red part counts for alpha, so choosing 200, 10, 10 sets it to 200 and leaves the
    // entry's colour alone.
    e.rgbReserved = static_cast<BYTE>(chosen->red());
  } else {
    e.rgbRed = static_cast<BYTE>(chosen->red());
    e.rgbGreen = static_cast<BYTE>(chosen->green());
    e.rgbBlue = static_cast<BYTE>(chosen->blue());
  }
  // Set for any accepted choice, even one equal to the old colour.
  modified = 1;
  selected = *index;
  grid_->update();
}

// Entries stay untouched unless the file is recognised and fits; each earlier return leaves both
// them and modified as they were.
void CPaletteDlg::OnLoad() {
  const std::optional<ui::FileDialogResult> chosen =
      ui::Dialogs().FileDialog(this, PaletteFileRequest(true));
  if (!chosen)
    return;
  QFile file(chosen->path);
  if (!file.open(QIODevice::ReadOnly))
    return;  // as a cancelled choice: nothing to say
  const QByteArray bytes = file.read(kMaxPaletteFileBytes);
  file.close();
  // The span borrows the memory of bytes, so bytes has to outlive the call. Passing num_colours
  // lets the reader compare the file's count with the palette's.
  const imaging::PaletteRead read =
      imaging::ReadPalette(std::span(reinterpret_cast<const BYTE*>(bytes.constData()),
                                     static_cast<std::size_t>(bytes.size())),
                           num_colours);
  switch (read.outcome) {
    case imaging::PaletteRead::Outcome::kTooManyColours:
      ui::AfxMessageBox(QString::fromLatin1(imaging::kTooManyColoursText));
      return;
    case imaging::PaletteRead::Outcome::kUnknownContents:
      ui::AfxMessageBox(QString::fromLatin1(imaging::kUnknownContentsText));
      return;
    case imaging::PaletteRead::Outcome::kLoaded:
      break;
  }
  // A differing count is only a warning: the entries are applied all the same.
  if (read.count_mismatch)
    ui::AfxMessageBox(QString::fromLatin1(imaging::kCountMismatchText));
  // The span ends at num_colours, which the load does not change, so a file cannot enlarge the
  // palette.
  imaging::ApplyPaletteRead(read, std::span(entries.data(), static_cast<std::size_t>(num_colours)));
  modified = 1;
  grid_->update();
}

void CPaletteDlg::OnSave() {
  const std::optional<ui::FileDialogResult> chosen =
      ui::Dialogs().FileDialog(this, PaletteFileRequest(false));
  if (!chosen)
    return;
  // Writes the first num_colours entries in RIFF form, whatever suffix was chosen. Saving does not
  // clear modified, which tells of changes to the picture's palette, not of an unsaved file.
  const std::vector<BYTE> bytes =
      imaging::WriteRiffPalette(std::span(entries.data(), static_cast<std::size_t>(num_colours)));
  // Complete or not there: a failed write leaves the file as it was.
  platform::AtomicFileWriter writer(QFile::encodeName(chosen->path).toStdString());
  // Commit puts the new file in place, so it must follow a Write that succeeded.
  if (writer.Write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
    writer.Commit();
}

// Maps the load radios to 1, 2 and 3 in the order they are shown. With none checked, load_option
// keeps its earlier value.
bool CPaletteDlg::OnOK() {
  if (IsChecked(kMaintainIndexes))
    load_option = 1;
  else if (IsChecked(kNearestColour))
    load_option = 2;
  else if (IsChecked(kErrorDiffusion))
    load_option = 3;
  return true;
}
