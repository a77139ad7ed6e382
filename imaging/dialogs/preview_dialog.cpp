/*
 * Runs the before-and-after preview for dialogs that supply Apply and OnSlider. SetImage stores
 * the reduced picture; ShowPictures shows it and calls Recompute, which lets Apply change a copy,
 * fits the result to the box and shows that. Slider messages reach OnSlider through WindowProc,
 * but nothing here recomputes afterwards, so the derived dialog has to call Recompute itself.
 * SetImage must come before ShowPictures, or there is nothing to show.
 */
#include "imaging/dialogs/preview_dialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "imagekit/qt/ximage_qt.h"
#include "imaging/algorithms/preview_sampling.h"
#include "ui/controls/control_messages.h"
#include "ui/controls/image_slider_ctrl.h"
#include "ui/controls/mask_blit.h"

namespace imaging {
namespace {

constexpr int kBeforePicture = 1067;
constexpr int kAfterPicture = 1072;
constexpr UINT kChannelBitmap = 189;
constexpr UINT kActiveChannelBitmap = 190;
constexpr UINT kThumbBitmap = 186;
constexpr UINT kActiveThumbBitmap = 187;

QLabel* PictureIn(QWidget* parent, const QString& title, int id, QHBoxLayout& row) {
  auto* group = new QGroupBox(title, parent);
  auto* inner = new QVBoxLayout(group);
  auto* picture = new QLabel(group);
  // The box keeps its size whatever it shows; a smaller picture is centred in it, not stretched.
  picture->setFixedSize(kPreviewSide, kPreviewSide);
  picture->setAlignment(Qt::AlignCenter);
  ui::SetDlgCtrlID(*picture, id);
  inner->addWidget(picture);
  row.addWidget(group);
  return picture;
}

}  // namespace

PreviewDialog::PreviewDialog(QWidget* parent, const QString& caption)
    : CommandDialog(parent, caption) {}

void PreviewDialog::SetImage(const CxImage& source) {
  preview_ =
      PreviewSizeOf(static_cast<long>(source.GetWidth()), static_cast<long>(source.GetHeight()));
  before_ = Reduced(source, preview_.width, preview_.height);
}

QLayout* PreviewDialog::MakePictures() {
  auto* row = new QHBoxLayout;
  before_label_ = PictureIn(this, QStringLiteral("Before"), kBeforePicture, *row);
  after_label_ = PictureIn(this, QStringLiteral("After"), kAfterPicture, *row);
  return row;
}

ui::CImageSliderCtrl* PreviewDialog::MakeSlider(int id, int minimum, int maximum, int position,
                                                bool centre_mark) {
  auto* slider = new ui::CImageSliderCtrl(this);
  ui::SetDlgCtrlID(*slider, id);
  // The track's plain background (its corner's colour) is left out: the
  // dialog shows around it.
  slider->SetChannelBitmaps(kChannelBitmap, kActiveChannelBitmap, TRUE, ui::kColorFromPixel, 0, 0);
  slider->SetThumbBitmaps(kThumbBitmap, kActiveThumbBitmap, TRUE, ui::kColorFromPixel, 0, 0);
  slider->SetMargins(2, 3, 2, 0);
  slider->m_bCenterMark = centre_mark ? TRUE : FALSE;
  slider->SetRange(minimum, maximum, FALSE);
  slider->SetPos(position);
  slider->setFocusPolicy(Qt::StrongFocus);
  return slider;
}

void PreviewDialog::Show(QLabel& label, const CxImage& picture) {
  if (!picture.IsValid()) {
    // Clearing removes the previous picture, which would otherwise stay and look current.
    label.clear();
    return;
  }
  label.setPixmap(QPixmap::fromImage(cximage_qt::ToQImage(picture)));
}

void PreviewDialog::ShowPictures() {
  // The labels exist only after MakePictures; without them Recompute still updates what After()
  // returns.
  if (before_label_ != nullptr)
    Show(*before_label_, before_);
  Recompute();
}

void PreviewDialog::Recompute() {
  // Starting from before_ each time keeps effects from adding up: brightness 10 and then 20 gives
  // 20, not 30.
  auto after = std::make_unique<CxImage>(before_);
  // Apply is never called with an invalid picture, so derived dialogs need not test for one.
  if (after->IsValid()) {
    Apply(*after);
    // An effect that grows the picture (a turn) is shown whole, made small
    // enough for the box, rather than cut at the box's edges.
    const PreviewSize fit =
        PreviewSizeOf(static_cast<long>(after->GetWidth()), static_cast<long>(after->GetHeight()));
    // Resampling costs time and some sharpness, so a picture that already has the fitted size is
    // left as it is.
    if (fit.width != static_cast<long>(after->GetWidth()) ||
        fit.height != static_cast<long>(after->GetHeight()))
      after->Resample2(fit.width, fit.height, IM_BILINEAR, OM_REPEAT);
  }
  after_ = std::move(after);
  if (after_label_ != nullptr)
    Show(*after_label_, *after_);
}

QImage PreviewDialog::AfterPicture() const {
  // Without a label, or with an empty one, the caller gets a null QImage.
  if (after_label_ == nullptr)
    return {};
  return after_label_->pixmap().toImage();
}

void PreviewDialog::done(int result) {
  // The "After" picture goes with OK and Cancel alike.
  after_.reset();
  CommandDialog::done(result);
}

LRESULT PreviewDialog::WindowProc(const platform::Message& message) {
  // Both messages carry the slider's id in wParam and its position in lParam, so dragging and
  // releasing share one handler; everything else goes to the base class.
  if (message.msg == ui::WM_SLIDER_MOVING || message.msg == ui::WM_SLIDER_MOVED) {
    OnSlider(static_cast<int>(message.wParam), static_cast<int>(message.lParam));
    return 0;
  }
  return CommandDialog::WindowProc(message);
}

}  // namespace imaging
