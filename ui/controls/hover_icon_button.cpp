/*
 * Draws an icon button and runs its check state through messages. A click or the space key sends
 * BM_SETCHECK to the button's own handle, WindowProc dispatches it to OnSetCheck, and a newly
 * checked radio button posts an uncheck message round its group. The style sets kind and edge;
 * SetIcons and resizing fix the icon rectangle, from which the caption's place follows. paintEvent
 * combines these with the hover, pressed, checked and focus states.
 */
#include "ui/controls/hover_icon_button.h"

#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>
#include <algorithm>

#include "ui/controls/control_messages.h"
#include "ui/controls/dialog_controls.h"
#include "ui/controls/sys_colors.h"
#include "ui/framework/message_map.h"
#include "ui/resources/artwork.h"

namespace ui {
namespace {

QRect ToQRect(const RECT& r) {
  // A RECT's right and bottom lie just outside it, so the plain differences are width and height.
  return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// Left and top are zero in the Windows text formats and cannot be tested for, so they are the
// fallbacks here.
int QtAlignment(UINT format) {
  int flags = Qt::TextShowMnemonic;
  if (format & DT_SINGLELINE)
    flags |= Qt::TextSingleLine;
  else
    flags |= Qt::TextWordWrap;
  if (format & DT_VCENTER)
    flags |= Qt::AlignVCenter;
  else
    flags |= Qt::AlignTop;
  if (format & DT_RIGHT)
    flags |= Qt::AlignRight;
  else if (format & DT_CENTER)
    flags |= Qt::AlignHCenter;
  else
    flags |= Qt::AlignLeft;
  return flags;
}

}  // namespace

// A push button's caption sits in one line, centred both ways, as on every
// other button, until a dialog's style says otherwise.
CHoverIconButton::CHoverIconButton(QWidget* parent)
    : QPushButton(parent), text_format_(CaptionFormatFor(BS_PUSHBUTTON)) {
  text_color_ = SysColor(palette(), COLOR_BTNTEXT);
  setMouseTracking(true);
  // This obliges paintEvent to cover the whole widget, which it does by filling its image before
  // drawing on it.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Needed beside the member defaults: push_like_ starts false, but a plain push button is
  // push-like.
  ApplyStyle(BS_PUSHBUTTON);
}

CHoverIconButton::~CHoverIconButton() = default;

// A push button has no check state, so a change to that kind drops the mark. A check box or radio
// button that is not push-like has no edge.
void CHoverIconButton::ApplyStyle(UINT style) {
  const IconButtonStyle derived = DeriveIconButtonStyle(style);
  push_like_ = derived.push_like;
  flat_ = derived.flat;
  kind_ = derived.kind;
  if (kind_ == IconButtonKind::kPush)
    checked_ = false;
  if (!push_like_)
    border_ = false;
}

void CHoverIconButton::PreSubclassWindow(UINT window_style) {
  text_format_ = CaptionFormatFor(window_style);
  ApplyStyle(window_style);
  update();
}

void CHoverIconButton::SetButtonStyle(UINT style, BOOL redraw) {
  ApplyStyle(style);
  if (redraw)
    update();
}

QPixmap CHoverIconButton::LoadIcon(UINT id) const {
  if (id == 0)
    return {};
  const QIcon icon = res::Icon(id);
  const QList<QSize> sizes = icon.availableSizes();
  if (sizes.isEmpty())
    return {};
  // The icon's own (first, smallest) size.
  return icon.pixmap(sizes.first());
}

void CHoverIconButton::SetIcons(UINT icon_id, int alignment, UINT pressed_icon_id,
                                UINT hover_icon_id) {
  // Dropping the old icons first means a failed load cannot leave a mixture of old and new ones.
  normal_icon_ = pressed_icon_ = hover_icon_ = QPixmap();
  icon_alignment_ = NormalizeIconAlignment(alignment);
  normal_icon_ = LoadIcon(icon_id);
  icon_id_ = normal_icon_.isNull() ? 0 : icon_id;
  if (normal_icon_.isNull()) {
    update();
    return;
  }
  // Uses the alignment and the normal icon, so both must be set by now. The pressed and hover
  // icons are drawn at the same place, whatever their own size.
  PlaceIcon();
  pressed_icon_ = LoadIcon(pressed_icon_id);
  if (pressed_icon_.isNull())
    pressed_icon_ = normal_icon_;
  hover_icon_ = LoadIcon(hover_icon_id);
  if (hover_icon_.isNull())
    hover_icon_ = normal_icon_;
  update();
}

// The icon keeps its place (centred in the height, at the aligned side) when
// a dialog's layout gives the button its final size after the icons were set.
void CHoverIconButton::PlaceIcon() {
  if (normal_icon_.isNull())
    return;
  // The logical size is used because width() and height() are logical too; a high-density pixmap
  // has more real pixels than that.
  const QSize size = normal_icon_.deviceIndependentSize().toSize();
  icon_rect_ =
      IconPlacement(size.width(), size.height(), icon_alignment_, margin_, width(), height());
}

void CHoverIconButton::resizeEvent(QResizeEvent* event) {
  PlaceIcon();
  QPushButton::resizeEvent(event);
}

QSize CHoverIconButton::IconAndCaptionSize() const {
  if (normal_icon_.isNull())
    return {};
  const QSize icon = normal_icon_.deviceIndependentSize().toSize();
  const QSize text = fontMetrics().size(Qt::TextShowMnemonic | Qt::TextSingleLine, this->text());
  // CaptionRect's margins either side, and a little air around the caption.
  constexpr int kAir = 6;
  // With margin 3, sides is 2 * 5 + 6 = 16. A 16 x 16 icon beside a 40 x 14 caption then needs 72
  // x 22; with the icon above the caption it needs 56 x 40.
  const int sides = 2 * (margin_ + 2) + kAir;
  if (icon_alignment_ == 0x100 || icon_alignment_ == 0x200)
    return QSize(sides + icon.width() + text.width(),
                 std::max(icon.height(), text.height()) + 2 * margin_);
  return QSize(sides + std::max(icon.width(), text.width()),
               icon.height() + text.height() + 3 * margin_ + 1);
}

QSize CHoverIconButton::sizeHint() const {
  // Without an icon the second size is invalid (-1 x -1), and expandedTo leaves Qt's own hint as
  // it is.
  return QPushButton::sizeHint().expandedTo(IconAndCaptionSize());
}

QSize CHoverIconButton::minimumSizeHint() const {
  return sizeHint();
}

QRect CHoverIconButton::CaptionArea() const {
  const RECT item{0, 0, width(), height()};
  return ToQRect(CaptionRect(item, margin_, !normal_icon_.isNull(), icon_alignment_, icon_rect_));
}

void CHoverIconButton::SetCheck(int check) {
  // Goes by message rather than setting checked_, so that a radio button checked by the program
  // also clears its group.
  SendMessage(GetSafeHwnd(), BM_SETCHECK, static_cast<WPARAM>(check), 0);
}

LRESULT CHoverIconButton::WindowProc(const platform::Message& message) {
  // The map holds member pointers and no instance, so one copy serves all buttons. What counts
  // below is whether there is a result, not its value: a handler that answers 0 has still handled
  // the message.
  static const MessageMap<CHoverIconButton> map{
      {BM_SETCHECK, &CHoverIconButton::OnSetCheck},
      {BM_GETCHECK, &CHoverIconButton::OnGetCheck},
      {BM_SETSTATE, &CHoverIconButton::OnSetState},
      {BM_GETSTATE, &CHoverIconButton::OnGetState},
      {WM_ICONBUTTON_UNCHECK, &CHoverIconButton::OnUncheck},
  };
  if (auto result = map.Dispatch(*this, message))
    return *result;
  return MessageWindow::WindowProc(message);
}

LRESULT CHoverIconButton::OnSetCheck(WPARAM check, LPARAM) {
  // A push button stays unchecked whatever the message asks for.
  checked_ = check != 0 && kind_ != IconButtonKind::kPush;
  if (kind_ == IconButtonKind::kRadio && check != 0) {
    // Every other control of the group hears that this one is now checked.
    // Each control is visited once, even when the walk would never come back
    // to this button (a hidden or disabled one is passed over by the walk).
    QSet<QWidget*> visited;
    // Example of a walk that never returns: a hidden radio button A with visible B and C. From A
    // it goes to B, C and B again, where visited ends it.
    for (QWidget* other = NextDlgGroupItem(*this);
         other != nullptr && other != this && !visited.contains(other);
         other = NextDlgGroupItem(*other)) {
      visited.insert(other);
      // The message is posted, so the others clear themselves after this handler has returned;
      // until then two buttons of the group can both be checked. Siblings that are no
      // MessageWindow are skipped.
      if (auto* window = dynamic_cast<MessageWindow*>(other))
        PostMessage(window->GetSafeHwnd(), WM_ICONBUTTON_UNCHECK, 0, 0);
    }
  }
  update();
  return 0;
}

LRESULT CHoverIconButton::OnGetCheck(WPARAM, LPARAM) {
  return checked_ ? 1 : 0;
}

LRESULT CHoverIconButton::OnSetState(WPARAM state, LPARAM) {
  // Changes the pushed look alone: the check state stays and no clicked() follows.
  setDown(state != 0);
  return 0;
}

LRESULT CHoverIconButton::OnGetState(WPARAM, LPARAM) {
  return isDown() ? 4 : 0;  // BST_PUSHED
}

LRESULT CHoverIconButton::OnUncheck(WPARAM, LPARAM) {
  // Clears the flag directly instead of through BM_SETCHECK, so an uncheck starts no group walk of
  // its own.
  if (checked_) {
    checked_ = false;
    update();
  }
  return 0;
}

void CHoverIconButton::mousePressEvent(QMouseEvent* event) {
  // While pressed_ is set, mouseMoveEvent does not turn hover back on, so a held button is drawn
  // without it until a move after the release.
  if (hover_)
    hover_ = false;
  QPushButton::mousePressEvent(event);
  // Remembers that the left press began here. It differs from isDown(), which Qt changes as the
  // mouse is dragged off and back on.
  if (event->button() == Qt::LeftButton)
    pressed_ = true;
}

void CHoverIconButton::mouseDoubleClickEvent(QMouseEvent* event) {
  // A double click counts as two clicks.
  mousePressEvent(event);
}

void CHoverIconButton::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_ && !hover_) {
    hover_ = true;
    update();
  }
  // Qt keeps the pushed state matching whether the mouse is over the button.
  QPushButton::mouseMoveEvent(event);
}

