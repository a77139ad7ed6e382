/*
 * Builds the snapshot page in code, fills it from the record's Snap group and writes that group
 * back on request. The naming choice lives in automatic_naming_, set by SetParam or a radio click,
 * and UpdateEnables derives from it and the check boxes which controls can be used. The controls
 * hold the edits in between, so the record does not change until StoreValues. File types pass
 * through one table that links combo entries to stored values in both directions.
 */
#include "camera_ui/widgets/snap_save_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <array>

#include "ui/controls/dialog_controls.h"
#include "ui/controls/number_edit.h"
#include "ui/resources/resource_ids.h"
#include "ui/resources/string_table.h"

namespace camera_ui {
namespace {

// The order is that of the combo entries, since an entry's index is used as the index here. A
// reordering must keep \".bmp\" at 1, the fallback of EntryOfFileType.
constexpr std::array<std::pair<const char*, std::uint8_t>, 4> kFileTypes{{
    {".jpg", kCaptureJpeg},
    {".bmp", kCaptureBmp},
    {".tiff", kCaptureTiff},
    {".raw", kCaptureRaw},
}};
// The stored interval is one byte wide, and this limit keeps an entered value within it.
constexpr int kIntervalMax = 60;
constexpr int kFramesMax = 1000;

}  // namespace

// Entry 2 gives kCaptureTiff; -1, the index of a combo without a selection, gives kCaptureBmp.
std::uint8_t FileTypeOfEntry(int entry) {
  if (entry < 0 || entry >= static_cast<int>(kFileTypes.size()))
    return kCaptureBmp;
  return kFileTypes[static_cast<std::size_t>(entry)].second;
}

// A record with an unlisted type shows entry 1, so the next StoreValues replaces that type with
// kCaptureBmp unless another entry is picked.
int EntryOfFileType(std::uint8_t type) {
  for (std::size_t i = 0; i < kFileTypes.size(); ++i) {
    if (kFileTypes[i].second == type)
      return static_cast<int>(i);
  }
  return 1;
}

std::string CaptureBaseName(const QString& text) {
  if (text.isEmpty())
    return ui::res::LoadString(ui::res::kStrDefaultFileName).toStdString();
  return text.toStdString();
}

CSnapSavePage::CSnapSavePage(QWidget* parent) : CCameraPage(parent) {
  auto* use_dialog = MakeRadio(kUseSaveDialog, QStringLiteral("Use File Save Dialog"));
  auto* use_config = MakeRadio(kUseSaveConfig, QStringLiteral("Use File Save Config"));

  auto* naming = MakeGroup(kNameGroup, QString());
  auto* name = MakeEdit(kName, false);
  // The pattern must match the whole text, so a typed '/' is refused while an empty name stays
  // possible; CaptureBaseName handles that case.
  name->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^/]*")), name));
  auto* type = MakeCombo(kType);
  for (const auto& [text, value] : kFileTypes)
    type->addItem(QString::fromLatin1(text));
  auto* name_row = new QHBoxLayout;
  name_row->addWidget(MakeText(kNameText, QStringLiteral("FileName:")));
  name_row->addWidget(name, 1);
  name_row->addWidget(MakeText(kPlus1, QStringLiteral("+")));
  auto* num = MakeCheck(kNum, QStringLiteral("Num"));
  name_row->addWidget(num);
  name_row->addWidget(MakeText(kPlus2, QStringLiteral("+")));
  name_row->addWidget(type);
  auto* path_row = new QHBoxLayout;
  auto* path_text = MakeText(kPathText, QStringLiteral("Path:"));
  auto* path = MakeEdit(kPath, false);
  path_row->addWidget(path_text);
  path_row->addWidget(path, 1);
  auto* naming_column = new QVBoxLayout(naming);
  naming_column->addLayout(name_row);
  auto* time_stamp = MakeCheck(kTimeStamp, QStringLiteral("Use Time-stamped"));
  naming_column->addWidget(time_stamp);
  naming_column->addLayout(path_row);

  auto* lapse = MakeGroup(kLapseGroup, QString());
  auto* time_lapse = MakeCheck(kTimeLapse, QStringLiteral("Time Lapse"));
  interval_ = new ui::CNumberEdit(this);
  ui::SetDlgCtrlID(*interval_, kInterval);
  interval_->SetRange(0, kIntervalMax);
  interval_->setText(QStringLiteral("0"));
  frames_ = new ui::CNumberEdit(this);
  ui::SetDlgCtrlID(*frames_, kFrames);
  frames_->SetRange(1, kFramesMax);
  frames_->setText(QStringLiteral("1"));
  auto* lapse_grid = new QGridLayout(lapse);
  lapse_grid->addWidget(time_lapse, 0, 0, 1, 2);
  lapse_grid->addWidget(MakeText(kIntervalText, QStringLiteral("Interval(s):")), 1, 0);
  lapse_grid->addWidget(interval_, 1, 1);
  lapse_grid->addWidget(MakeText(kFramesText, QStringLiteral("Frames:")), 2, 0);
  lapse_grid->addWidget(frames_, 2, 1);

