/*
 * Lets a slider choose the level and previews the picture cut at it. The level member must be set
 * before the dialog opens, since the slider, the read-only field and the first preview start from
 * it; later OnSlider updates it before Recompute.
 */
#include "imaging/dialogs/threshold_dlg.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/controls/image_slider_ctrl.h"

namespace {

constexpr int kLevelSlider = 1120;
constexpr int kLevel = 1000;

}  // namespace

CThresholdDlg::CThresholdDlg(QWidget* parent) : PreviewDialog(parent, QStringLiteral("Threshold")) {
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(MakePictures());
  auto* row = new QHBoxLayout;
  row->addWidget(MakeSlider(kLevelSlider, 0, 255, 0, false), 1);
  QLineEdit* level_edit = MakeEdit(kLevel);
  level_edit->setReadOnly(true);
  level_edit->setMaximumWidth(60);
  row->addWidget(level_edit);
  layout->addLayout(row);
  AddButtonRow(*layout);
}

void CThresholdDlg::OnInitDialog() {
  ItemAs<ui::CImageSliderCtrl>(kLevelSlider)->SetPos(level);
  ItemAs<QLineEdit>(kLevel)->setText(QString::number(level));
  ShowPictures();
}

void CThresholdDlg::Apply(CxImage& picture) {
  picture.Threshold(level);
}

void CThresholdDlg::OnSlider(int id, int position) {
  if (id == kLevelSlider) {
    // Clamping comes before the cast: a bare cast to BYTE would turn 256 into 0.
    level = static_cast<BYTE>(std::clamp(position, 0, 255));
    ItemAs<QLineEdit>(kLevel)->setText(QString::number(level));
  }
  Recompute();
}
