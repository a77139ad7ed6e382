// A scroll bar that paints from a picture of itself. The view repaints its
// bars with every frame of the drawing, and the style's drawing of a bar can
// cost more than a frame of the picture (the raster engine hands its long
// lines to a thread pool); the bar's own style (ScrollBarPictureStyle, the
// application's style otherwise) keeps the picture while the bar's look
// stays the same. It looks and behaves as a plain QScrollBar.
#pragma once

#include <QScrollBar>
#include <memory>

namespace ui {

class ScrollBarPictureStyle;

class CachedScrollBar : public QScrollBar {
 public:
  explicit CachedScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);
  ~CachedScrollBar() override;
  CachedScrollBar(const CachedScrollBar&) = delete;
  CachedScrollBar& operator=(const CachedScrollBar&) = delete;

  // How often the picture was drawn, for tests of when it is drawn again.
  int PicturesMade() const;

 protected:
  bool event(QEvent* event) override;

 private:
  std::unique_ptr<ScrollBarPictureStyle> style_;
};

}  // namespace ui
