#include "app/basic_image_document.h"

#include <QFile>

#include "app/image_file_types.h"
#include "app/qvview_app.h"
#include "imagekit/ximage.h"
#include "ui/framework/application.h"
#include "ui/framework/dialog_service.h"
#include "ui/framework/frame_window.h"
#include "ui/framework/view.h"

namespace {

// Status bar panes the document writes: size and format.
constexpr int kSizePane = 2;
constexpr int kFormatPane = 3;
constexpr UINT kStrStartPageStays = 1258;

}  // namespace

ImageDocument* AsImageDocument(ui::Document* document) {
  return dynamic_cast<ImageDocument*>(document);
}

BasicImageDocument::BasicImageDocument() = default;
BasicImageDocument::~BasicImageDocument() = default;

void BasicImageDocument::SetImage(std::unique_ptr<CxImage> image) {
  image_ = std::move(image);
}

void BasicImageDocument::UpdateStatusBar() {
  ui::Application* app = ui::Application::Instance();
  ui::FrameWindow* frame = app != nullptr ? app->MainWindow() : nullptr;
  if (frame == nullptr)
    return;
  if (image_ == nullptr || !image_->IsValid()) {
    frame->SetPaneText(kSizePane, {});
    frame->SetPaneText(kFormatPane, {});
    return;
  }
  frame->SetPaneText(kSizePane, QStringLiteral("%1 x %2 x %3")
                                    .arg(image_->GetWidth())
                                    .arg(image_->GetHeight())
                                    .arg(image_->GetBpp()));
  frame->SetPaneText(kFormatPane, app::GetTypeDescription(static_cast<int>(image_->GetType())));
}

void BasicImageDocument::SetStartPage() {
  start_page_ = true;
  SetTitle(QStringLiteral("Start Page"));
}

bool BasicImageDocument::OnOpenDocument(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  // A name the kit has no format for (0, or a video's 17) lets it detect the
  // format from the content.
  int format = app::ImageTypeFromFileName(name.toStdString());
  if (format >= static_cast<int>(CMAX_IMAGE_FORMATS))
    format = CXIMAGE_FORMAT_UNKNOWN;
  auto image = std::make_unique<CxImage>();
  if (!image->Load(name.constData(), static_cast<DWORD>(format))) {
    ui::AfxMessageBox(QString::fromUtf8(image->GetLastError()));
    return false;
  }
  image_ = std::move(image);
  UpdateStatusBar();
  UpdateAllViews(nullptr, HINT_IMAGE_CHANGED);
  return true;
}

bool BasicImageDocument::SaveModified() {
  // Pictures are never edited here, so there is nothing to ask about; the
  // start page stays until the program itself closes.
  const auto* app = CQvViewApp::Instance();
  if (!start_page_ || app == nullptr || app->AppClosingFlag != 0)
    return true;
  ui::AfxMessageBox(kStrStartPageStays);
  return false;
}