void CHoverIconButton::leaveEvent(QEvent* event) {
  hover_ = false;
  update();
  QPushButton::leaveEvent(event);
}

void CHoverIconButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && kind_ != IconButtonKind::kPush && pressed_ &&
      rect().contains(event->position().toPoint())) {
    // A check box sends the opposite of its state; a radio button sends BST_CHECKED each time, so
    // a second click does not clear it.
    const WPARAM check = kind_ == IconButtonKind::kCheckBox ? (checked_ ? 0 : 1) : BST_CHECKED;
    // Must come before the base class call below, which emits clicked(): its handlers then read
    // the new state.
    SendMessage(GetSafeHwnd(), BM_SETCHECK, check, 0);
  }
  if (event->button() == Qt::LeftButton)
    pressed_ = false;
  QPushButton::mouseReleaseEvent(event);
}

void CHoverIconButton::keyPressEvent(QKeyEvent* event) {
  // The state changes as the key goes down. Qt emits clicked() when the space key is released, so
  // the check is already set by then.
  if (event->key() == Qt::Key_Space) {
    if (kind_ == IconButtonKind::kCheckBox)
      SendMessage(GetSafeHwnd(), BM_SETCHECK, checked_ ? 0 : 1, 0);
    else if (kind_ == IconButtonKind::kRadio)
      SendMessage(GetSafeHwnd(), BM_SETCHECK, BST_CHECKED, 0);
  }
  QPushButton::keyPressEvent(event);
}

