#include "ui/framework/cached_scroll_bar.h"

#include <QEvent>

#include "ui/framework/scroll_bar_picture_style.h"

namespace ui {

CachedScrollBar::CachedScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent), style_(std::make_unique<ScrollBarPictureStyle>()) {
  setStyle(style_.get());
}

CachedScrollBar::~CachedScrollBar() {
  // The widget must not outlive its style: back to the application's.
  setStyle(nullptr);
}

int CachedScrollBar::PicturesMade() const {
  return style_->PicturesMade();
}

bool CachedScrollBar::event(QEvent* event) {
  // Hover, presses, the repeat timer, focus, activation, style animations:
  // whatever the bar receives may change how its style draws it next, also
  // in ways the style option does not show.
  if (event->type() != QEvent::Paint)
    style_->Forget();
  return QScrollBar::event(event);
}

}  // namespace ui
