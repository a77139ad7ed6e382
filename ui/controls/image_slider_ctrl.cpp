/*
 * Draws a slider from channel and thumb bitmaps and turns mouse and key input into an integer
 * position. The input handlers pass Geometry() and the current position to DragStep or KeyStep; a
 * result goes to SetPos, which clamps it and asks for a repaint, and then to the parent as a
 * posted message. paintEvent builds one image from the channel, the marks, the thumb and the focus
 * rectangle, in that order, and draws it in one go. The channel is kept twice, as loaded and as
 * stretched to the current width, and Geometry() follows the stretched one.
 */
#include "ui/controls/image_slider_ctrl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "platform/messages.h"
#include "ui/controls/control_messages.h"
#include "ui/controls/dialog_controls.h"
#include "ui/controls/mask_blit.h"
#include "ui/controls/sys_colors.h"
#include "ui/framework/message_window.h"
#include "ui/resources/artwork.h"

namespace ui {
namespace {

// Greyed, the channel's pixels span these greys (dark to light).
constexpr int kGreyFloor = 150;
// On an opaque pixel black becomes 150 and white 150 + 90 = 240.
constexpr int kGreySpan = 90;

// The navigation keys as virtual-key codes; 0 for any other key.
int VirtualKeyOf(int qt_key) {
  switch (qt_key) {
    case Qt::Key_PageUp:
      return VK_PRIOR;
    case Qt::Key_PageDown:
      return VK_NEXT;
    case Qt::Key_End:
      return VK_END;
    case Qt::Key_Home:
      return VK_HOME;
    case Qt::Key_Left:
      return VK_LEFT;
    case Qt::Key_Up:
      return VK_UP;
    case Qt::Key_Right:
      return VK_RIGHT;
    case Qt::Key_Down:
      return VK_DOWN;
    default:
      return 0;
  }
}

// The light greys of a control that takes no input, with the same alpha.
void Grey(QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const int alpha = qAlpha(line[x]);
      // A clear pixel has no colour to grey, and the division by its alpha below would be by zero.
      if (alpha == 0)
        continue;
      // Premultiplied: the shade is read and written scaled by the alpha.
      const int shade = std::min(qGray(line[x]) * 255 / alpha, 255);
      // An opaque 128 gives 150 + 128 * 90 / 255 = 195; a 64 at alpha 128 is first unscaled to
      // 127, becomes 194 and is stored as 97.
      const int value = (kGreyFloor + shade * kGreySpan / 255) * alpha / 255;
      line[x] = qRgba(value, value, value, alpha);
    }
  }
}

}  // namespace

CImageSliderCtrl::CImageSliderCtrl(QWidget* parent)
    : QWidget(parent), loader_([](UINT id) { return res::Bitmap(id); }) {
  setFocusPolicy(Qt::StrongFocus);
  // Everything is painted from the off-screen image; the parent shows through
  // a transparent channel.
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

CImageSliderCtrl::~CImageSliderCtrl() = default;

bool CImageSliderCtrl::Load(UINT id, bool transparent, COLORREF colour, int x, int y,
                            Layer& layer) const {
  const QImage source = loader_ ? loader_(id) : QImage();
  if (source.isNull())
    return false;
  layer.bitmap = PrepareBitmap(source);
  layer.mask = QImage();
  if (transparent) {
    // The mask comes from the source's own colours; the marked pixels are then zeroed in the kept
    // bitmap, because BlitThroughMask ORs them into the destination.
    layer.mask = MakeMask(source, TransparentKey(source, colour, x, y));
    ClearMaskedPixels(layer.bitmap, layer.mask);
  }
  return true;
}

BOOL CImageSliderCtrl::SetChannelBitmaps(UINT bitmap_id, UINT active_bitmap_id, BOOL transparent,
                                         COLORREF transparent_colour, int x, int y) {
  // Both old bitmaps go first, and a failure of either new one leaves the channel without any, so
  // a channel is never half replaced.
  channel_ = Layer{};
  active_channel_ = Layer{};
  channel_has_active_ = false;
  if (bitmap_id == 0) {
    channel_loaded_ = false;
    return TRUE;
  }
  // A part that fails to load is left unloaded rather than drawn from
  // nothing.
  channel_loaded_ = false;
  if (!Load(bitmap_id, transparent != FALSE, transparent_colour, x, y, channel_))
    return FALSE;
  if (active_bitmap_id != 0) {
    if (!Load(active_bitmap_id, transparent != FALSE, transparent_colour, x, y, active_channel_)) {
      channel_ = Layer{};
      return FALSE;
    }
    channel_has_active_ = true;
  }
  // FitChannelToWidth scales from these copies, so repeated resizing does not pile up blur.
  channel_source_ = channel_;
  active_channel_source_ = active_channel_;
  channel_width_ = channel_.bitmap.width();
  channel_height_ = channel_.bitmap.height();
  // channel_loaded_ is still false, so a resize event arriving inside this call leaves the new
  // bitmaps alone.
  resize(channel_width_, channel_height_);
  drawing_rect_ = rect();
  channel_transparent_ = transparent != FALSE;
  channel_loaded_ = true;
  update();
  return TRUE;
}

void CImageSliderCtrl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FitChannelToWidth();
}

