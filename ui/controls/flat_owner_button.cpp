/*
 * Paints a flat button and keeps one hover flag that selects its colours and frame. Mouse moves
 * set the flag; leaving, losing the focus, window deactivation and disabling clear it through
 * EndHover, which repaints on a real change. paintEvent hands over to DrawItem, which lays down
 * background, frame and caption in that order. The pressed state is read from Qt's isDown().
 */
#include "ui/controls/flat_owner_button.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include "ui/controls/sys_colors.h"

namespace ui {

// The colours are taken from the palette once, here, so a later palette change does not reach
// them; the frame's colours are looked up at each paint.
CFlatOwnerButton::CFlatOwnerButton(QWidget* parent) : QPushButton(parent) {
  const QColor face = SysColor(palette(), COLOR_BTNFACE);
  const QColor text = SysColor(palette(), COLOR_BTNTEXT);
  in_background = out_background = focus_background = face;
  in_text = out_text = focus_text = text;
  // Without tracking, Qt reports moves only while a mouse button is held, and hover could not
  // begin.
  setMouseTracking(true);
  // Qt does not erase under an opaque widget, so DrawButtonBackground, and a replacement in a
  // subclass, must fill the whole rectangle.
  setAttribute(Qt::WA_OpaquePaintEvent);
  connect(this, &QAbstractButton::clicked, this, [this] { setFocus(Qt::MouseFocusReason); });
}

CFlatOwnerButton::~CFlatOwnerButton() = default;

void CFlatOwnerButton::EndHover() {
  if (!hover_)
    return;
  hover_ = false;
  update();
}

void CFlatOwnerButton::DrawButtonBackground(QPainter& p, const QRect& r) {
  if (hover_ || isDown())
    p.fillRect(r, in_background);
  else if (hasFocus())
    p.fillRect(r, focus_background);
  else
    p.fillRect(r, out_background);
}

void CFlatOwnerButton::DrawButtonBorder(QPainter& p, const QRect& r) {
  const QColor shadow = SysColor(palette(), COLOR_BTNSHADOW);
  const QColor highlight = SysColor(palette(), COLOR_BTNHIGHLIGHT);
  if (isDown())
    Draw3dRect(p, r, shadow, highlight);
  else
    Draw3dRect(p, r, highlight, shadow);
}

void CFlatOwnerButton::DrawItem(QPainter& p, const QRect& r) {
  p.setBackgroundMode(Qt::TransparentMode);
  DrawButtonBackground(p, r);
  const bool pressed = isDown();
  if ((pressed || hover_) && draw_border_)
    DrawButtonBorder(p, r);
  const QString caption = text();
  if (caption.isEmpty())
    return;
  QRect t = r;
  if (pressed)
    t.translate(1, 1);
  const int flags = Qt::TextWordWrap | Qt::AlignHCenter | Qt::TextShowMnemonic;
  // The wrapped caption is centred in t as one block.
  QRect measured = QFontMetrics(p.font()).boundingRect(t, flags, caption);
  // In a rectangle 100 wide, a block 60 wide starts 20 from the left.
  measured.moveTo(t.left() + (t.width() - measured.width()) / 2,
                  t.top() + (t.height() - measured.height()) / 2);
  // The light copy one pixel down and right, with the dark one over it, makes the caption look
  // engraved.
  if (!isEnabled()) {
    p.setPen(SysColor(palette(), COLOR_BTNHIGHLIGHT));
    p.drawText(measured.translated(1, 1), flags, caption);
    p.setPen(SysColor(palette(), COLOR_BTNSHADOW));
    p.drawText(measured, flags, caption);
    return;
  }
  p.setPen(hover_ || pressed ? in_text : out_text);
  p.drawText(measured, flags, caption);
}

void CFlatOwnerButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawItem(p, rect());
}

void CFlatOwnerButton::mouseMoveEvent(QMouseEvent* event) {
  QPushButton::mouseMoveEvent(event);
  // A drag that started elsewhere does not light the button up.
  if ((event->buttons() & Qt::LeftButton) && !hover_)
    return;
  // A pressed button goes on receiving moves from outside its rectangle, so the mouse going out
  // must be noticed here too.
  if (rect().contains(event->position().toPoint())) {
    if (!hover_) {
      hover_ = true;
      update();
    }
  } else {
    EndHover();
  }
}

void CFlatOwnerButton::mouseDoubleClickEvent(QMouseEvent* event) {
  // A double click is two clicks.
  mousePressEvent(event);
}

void CFlatOwnerButton::leaveEvent(QEvent* event) {
  QPushButton::leaveEvent(event);
  EndHover();
}

void CFlatOwnerButton::focusOutEvent(QFocusEvent* event) {
  QPushButton::focusOutEvent(event);
  EndHover();
}

void CFlatOwnerButton::changeEvent(QEvent* event) {
  QPushButton::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
    EndHover();
  } else if (event->type() == QEvent::EnabledChange && !isEnabled()) {
    // Qt has already handed the focus of a disabled button on to the next
    // tab stop.
    EndHover();
  }
}

}  // namespace ui
