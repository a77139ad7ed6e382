/*
 * Builds the video settings page and moves its values between the controls and a CameraParam
 * record. The constructor fills the compressor combo from list_ and adds one more row for no
 * compressor, so a combo index is also an index into list_ except for that last row. SetParam
 * copies a record into the controls and then refreshes what is enabled; clicks change only the
 * controls and the naming flag. Nothing reaches a record until StoreValues is called, and that may
 * be given another record than SetParam was.
 */
#include "camera_ui/widgets/video_save_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "camera_ui/widgets/snap_save_page.h"
#include "ui/controls/dialog_controls.h"
#include "ui/controls/number_edit.h"

namespace camera_ui {
namespace {

constexpr int kTimeLimitMax = 60;

}  // namespace

CVideoSavePage::CVideoSavePage(QWidget* parent, std::vector<media::InstalledCompressor> installed)
    : CCameraPage(parent), installed_(std::move(installed)) {
  auto* use_dialog = MakeRadio(kUseSaveDialog, QStringLiteral("Use File Save Dialog"));
  auto* use_config = MakeRadio(kUseSaveConfig, QStringLiteral("Use File Save Config"));

  auto* naming = MakeGroup(kNameGroup, QString());
  auto* name = MakeEdit(kName, false);
  // A slash cannot be typed, so the name cannot turn into a path with folders.
  name->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^/]*")), name));
  auto* type = MakeCombo(kType);
  type->addItem(QStringLiteral(".avi"));
  auto* num = MakeCheck(kNum, QStringLiteral("Num"));
  auto* name_row = new QHBoxLayout;
  name_row->addWidget(MakeText(kNameText, QStringLiteral("FileName:")));
  name_row->addWidget(name, 1);
  name_row->addWidget(MakeText(kPlus1, QStringLiteral("+")));
  name_row->addWidget(num);
  name_row->addWidget(MakeText(kPlus2, QStringLiteral("+")));
  name_row->addWidget(type);
  auto* time_stamp = MakeCheck(kTimeStamp, QStringLiteral("Use Time-stamped"));
  auto* path_text = MakeText(kPathText, QStringLiteral("Path:"));
  auto* path = MakeEdit(kPath, false);
  auto* path_row = new QHBoxLayout;
  path_row->addWidget(path_text);
  path_row->addWidget(path, 1);
  // The path row keeps its place in the layout but is neither shown nor usable, and SetParam and
  // StoreValues leave it out.
  for (QWidget* hidden : {static_cast<QWidget*>(path_text), static_cast<QWidget*>(path)}) {
    hidden->setEnabled(false);
    hidden->hide();
  }
  auto* naming_column = new QVBoxLayout(naming);
  naming_column->addLayout(name_row);
  naming_column->addWidget(time_stamp);
  naming_column->addLayout(path_row);

  auto* compressor_group = MakeGroup(kCompressorGroup, QStringLiteral("Video Compressor"));
  auto* compressor = MakeCombo(kCompressor);
  auto* config = MakeButton(kConfig, QStringLiteral("Config"));
  auto* compressor_row = new QHBoxLayout(compressor_group);
  compressor_row->addWidget(compressor, 1);
  compressor_row->addWidget(config);

  auto* limit = MakeGroup(kLimitGroup, QString());
  auto* use_limit = MakeCheck(kUseTimeLimit, QStringLiteral("Use Time Limit"));
  time_limit_ = new ui::CNumberEdit(this);
  ui::SetDlgCtrlID(*time_limit_, kTimeLimit);
  auto* limit_grid = new QGridLayout(limit);
  limit_grid->addWidget(use_limit, 0, 0, 1, 3);
  limit_grid->addWidget(MakeText(kLimitText, QStringLiteral("Time Limit:")), 1, 0);
  limit_grid->addWidget(time_limit_, 1, 1);
  limit_grid->addWidget(MakeText(kSecText, QStringLiteral("Sec")), 1, 2);

  auto* page = new QVBoxLayout(this);
  page->addWidget(use_dialog);
  page->addWidget(use_config);
  page->addWidget(naming);
  page->addWidget(compressor_group);
  page->addWidget(limit);
  page->addStretch();

  FillCompressorList();
  for (const media::InstalledCompressor& entry : list_)
    compressor->addItem(QString::fromStdString(entry.description));
  compressor->addItem(QStringLiteral("No Compressor"));
  // The row after the last list entry is "No Compressor": with two compressors they are rows 0 and
  // 1, and row 2 is selected here until SetParam picks another.
  compressor->setCurrentIndex(static_cast<int>(list_.size()));
  time_limit_->SetRange(1, kTimeLimitMax);
  time_limit_->setText(QStringLiteral("1"));
  OnCompressorChange();