  auto* fine_mode = MakeCheck(kFineMode, QStringLiteral("Use Fine Mode"));
  // The folder and the snapshot resolution are not chosen here: the
  // program's folder and the resolution page decide them.
  auto* resolution = MakeGroup(kResolutionGroup, QStringLiteral("Resolution of Snap"));
  auto* resolution_row = new QHBoxLayout(resolution);
  resolution_row->addWidget(MakeCombo(kResolution));
  // Hiding the group also hides the combo inside it. The controls still exist, so their ids stay
  // valid.
  for (QWidget* hidden : {static_cast<QWidget*>(path_text), static_cast<QWidget*>(path),
                          static_cast<QWidget*>(resolution)}) {
    hidden->setEnabled(false);
    hidden->hide();
  }

  auto* page = new QVBoxLayout(this);
  page->addWidget(use_dialog);
  page->addWidget(use_config);
  page->addWidget(naming);
  page->addWidget(lapse);
  page->addWidget(fine_mode);
  page->addWidget(resolution);
  page->addStretch();

  // The clicked signal comes from the user, not from setting the state in code, so filling the
  // page does not run OnNamingChosen and reset the interval and frames just loaded.
  connect(use_dialog, &QRadioButton::clicked, this, [this] { OnNamingChosen(false); });
  connect(use_config, &QRadioButton::clicked, this, [this] { OnNamingChosen(true); });
  for (QCheckBox* check : {time_stamp, num, time_lapse})
    connect(check, &QCheckBox::clicked, this, [this] { UpdateEnables(); });
}

void CSnapSavePage::SetParam(CameraParam* record) {
  param_ = record;
  if (param_ == nullptr)
    return;
  const SnapshotSettings& snap = param_->Snap;
  automatic_naming_ = snap.bConfig != 0;
  SetRadio(kUseSaveDialog, !automatic_naming_);
  SetRadio(kUseSaveConfig, automatic_naming_);
  ControlAs<QLineEdit>(kName)->setText(QString::fromStdString(snap.sFilename));
  CheckControl(kNum, snap.bNum != 0);
  CheckControl(kTimeStamp, snap.bTimeStamp != 0);
  CheckControl(kTimeLapse, snap.bLapse != 0);
  interval_->setText(QString::number(snap.nSpace));
  frames_->setText(QString::number(snap.nCount));
  ControlAs<QComboBox>(kType)->setCurrentIndex(EntryOfFileType(snap.uiFiletype));
  // Has to follow the check boxes being set, because it reads the time stamp and time lapse
  // states.
  UpdateEnables();
  // Fine mode depends on the model and not on the naming choice, so UpdateEnables leaves it alone.
  EnableControl(kFineMode, param_->bFineModeSupported != 0);
  CheckControl(kFineMode, param_->bFineMode != 0);
}

void CSnapSavePage::UpdateEnables() {
  const bool a = automatic_naming_;
  // A time stamp takes the place of the name and number: with automatic naming on and the stamp
  // checked, those controls are disabled, while the file type stays usable.
  const bool name = a && !IsChecked(kTimeStamp);
  for (int id : {kNameText, kName, kPlus1, kNum, kPlus2})
    EnableControl(id, name);
  // The folder edit stays disabled: it is never shown.
  for (int id : {kTimeStamp, kTimeLapse})
    EnableControl(id, a);
  // Both conditions are needed: a checked time lapse keeps its mark when the save dialog is
  // chosen, but its fields are disabled.
  const bool lapse = a && IsChecked(kTimeLapse);
  for (int id : {kIntervalText, kInterval, kFramesText, kFrames})
    EnableControl(id, lapse);
}

void CSnapSavePage::OnNamingChosen(bool automatic) {
  automatic_naming_ = automatic;
  // Going back to the save dialog resets the series to interval 0 and one frame; the time lapse
  // check is left as it was.
  if (!automatic) {
    interval_->setText(QStringLiteral("0"));
    frames_->setText(QStringLiteral("1"));
  }
  UpdateEnables();
}

void CSnapSavePage::StoreValues(CameraParam* record) {
  param_ = record;
  if (param_ == nullptr)
    return;
  SnapshotSettings& snap = param_->Snap;
  // The checks below are stored even when disabled, so bLapse can be 1 while bConfig is 0.
  snap.bConfig = automatic_naming_ ? 1 : 0;
  snap.sFilename = CaptureBaseName(ControlAs<QLineEdit>(kName)->text());
  snap.bNum = IsChecked(kNum) ? 1 : 0;
  snap.bTimeStamp = IsChecked(kTimeStamp) ? 1 : 0;
  snap.bLapse = IsChecked(kTimeLapse) ? 1 : 0;
  // The edits hold numbers of their ranges, or nothing while being typed.
  snap.nSpace = static_cast<std::uint8_t>(std::max(interval_->text().toInt(), 0));
  // An empty edit converts to 0 and is raised to 1, so at least one frame is stored.
  snap.nCount = std::max(frames_->text().toInt(), 1);
  snap.uiFiletype = FileTypeOfEntry(ControlAs<QComboBox>(kType)->currentIndex());
  param_->bFineMode = IsChecked(kFineMode) ? 1 : 0;
}

}  // namespace camera_ui
