/*
 * Converts between a thumb position and an exposure time, and carries changes between this slider
 * and the time field. A move by the user changes the slider value, then OnThumbMoved reads a time
 * off the thumb's pixel offset into cached_, writes it into the field part by part and tells the
 * parent. In the other direction SyncFromTime sets the value and writes nothing back, so the two
 * directions do not chase each other. SetTimeEdit has to come first: without a field there is no
 * time to read or write.
 */
#include "camera_ui/widgets/time_field_slider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "camera_ui/widgets/time_field_edit.h"
#include "platform/messages.h"
#include "ui/controls/sys_colors.h"
#include "ui/framework/message_window.h"
#include "ui/framework/window_messages.h"

using namespace camera_ui;

namespace {

constexpr int kChannelInset = 8;
constexpr int kChannelHeight = 4;
constexpr int kThumbWidth = 10;
constexpr int kThumbMargin = 2;
// The sunken edge stands this far above and below the channel.
constexpr int kEdgeOutset = 2;

}  // namespace

CTimeFieldSlider::CTimeFieldSlider(QWidget* parent) : QAbstractSlider(parent) {
  setOrientation(Qt::Horizontal);
  setRange(0, 100);
  setFocusPolicy(Qt::StrongFocus);
}

void CTimeFieldSlider::SetThumbColours(COLORREF thumb, COLORREF pressed_thumb) {
  thumb_colour_ = thumb;
  pressed_thumb_colour_ = pressed_thumb;
  update();
}

void CTimeFieldSlider::SetChannelColour(COLORREF colour) {
  channel_colour_ = colour;
  update();
}

QRect CTimeFieldSlider::ChannelRect() const {
  return QRect(kChannelInset, (height() - kChannelHeight) / 2,
               std::max(0, width() - 2 * kChannelInset), kChannelHeight);
}

double CTimeFieldSlider::UsableLength() const {
  return std::max(0, ChannelRect().width() - kThumbWidth);
}

QRect CTimeFieldSlider::ThumbRect() const {
  const QRect channel = ChannelRect();
  const int range = maximum() - minimum();
  // The offset is cut to a whole pixel. At width 216 the channel is 200 and the usable length 190,
  // so value 33 of 0..100 gives 62.7 and puts the thumb's left edge at 8 + 62 = 70.
  const int offset =
      range > 0 ? static_cast<int>((value() - minimum()) * UsableLength() / range) : 0;
  return QRect(channel.left() + offset, kThumbMargin, kThumbWidth,
               std::max(0, height() - 2 * kThumbMargin));
}

int CTimeFieldSlider::MinutesLimit() const {
  return edit_ != nullptr ? edit_->Limits().minutes : 0;
}

// Undoes ThumbRect, rounding to the nearest step to make up for the cut pixel: left edge 70 gives
// 62 * 100 / 190 = 32.6, so 33 again. Edges outside the channel count as its ends.
int CTimeFieldSlider::ValueAtThumbLeft(int thumb_left) const {
  const double usable = UsableLength();
  if (usable <= 0)
    return minimum();
  const double x = std::clamp(static_cast<double>(thumb_left - ChannelRect().left()), 0.0, usable);
  return minimum() + static_cast<int>(std::lround(x * (maximum() - minimum()) / usable));
}

void CTimeFieldSlider::SyncFromTime() {
  if (edit_ == nullptr)
    return;
  cached_ = edit_->Time();
  setValue(SliderPositionOfTime(cached_, UsableLength(), maximum() - minimum(), MinutesLimit()));
}

void CTimeFieldSlider::TimeFromThumb() {
  cached_ =
      TimeOfThumbOffset(ThumbRect().left() - ChannelRect().left(), UsableLength(), MinutesLimit());
}

void CTimeFieldSlider::WriteTimeToEdit() {
  if (edit_ == nullptr)
    return;
  const int selected = edit_->SelectedPart();
  // FormatPart rewrites the selected part of the shown text, so each part is selected first and
  // its text shown before the next is formatted. Passing false keeps the slider from being told to
  // follow its own move.
  for (int part : {kPartMilliseconds, kPartSeconds, kPartMinutes}) {
    edit_->SelectPart(part);
    edit_->SetWindowText(edit_->FormatPart(PartValue(cached_, part), false));
  }
  edit_->SelectPart(selected);
}

void CTimeFieldSlider::OnThumbMoved() {
  TimeFromThumb();
  WriteTimeToEdit();
  PostMessage(ui::WindowHandleOf(parentWidget()), ui::WM_TIMECHANGE, 0, 0);
}

void CTimeFieldSlider::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), ui::ToQColor(channel_colour_));
  const QRect edge = ChannelRect().adjusted(0, -kEdgeOutset, 0, kEdgeOutset);
  ui::DrawEdge(p, edge, ui::Edge::kSunken, palette());
  const COLORREF colour = dragging_ ? pressed_thumb_colour_ : thumb_colour_;
  const QColor fill =
      colour != 0 ? ui::ToQColor(colour)
                  : ui::SysColor(palette(), dragging_ ? ui::COLOR_BTNHIGHLIGHT : ui::COLOR_BTNFACE);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(isEnabled() ? palette().color(QPalette::WindowText) : palette().color(QPalette::Mid));
  p.setBrush(fill);
  p.drawEllipse(QRectF(ThumbRect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void CTimeFieldSlider::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton)
    return;
  dragging_ = true;
  const QRect thumb = ThumbRect();
  const int x = event->position().toPoint().x();
  if (thumb.contains(event->position().toPoint())) {
    // Keeps the grabbed point under the mouse: pressed at 12 with the thumb at 8, the offset is 4,
    // and a move to 50 asks for left edge 46.
    drag_offset_ = x - thumb.left();
    update();
    return;
  }
  // Beside the thumb: a page towards the click, and the thumb is held from
  // its middle from then on.
  drag_offset_ = thumb.width() / 2;
  const int before = value();
  triggerAction(x < thumb.left() ? SliderPageStepSub : SliderPageStepAdd);
  if (value() != before)
    OnThumbMoved();
  update();
}

void CTimeFieldSlider::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  if (!dragging_)
    return;
  const int position = ValueAtThumbLeft(event->position().toPoint().x() - drag_offset_);
  // A move too small to reach another step leaves the field alone, so merely holding the thumb
  // does not replace an exact time with the thumb's coarser one.
  if (position == value())
    return;
  setValue(position);
  OnThumbMoved();
}

void CTimeFieldSlider::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton)
    return;
  dragging_ = false;
  update();
}

void CTimeFieldSlider::keyPressEvent(QKeyEvent* event) {
  const int before = value();
  QAbstractSlider::keyPressEvent(event);
  if (value() != before)
    OnThumbMoved();
}
