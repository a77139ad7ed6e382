// The horizontal slider of the camera pages, pop-ups and preview dialogs,
// painted entirely from bitmaps: a channel (the track) and a thumb, each with
// an optional "active" variant (the channel's active bitmap fills the part left
// of the thumb; the thumb's is shown while it is dragged).
//
// It keeps an integer position inside an integer range, follows the mouse
// while the thumb is dragged, answers the navigation keys, and posts to its
// parent window WM_SLIDER_MOVING (at every column the dragged thumb moves to)
// and WM_SLIDER_MOVED (on button release and after every navigation key), with
// its control id in wParam and the position in lParam.
//
// Its own enabled flag (EnableSlider) hides the thumb and ignores input; the
// widget's enabled state is left alone. User-interface thread only.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

#include "platform/wintypes.h"
#include "ui/controls/slider_geometry.h"

namespace ui {

class CImageSliderCtrl : public QWidget {
  Q_OBJECT

 public:
  // Where the bitmaps come from: by resource id, a null image when missing.
  using BitmapLoader = std::function<QImage(UINT id)>;

  explicit CImageSliderCtrl(QWidget* parent = nullptr);
  ~CImageSliderCtrl() override;

  // Bitmaps by resource id. Id 0 removes that part. transparent_colour
  // kColorFromPixel takes the colour of the bitmap's own pixel (x, y). The
  // channel bitmap sizes the control; a layout that makes the control wider
  // or narrower stretches the channel to the control's width. False when a
  // bitmap cannot be loaded; that part is then left unloaded.
  BOOL SetChannelBitmaps(UINT bitmap_id, UINT active_bitmap_id, BOOL transparent,
                         COLORREF transparent_colour, int x, int y);
  BOOL SetThumbBitmaps(UINT bitmap_id, UINT active_bitmap_id, BOOL transparent,
                       COLORREF transparent_colour, int x, int y);

  // Left/right: channel pixels the thumb centre may not enter; top: the
  // thumb's top offset. No repaint.
  void SetMargins(int left, int top, int right, int bottom);

  // The range; the position is not moved into a new range until SetPos.
  void SetRangeMin(int minimum, BOOL redraw);
  void SetRangeMax(int maximum, BOOL redraw);
  void SetRange(int minimum, int maximum, BOOL redraw);
  int GetRangeMin() const { return minimum_; }
  int GetRangeMax() const { return maximum_; }

  // Clamped to the range; posts nothing.
  void SetPos(int position);
  int GetPos() const { return position_; }

  void EnableSlider(BOOL enable);
  BOOL IsSliderEnabled() const { return enabled_; }
  BOOL SetTickDivisions(int divisions);
  bool IsDragging() const { return dragging_; }

  // Draw the centre mark; dialogs clear it right after SetMargins.
  BOOL m_bCenterMark = TRUE;

  void SetBitmapLoader(BitmapLoader loader) { loader_ = std::move(loader); }

  // The arithmetic of the current configuration.
  SliderGeometry Geometry() const;
  // Where the thumb is drawn (client coordinates).
  QRect ThumbRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // One bitmap with its mask (the mask only when drawn transparently).
  struct Layer {
    QImage bitmap;
    QImage mask;
  };
  // Loads a bitmap and, when transparent, its mask; false when missing.
  bool Load(UINT id, bool transparent, COLORREF colour, int x, int y, Layer& layer) const;
  void MoveThumbTo(int mouse_x);
  void PostToParent(UINT msg) const;
  void DrawMark(QImage& image, int x) const;
  void FitChannelToWidth();

  int maximum_ = 100;
  int minimum_ = 0;
  int position_ = 0;
  int page_ = 20;
  int tick_divisions_ = 0;
  QRect drawing_rect_;
  int channel_width_ = 0;
  int channel_height_ = 0;
  int thumb_width_ = 0;
  int thumb_height_ = 0;
  int left_margin_ = 0;
  int right_margin_ = 0;
  int top_margin_ = 0;
  int bottom_margin_ = 0;
  int drag_offset_ = 0;
  bool channel_has_active_ = false;
  bool thumb_has_active_ = false;
  bool channel_transparent_ = false;
  bool thumb_transparent_ = false;
  bool thumb_loaded_ = false;
  bool channel_loaded_ = false;
  bool dragging_ = false;
  bool has_focus_ = false;
  bool enabled_ = true;
  Layer channel_;
  Layer active_channel_;
  Layer channel_source_;  // the channel bitmaps as loaded, before stretching
  Layer active_channel_source_;
  Layer thumb_;
  Layer active_thumb_;
  BitmapLoader loader_;
};

}  // namespace ui
