// The picture a save writes: the image with the measurement overlay drawn in,
// rendered from the image itself (never from the screen) so that what is
// hidden, scrolled away or covered by another window is written as it is.
// The document keeps its clean picture; only the file gets the overlay.
#include <QPainter>

#include "imagekit/qt/ximage_qt.h"
#include "imagekit/ximage.h"
#include "imaging/widgets/qvview_doc.h"
#include "measure/qv_measure.h"
#include "ui/framework/dialog_service.h"

namespace {

// What the view shows behind transparent parts of a picture.
const QColor kViewGround(191, 191, 191);

const QString kNoMemory =
    QStringLiteral("Not enough memory to draw the measurements into the picture.");

// Labels drawn at zoom z look on screen as large as the view showed them:
// a picture shown smaller than 1:1 gets labels grown to match.
float LabelFactor(float zoom) {
  return zoom >= 1.0f ? 1.0f : 0.9f / zoom;
}

// The descriptive fields a file carries, without any transparency: the
// burnt picture is opaque.
void KeepInfo(const CxImage& from, CxImage& to) {
  to.SetType(from.GetType());
  to.SetJpegQuality(from.GetJpegQuality());
  to.SetXDPI(from.GetXDPI());
  to.SetYDPI(from.GetYDPI());
  for (DWORD format = 1; format < CMAX_IMAGE_FORMATS; ++format)
    to.SetCodecOption(from.GetCodecOption(format), format);
  to.SetComment(from.GetComment());
}

}  // namespace

bool CQvViewDoc::BurnMeasureOverlay(std::unique_ptr<CxImage>& burnt) {
  burnt.reset();
  if (image_ == nullptr || measure_ == nullptr || !measure_->DrawsAnything())
    return true;
  const int w = static_cast<int>(image_->GetWidth());
  const int h = static_cast<int>(image_->GetHeight());
  QImage canvas =
      burn_canvas_maker_ ? burn_canvas_maker_(w, h) : QImage(w, h, QImage::Format_RGB32);
  if (canvas.isNull() || canvas.size() != QSize(w, h)) {
    ui::AfxMessageBox(kNoMemory);
    return false;
  }
  canvas.fill(kViewGround);
  {
    QPainter painter(&canvas);
    cximage_qt::Draw(*image_, painter, QRect(0, 0, w, h), false);
    measure_->SetScale(1.0f);
    measure_->SetInfoFrmZoom(1, LabelFactor(zoom));
    measure_->DrawAllUnit(&painter, QSize(0, 0));
    measure_->SetInfoFrmZoom(0, 1.0f);
  }
  const QImage rows = canvas.convertToFormat(QImage::Format_BGR888);
  auto result = std::make_unique<CxImage>();
  if (rows.isNull() ||
      !result->CreateFromArray(rows.constBits(), static_cast<DWORD>(w), static_cast<DWORD>(h), 24,
                               static_cast<DWORD>(rows.bytesPerLine()), true)) {
    ui::AfxMessageBox(kNoMemory);
    return false;
  }
  KeepInfo(*image_, *result);
  burnt = std::move(result);
  return true;
}