  // Unlike toggled, clicked is not emitted by setChecked, so these handlers answer the user and
  // not values set from code. That is why SetParam sets automatic_naming_ and calls UpdateEnables
  // itself.
  connect(use_dialog, &QRadioButton::clicked, this, [this] { OnNamingChosen(false); });
  connect(use_config, &QRadioButton::clicked, this, [this] { OnNamingChosen(true); });
  for (QCheckBox* check : {time_stamp, num, use_limit})
    connect(check, &QCheckBox::clicked, this, [this] { UpdateEnables(); });
  connect(compressor, &QComboBox::currentIndexChanged, this, [this] { OnCompressorChange(); });
}

// Rebuilds list_ without touching the combo. The rows match the list because the constructor adds
// them in list order right after this call; a change to one has to be made to the other too.
int CVideoSavePage::FillCompressorList() {
  list_ = media::CompressorList(installed_);
  return static_cast<int>(list_.size());
}

void CVideoSavePage::SetParam(CameraParam* record) {
  param_ = record;
  if (param_ == nullptr)
    return;
  const VideoSettings& video = param_->Video;
  automatic_naming_ = video.bConfig != 0;
  SetRadio(kUseSaveDialog, !automatic_naming_);
  SetRadio(kUseSaveConfig, automatic_naming_);
  ControlAs<QLineEdit>(kName)->setText(QString::fromStdString(video.sFilename));
  CheckControl(kNum, video.bNum != 0);
  CheckControl(kTimeStamp, video.bTimeStamp != 0);
  CheckControl(kUseTimeLimit, video.bTimeLimit != 0);
  // The limit is shown even when its check box is off, so switching the limit off and on again
  // does not lose the number.
  time_limit_->setText(QString::number(video.TimeLimit));
  ControlAs<QComboBox>(kType)->setCurrentIndex(0);
  ControlAs<QComboBox>(kCompressor)
      ->setCurrentIndex(media::CompressorSelection(
          list_, static_cast<media::FourCC>(video.Compress), video.CompressID));
  // The combo emits no change signal when the record selects the row already shown, so the handler
  // is called directly as well.
  OnCompressorChange();
  UpdateEnables();
}

void CVideoSavePage::UpdateEnables() {
  const bool a = automatic_naming_;
  // A time stamp takes the place of the typed name. With automatic naming on and the stamp
  // checked, the name, both plus signs and Num are disabled, while the type and the stamp box stay
  // enabled so the choice can be undone. Without automatic naming all of them are disabled.
  const bool name = a && !IsChecked(kTimeStamp);
  for (int id : {kNameText, kName, kPlus1, kNum, kPlus2})
    EnableControl(id, name);
  for (int id : {kType, kTimeStamp, kNameGroup})
    EnableControl(id, a);
  const bool limit = IsChecked(kUseTimeLimit);
  for (int id : {kLimitText, kTimeLimit, kSecText})
    EnableControl(id, limit);
}

void CVideoSavePage::OnNamingChosen(bool automatic) {
  automatic_naming_ = automatic;
  UpdateEnables();
}

void CVideoSavePage::OnCompressorChange() {
  // The encoders have no configuration of their own to show.
  EnableControl(kConfig, false);
}

media::FourCC CVideoSavePage::SelectedCompressorFourcc() const {
  const int selected = ControlAs<QComboBox>(kCompressor)->currentIndex();
  // Covers both an empty selection (-1) and the "No Compressor" row, whose index equals the list's
  // size, so the lookup below stays within the list.
  if (selected < 0 || selected >= static_cast<int>(list_.size()))
    return media::kUncompressedFourCC;
  return list_[static_cast<std::size_t>(selected)].code;
}

void CVideoSavePage::StoreValues(CameraParam* record) {
  param_ = record;
  if (param_ == nullptr)
    return;
  VideoSettings& video = param_->Video;
  video.bConfig = automatic_naming_ ? 1 : 0;
  video.sFilename = CaptureBaseName(ControlAs<QLineEdit>(kName)->text());
  video.bNum = IsChecked(kNum) ? 1 : 0;
  video.bTimeStamp = IsChecked(kTimeStamp) ? 1 : 0;
  // The combo row is stored next to the compressor's code, and SetParam hands both to
  // CompressorSelection to find the row again. No selection (-1) is stored as row 0, although the
  // code is then the uncompressed one.
  video.CompressID =
      static_cast<std::uint8_t>(std::max(ControlAs<QComboBox>(kCompressor)->currentIndex(), 0));
  video.Compress = static_cast<std::int32_t>(SelectedCompressorFourcc());
  video.bTimeLimit = IsChecked(kUseTimeLimit) ? 1 : 0;
  // toInt gives 0 for an empty field, which is stored as 1 second.
  video.TimeLimit = static_cast<std::uint32_t>(std::max(time_limit_->text().toInt(), 1));
}

}  // namespace camera_ui