void CImageSliderCtrl::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::EnabledChange)
    update();
}

// A layout gives the slider the room of its row: the channel is stretched
// along it, so the track and the thumb's travel reach the control's ends
// instead of stopping where the bitmap does.
void CImageSliderCtrl::FitChannelToWidth() {
  // Nothing to do without a channel or when it already has this width; a width of zero would scale
  // the bitmaps to null images.
  if (!channel_loaded_ || width() <= 0 || width() == channel_width_)
    return;
  const auto stretched = [this](const Layer& source) {
    Layer layer;
    const QSize size(width(), source.bitmap.height());
    layer.bitmap = source.bitmap.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The mask stays two-valued, and its pixels stay clear in the bitmap.
    if (!source.mask.isNull()) {
      // Smooth scaling would blend cleared pixels into their neighbours, so here both images are
      // scaled unblended by the same rule and each mask pixel still matches its bitmap pixel.
      layer.mask = source.mask.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
      layer.bitmap = source.bitmap.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    return layer;
  };
  channel_ = stretched(channel_source_);
  if (channel_has_active_)
    active_channel_ = stretched(active_channel_source_);
  // Geometry() reads channel_width_, so it is updated before the position is clamped again. The
  // parent gets no message about this clamping.
  channel_width_ = width();
  drawing_rect_.setWidth(width());
  position_ = ClampSliderPos(Geometry(), position_);
  update();
}

BOOL CImageSliderCtrl::SetThumbBitmaps(UINT bitmap_id, UINT active_bitmap_id, BOOL transparent,
                                       COLORREF transparent_colour, int x, int y) {
  thumb_ = Layer{};
  active_thumb_ = Layer{};
  thumb_has_active_ = false;
  thumb_loaded_ = false;
  if (bitmap_id == 0)
    return TRUE;
  // As with the channel, a bitmap that fails leaves no thumb at all: thumb_loaded_ stays false
  // until the requested bitmaps are in.
  if (!Load(bitmap_id, transparent != FALSE, transparent_colour, x, y, thumb_))
    return FALSE;
  if (active_bitmap_id != 0) {
    if (!Load(active_bitmap_id, transparent != FALSE, transparent_colour, x, y, active_thumb_)) {
      thumb_ = Layer{};
      return FALSE;
    }
    thumb_has_active_ = true;
  }
  thumb_width_ = thumb_.bitmap.width();
  thumb_height_ = thumb_.bitmap.height();
  // Without a channel the control's whole area serves as the track, so that Geometry() and
  // paintEvent have a size to work with.
  if (!channel_loaded_) {
    drawing_rect_ = rect();
    channel_width_ = width();
    channel_height_ = height();
  }
  thumb_transparent_ = transparent != FALSE;
  thumb_loaded_ = true;
  update();
  return TRUE;
}

void CImageSliderCtrl::SetMargins(int left, int top, int right, int bottom) {
  left_margin_ = left;
  top_margin_ = top;
  right_margin_ = right;
  bottom_margin_ = bottom;
}

void CImageSliderCtrl::SetRangeMin(int minimum, BOOL redraw) {
  minimum_ = minimum;
  if (redraw)
    update();
}

void CImageSliderCtrl::SetRangeMax(int maximum, BOOL redraw) {
  maximum_ = maximum;
  if (redraw)
    update();
}

void CImageSliderCtrl::SetRange(int minimum, int maximum, BOOL redraw) {
  SetRangeMin(minimum, FALSE);
  SetRangeMax(maximum, redraw);
}

void CImageSliderCtrl::SetPos(int position) {
  position_ = ClampSliderPos(Geometry(), position);
  update();
}

void CImageSliderCtrl::EnableSlider(BOOL enable) {
  enabled_ = enable != FALSE;
  // mouseReleaseEvent ignores a disabled slider, so a drag left open here could carry on after
  // enabling with no button held.
  if (!enabled_ && dragging_)
    dragging_ = false;
  update();
}

BOOL CImageSliderCtrl::SetTickDivisions(int divisions) {
  tick_divisions_ = divisions;
  return TRUE;
}

SliderGeometry CImageSliderCtrl::Geometry() const {
  // Filled by position, so the order has to follow SliderGeometry's fields. Built anew on each
  // call, it reflects the latest margins, range and widths.
  return SliderGeometry{channel_width_, thumb_width_, left_margin_,
                        right_margin_,  minimum_,     maximum_};
}

QRect CImageSliderCtrl::ThumbRect() const {
  const int center = ThumbCenterForPos(Geometry(), position_);
  // With the centre at 50 a thumb 11 wide covers columns 45 to 55.
  return QRect(center - thumb_width_ / 2, top_margin_, thumb_width_, thumb_height_);
}

void CImageSliderCtrl::PostToParent(UINT msg) const {
  PostMessage(WindowHandleOf(parentWidget()), msg, static_cast<WPARAM>(GetDlgCtrlID(*this)),
              static_cast<LPARAM>(position_));
}

void CImageSliderCtrl::DrawMark(QImage& image, int x) const {
  // A three-pixel line with two-pixel lines either side, in black.
  const QRgb black = 0xFF000000u;
  // Columns outside the image are skipped: a mark at column 0 loses its left line.
  auto put = [&](int px, int height) {
    for (int py = 0; py < height; ++py) {
      if (image.valid(px, py))
        image.setPixel(px, py, black);
    }
  };
  put(x, 3);
  put(x - 1, 2);
  put(x + 1, 2);
}

void CImageSliderCtrl::paintEvent(QPaintEvent*) {
  if (drawing_rect_.isEmpty())
    drawing_rect_ = rect();
  QImage image(drawing_rect_.size(), QImage::Format_ARGB32_Premultiplied);
  if (image.isNull())
    return;
  // A transparent channel starts from what lies under the control.
  if (channel_transparent_ && channel_loaded_)
    image.fill(Qt::transparent);
  else
    image.fill(palette().color(backgroundRole()));

  if (channel_loaded_) {
    const QRect whole(0, 0, channel_width_, channel_height_);
    if (channel_has_active_ && enabled_) {
      // With a channel 200 wide and the centre at 80, the active bitmap fills columns 0 to 79 and
      // the plain one 80 to 199.
      const int center = ThumbCenterForPos(Geometry(), position_);
      const QRect right(center, 0, channel_width_ - center, channel_height_);
      const QRect left(0, 0, center, channel_height_);
      if (channel_transparent_) {
        // Each part through the other bitmap's mask: the two bitmaps are made
        // with their transparent pixels in the same places.
        BlitThroughMask(image, right.topLeft(), channel_.bitmap, active_channel_.mask, right);
        BlitThroughMask(image, left.topLeft(), active_channel_.bitmap, channel_.mask, left);
      } else {
        BlitCopy(image, right.topLeft(), channel_.bitmap, right);
        BlitCopy(image, left.topLeft(), active_channel_.bitmap, left);
      }
    } else if (channel_transparent_) {
      BlitThroughMask(image, QPoint(0, 0), channel_.bitmap, channel_.mask, whole);
    } else {
      BlitCopy(image, QPoint(0, 0), channel_.bitmap, whole);
    }
    // Marks are drawn before the greying, so their black turns to grey 150 with the rest.
    if (m_bCenterMark)
      DrawMark(image, channel_width_ / 2);
    for (int x : TickColumns(channel_width_, tick_divisions_))
      DrawMark(image, x);
    // A slider that takes no input shows it: its colours go to light greys.
    if (!enabled_ || !isEnabled())
      Grey(image);
  }

  if (thumb_loaded_ && enabled_ && isEnabled()) {
    const QRect thumb = ThumbRect();
    // The active thumb is drawn with the plain one's size and mask, so the two have to agree in
    // size and in their transparent pixels.
    const Layer& source = dragging_ && thumb_has_active_ ? active_thumb_ : thumb_;
    const QRect from(0, 0, thumb_width_, thumb_height_);
    if (thumb_transparent_)
      BlitThroughMask(image, thumb.topLeft(), source.bitmap, thumb_.mask, from);
    else
      BlitCopy(image, thumb.topLeft(), source.bitmap, from);
  }

  if (has_focus_ && enabled_ && isEnabled()) {
    QPainter focus(&image);
    DrawFocusRect(focus, QRect(QPoint(0, 0), drawing_rect_.size()),
                  palette().color(QPalette::WindowText));
  }

  QPainter p(this);
  p.drawImage(drawing_rect_.topLeft(), image);
}

void CImageSliderCtrl::MoveThumbTo(int mouse_x) {
  // Without a result from DragStep there is neither a repaint nor a message.
  if (auto pos = DragStep(Geometry(), position_, mouse_x, drag_offset_)) {
    SetPos(*pos);
    PostToParent(WM_SLIDER_MOVING);
  }
}

void CImageSliderCtrl::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (!enabled_ || event->button() != Qt::LeftButton)
    return;
  setFocus(Qt::MouseFocusReason);
  dragging_ = true;
  const int x = event->position().toPoint().x();
  // Set before MoveThumbTo, which hands it to DragStep now and at each later move of this drag.
  drag_offset_ = DragOffset(Geometry(), position_, x);
  MoveThumbTo(x);
  // The press may not move the thumb, yet its active bitmap has to appear.
  update();
}

void CImageSliderCtrl::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  if (!dragging_ || !enabled_)
    return;
  MoveThumbTo(event->position().toPoint().x());
}

void CImageSliderCtrl::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (!enabled_ || event->button() != Qt::LeftButton)
    return;
  dragging_ = false;
  update();
  // Posted on each left release while enabled, even if the position did not change.
  PostToParent(WM_SLIDER_MOVED);
}

void CImageSliderCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  // A double click is a second press.
  mousePressEvent(event);
}

void CImageSliderCtrl::keyPressEvent(QKeyEvent* event) {
  // The slider takes every key but Tab (which Qt's focus chain has already
  // had), so Enter and Escape stay with it as well.
  event->accept();
  if (!enabled_)
    return;
  const int key = VirtualKeyOf(event->key());
  if (key == 0)
    return;
  // A key for which KeyStep returns nothing posts no message.
  if (auto pos = KeyStep(Geometry(), position_, page_, key)) {
    SetPos(*pos);
    PostToParent(WM_SLIDER_MOVED);
  }
}

void CImageSliderCtrl::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  has_focus_ = true;
  update();
}

void CImageSliderCtrl::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  has_focus_ = false;
  update();
}

}  // namespace ui
