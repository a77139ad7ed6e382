/*
 * Arranges the view and its two rulers in a grid on one body widget and passes the view's scroll,
 * mouse and zoom reports to the rulers concerned. The constructor builds everything but the view,
 * which SetView later puts into the cell left free.
 */
#include "app/child_frame.h"

#include <QGridLayout>

#include "ui/framework/view.h"

namespace {

constexpr int kVerticalScrollPart = 1;
constexpr int kHorizontalScrollPart = 2;

constexpr DWORD kHorizontalStyle = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM | CBRS_HIDE_INPLACE;
constexpr DWORD kVerticalStyle = CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT | CBRS_HIDE_INPLACE;

}  // namespace

CChildFrame::CChildFrame()
    : body_(new QWidget), horizontal_(new CHRulerBar), vertical_(new CVRulerBar) {
  horizontal_->SetBackColor(kRulerBackground);
  vertical_->SetBackColor(kRulerBackground);
  horizontal_->Create(body_, kHorizontalStyle, kHorizontalRulerId);
  vertical_->Create(body_, kVerticalStyle, kVerticalRulerId);
  // Each ruler is given the other, so this can only follow the creation of both.
  horizontal_->SetPartner(vertical_);
  vertical_->SetPartner(horizontal_);
  horizontal_->hide();
  vertical_->hide();

  auto* layout = new QGridLayout(body_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Spans both columns and so also covers the corner above the vertical ruler; its left edge is
  // therefore not the view's.
  layout->addWidget(horizontal_, 0, 0, 1, 2);
  layout->addWidget(vertical_, 1, 0);
  // Only the view's row and column stretch, so the rulers keep their thickness and the view gets
  // all the remaining space.
  layout->setColumnStretch(1, 1);
  layout->setRowStretch(1, 1);
  setWidget(body_);
}

CChildFrame::~CChildFrame() = default;

void CChildFrame::SetView(ui::View* view) {
  AttachView(view);
  // The cast relies on the constructor having given the body a grid layout; another kind of layout
  // there would break it.
  static_cast<QGridLayout*>(body_->layout())->addWidget(view, 1, 1);
}

void CChildFrame::UpdateRulers(int part, int scroll_x, int scroll_y, int mouse_x, int mouse_y,
                               int image_left, int image_top, int image_right, int image_bottom,
                               float zoom) {
  // Each test excludes the other ruler's part instead of naming its own, so parts 0 and 3 pass
  // both. Part 1 fails here and passes the second test.
  if (part != kVerticalScrollPart) {
    horizontal_->Update(part, scroll_x, scroll_y, mouse_x, mouse_y, image_left, image_top,
                        image_right, image_bottom, zoom);
  }
  if (part != kHorizontalScrollPart) {
    vertical_->Update(part, scroll_x, scroll_y, mouse_x, mouse_y, image_left, image_top,
                      image_right, image_bottom, zoom);
  }
}

void CChildFrame::ShowRulers() {
  horizontal_->show();
  vertical_->show();
}