void CHoverIconButton::focusOutEvent(QFocusEvent* event) {
  if (isDown())
    setDown(false);
  // With this cleared, a mouse release that arrives after the focus is lost does not change the
  // check.
  pressed_ = false;
  QPushButton::focusOutEvent(event);
}

void CHoverIconButton::DrawCornerMarks(QPainter& p, const QRect& item, const QColor& color,
                                       int shift) const {
  if (!corner_marks_)
    return;
  // Built from left plus width because QRect::right() is the last pixel inside, while a RECT's
  // right is one past it.
  const RECT r{item.left(), item.top(), item.left() + item.width(), item.top() + item.height()};
  for (const QPoint& pixel : CornerMarkPixels(r, shift, push_like_))
    p.fillRect(QRect(pixel, QSize(1, 1)), color);
}

void CHoverIconButton::DrawCaption(QPainter& p, const RECT& t, const QColor& color) const {
  p.setPen(color);
  p.drawText(ToQRect(t), QtAlignment(text_format_), text());
}

void CHoverIconButton::paintEvent(QPaintEvent*) {
  const QRect item = rect();
  QImage image(item.size(), QImage::Format_ARGB32_Premultiplied);
  // A button without width or height gives a null image, which cannot be painted on.
  if (image.isNull())
    return;
  QPainter p(&image);
  // A painter on an image does not take over the widget's font by itself.
  p.setFont(font());
  const QPalette& pal = palette();
  const bool disabled = !isEnabled();
  const bool selected = isDown();
  const bool focused = hasFocus();
  const bool is_default = isDefault();
  const bool has_icon = !normal_icon_.isNull();

  const RECT item_rect{0, 0, item.width(), item.height()};
  RECT t = CaptionRect(item_rect, margin_, has_icon, icon_alignment_, icon_rect_);
  const QRect icon_box = ToQRect(icon_rect_);

  // A disabled button shows no check, hover or focus. Its caption is drawn light first, then in
  // grey one pixel up and left, which looks engraved.
  if (disabled) {
    p.fillRect(item, SysColor(pal, COLOR_BTNFACE));
    if (has_icon)
      p.drawPixmap(icon_box.topLeft(),
                   QIcon(normal_icon_).pixmap(icon_box.size(), QIcon::Disabled));
    if (border_ && !flat_)
      DrawEdge(p, item, Edge::kRaised, pal);
    DrawCaption(p, t, SysColor(pal, COLOR_BTNHIGHLIGHT));
    t.left -= 1;
    t.right -= 1;
    t.top -= 1;
    t.bottom -= 1;
    DrawCaption(p, t, SysColor(pal, COLOR_GRAYTEXT));
  } else {
    bool marks_drawn = false;
    // Pressed and checked share one look; only a push-like button also moves its icon and caption
    // one pixel right and down.
    if (selected || checked_) {
      p.fillRect(item, SysColor(pal, COLOR_BTNHIGHLIGHT));
      if (hover_) {
        DrawCornerMarks(p, item, text_color_, 0);
        // Stays false for a push button, so that the focus step below adds a second set of marks,
        // shifted by one pixel.
        marks_drawn = kind_ != IconButtonKind::kPush;
      }
      if (has_icon)
        p.drawPixmap(icon_box.topLeft() + (push_like_ ? QPoint(1, 1) : QPoint()), pressed_icon_);
      if (push_like_) {
        t.left += 1;
        t.right += 1;
        t.top += 1;
        t.bottom += 1;
      }
      if (border_) {
        if (flat_)
          Draw3dRect(p, item, SysColor(pal, COLOR_BTNSHADOW), SysColor(pal, COLOR_BTNHIGHLIGHT));
        else
          DrawEdge(p, item, Edge::kSunken, pal);
      }
    } else {
      if (hover_) {
        p.fillRect(item, SysColor(pal, COLOR_BTNHIGHLIGHT));
        DrawCornerMarks(p, item, text_color_, 0);
        marks_drawn = true;
      } else {
        p.fillRect(item, SysColor(pal, COLOR_BTNFACE));
      }
      if (has_icon)
        p.drawPixmap(icon_box.topLeft(), hover_ ? hover_icon_ : normal_icon_);
      // A flat button gets its raised edge only under the mouse; a default button gets a sunken
      // edge with a raised one inside it.
      if (border_ && (hover_ || !flat_)) {
        if (is_default) {
          DrawEdge(p, item, Edge::kSunken, pal);
          DrawEdge(p, item.adjusted(1, 1, -1, -1), Edge::kRaised, pal);
        } else {
          Draw3dRect(p, item, SysColor(pal, COLOR_BTNHIGHLIGHT), SysColor(pal, COLOR_BTNSHADOW));
        }
      }
    }
    // Idle or merely checked, the focus shows as marks in the tooltip background colour. Pressed
    // without hover, they use the text colour, shifted by one. Marks already drawn for hover are
    // left alone. A margin of 0 shows no focus marks.
    if (focused && margin_ > 0) {
      if (!hover_ && !selected)
        DrawCornerMarks(p, item, SysColor(pal, COLOR_INFOBK), 0);
      else if (!marks_drawn)
        DrawCornerMarks(p, item, text_color_, 1);
    }
    DrawCaption(p, t, text_color_);
  }
  // Painting on the image has to be finished before the image is drawn to the widget.
  p.end();
  QPainter(this).drawImage(0, 0, image);
}

CHoverIconButton* MakeDialogIconButton(QWidget* parent, int id, const QString& caption,
                                       UINT icon_id) {
  constexpr int kIconLeft = 0x100;
  auto* button = new CHoverIconButton(parent);
  button->setText(caption);
  button->setObjectName(caption);
  SetDlgCtrlID(*button, id);
  // The ids of 0 make the pressed and hover states use the normal icon. The button has no final
  // size yet; resizeEvent places the icon again when the layout gives it one.
  button->SetIcons(icon_id, kIconLeft, 0, 0);
  return button;
}

}  // namespace ui
