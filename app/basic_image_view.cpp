/*
 * Paints the document's picture from the top left corner, unscaled. The view keeps no copy: each
 * paint asks the document for its current image, so after a change it is enough that OnUpdate
 * schedules a repaint.
 */
#include "app/basic_image_view.h"

#include <QPaintEvent>
#include <QPainter>

#include "app/image_document.h"
#include "app/main_frame.h"
#include "imagekit/qt/ximage_qt.h"
#include "imagekit/ximage.h"
#include "ui/framework/application.h"
#include "ui/framework/document.h"

BasicImageView::BasicImageView() {
  // paintEvent fills the exposed area itself, so Qt need not fill it beforehand.
  setAutoFillBackground(false);
}

void BasicImageView::OnInitialUpdate() {
  ui::Application* app = ui::Application::Instance();
  auto* frame = app != nullptr ? dynamic_cast<CMainFrame*>(app->MainWindow()) : nullptr;
  ImageDocument* document = AsImageDocument(GetDocument());
  // The frame is asked last, once it is known that there is a document to mark. Marking comes
  // before the base class's part, so whatever that triggers already finds the start page.
  if (frame != nullptr && document != nullptr && frame->TakeStartPage())
    document->SetStartPage();
  ui::View::OnInitialUpdate();
}

void BasicImageView::OnUpdate(ui::View* sender, LPARAM hint, const void* hint_object) {
  ui::View::OnUpdate(sender, hint, hint_object);
  update();
}

void BasicImageView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  ImageDocument* document = AsImageDocument(GetDocument());
  const bool start_page = document != nullptr && document->IsStartPage();
  painter.fillRect(event->rect(),
                   start_page ? palette().color(QPalette::Base) : QColor(128, 128, 128));
  const CxImage* image = document != nullptr ? document->GetImage() : nullptr;
  // The ground is already filled at this point, so a view without a valid picture still shows a
  // plain surface.
  if (image == nullptr || !image->IsValid())
    return;
  const QRect target(0, 0, static_cast<int>(image->GetWidth()),
                     static_cast<int>(image->GetHeight()));
  cximage_qt::Draw(*image, painter, target);
}
