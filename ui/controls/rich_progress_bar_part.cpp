/*
 * Keeps a progress position inside a range and paints it as a gradient bar with optional text.
 * SetPos and OffsetPos move it through MoveTo, which clamps and asks OnPosChanging, or in snake
 * style through SnakeStep, which first places the tail and may flip the direction. PaintBar turns
 * position and tail into pixel spans along the track, and SpanRect mirrors them for the reverse
 * direction. The text can be drawn twice, clipped to the whole track and then to the filled part,
 * so that its colour changes at the bar's edge.
 */
#include "ui/controls/rich_progress_bar_part.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "ui/controls/sys_colors.h"

namespace ui {
namespace {

int Saturate(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

// trunc(length * (value - lower) / (upper - lower)).
int ScaleToTrack(int length, int value, int lower, int upper) {
  // Double arithmetic holds the span of even the widest int range. The caller rules out upper ==
  // lower. For length 100 and position 2 in 0 to 3 the result is 66.
  const double range = static_cast<double>(upper) - lower;
  return static_cast<int>(static_cast<double>(length) * (static_cast<double>(value) - lower) /
                          range);
}

}  // namespace

std::optional<ProgressSpans> ComputeProgressSpans(int length, int lower, int upper, int position,
                                                  int tail, DWORD style) {
  if (position < lower || position > upper)
    return std::nullopt;
  ProgressSpans spans;
  // An empty range shows an empty bar.
  if (upper == lower) {
    spans.gradient_end = (style & PBS_RICH_STRETCH_GRADIENT) ? 0 : length;
    return spans;
  }
  // Length 200, range 0 to 100, tail 20 and position 50 in snake style give a bar from 40 to 100.
  // Its gradient runs from 40 to 100 when stretched and from 0 to 200 otherwise.
  spans.end = ScaleToTrack(length, position, lower, upper);
  spans.start = (style & PBS_RICH_SNAKE) ? ScaleToTrack(length, tail, lower, upper) : 0;
  if (style & PBS_RICH_STRETCH_GRADIENT) {
    spans.gradient_start = spans.start;
    spans.gradient_end = spans.end;
  } else {
    spans.gradient_start = 0;
    spans.gradient_end = length;
  }
  return spans;
}

// A span counts from the end the bar grows from: on a track 200 wide at left 0, 20 to 60 starts at
// column 20, or reversed at 200 - 60 = 140.
QRect SpanRect(const QRect& r, int from, int to, bool reverse) {
  if (reverse)
    return QRect(r.left() + r.width() - to, r.top(), to - from, r.height());
  return QRect(r.left() + from, r.top(), to - from, r.height());
}

QString FormatProgressText(const QString& format, int value) {
  QString out;
  const qsizetype n = format.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = format[i];
    if (c != QLatin1Char('%')) {
      out += c;
      continue;
    }
    if (i + 1 < n && format[i + 1] == QLatin1Char('%')) {
      out += QLatin1Char('%');
      ++i;
      continue;
    }
    // %[flags][width][.precision][length]conversion
    qsizetype j = i + 1;
    // The directive is rebuilt from checked parts, so snprintf gets exactly one int conversion:
    // "%5ld" becomes "%5d".
    std::string directive = "%";
    while (j < n && QStringLiteral("-+ 0#").contains(format[j]))
      directive += static_cast<char>(format[j++].unicode());
    auto number = [&](std::string& into) {
      int digits = 0;
      int value_of = 0;
      while (j < n && format[j].isDigit() && format[j].unicode() < 128) {
        // The cap at 10000 keeps a long run of digits from overflowing.
        value_of = std::min(value_of * 10 + (format[j].unicode() - u'0'), 10000);
        ++j;
        ++digits;
      }
      // A text wider than any progress bar is not a width anyone meant.
      if (digits > 0)
        into += std::to_string(std::min(value_of, 256));
    };
    number(directive);
    if (j < n && format[j] == QLatin1Char('.')) {
      directive += '.';
      ++j;
      number(directive);
    }
    while (j < n && QStringLiteral("hlLqjzt").contains(format[j]))
      ++j;  // the value is an int whatever the length says
    if (j >= n) {
      out += format.mid(i);
      break;
    }
    const char conversion = static_cast<char>(format[j].unicode());
    if (format[j].unicode() < 128 &&
        std::string_view("diuxXo").find(conversion) != std::string_view::npos) {
      directive += conversion;
      // Width and precision are at most 256 each, so the digits with their sign or prefix fit.
      char buffer[600];
      if (conversion == 'd' || conversion == 'i')
        std::snprintf(buffer, sizeof buffer, directive.c_str(), value);
      else
        std::snprintf(buffer, sizeof buffer, directive.c_str(), static_cast<unsigned>(value));
      out += QString::fromLatin1(buffer);
    } else {
      // Other conversions, such as %s or %*, are copied as typed; snprintf would look for an
      // argument that is not passed.
      out += format.mid(i, j - i + 1);
    }
    i = j;
  }
  return out;
}

CRichProgressBarPart::CRichProgressBarPart(const QPalette& palette)
    : background_colour(ToColorRef(SysColor(palette, COLOR_BTNFACE))),
      bar_text_colour(ToColorRef(SysColor(palette, COLOR_CAPTIONTEXT))),
      background_text_colour(ToColorRef(SysColor(palette, COLOR_BTNTEXT))) {
  SetColors({ToColorRef(SysColor(palette, COLOR_ACTIVECAPTION)),
             ToColorRef(SysColor(palette, COLOR_GRADIENTACTIVECAPTION))});
}

void CRichProgressBarPart::SetRange(int a, int b) {
  lower_ = std::min(a, b);
  upper_ = std::max(a, b);
  position_ = std::clamp(position_, lower_, upper_);
}

void CRichProgressBarPart::MoveTo(int position) {
  const int clamped = std::clamp(position, lower_, upper_);
  // OnPosChanging can refuse the move by returning false; a move to the same place calls neither
  // hook.
  if (clamped == position_ || !OnPosChanging(position_, clamped))
    return;
  position_ = clamped;
  OnPosChanged(position_);
}

int CRichProgressBarPart::SetPos(int position) {
  const int old = position_;
  if (GetStyle() & PBS_RICH_SNAKE)
    SnakeStep(position, false);
  else
    MoveTo(position);
  return old;
}

int CRichProgressBarPart::OffsetPos(int delta) {
  const int old = position_;
  if (GetStyle() & PBS_RICH_SNAKE)
    SnakeStep(delta, true);
  else
    MoveTo(Saturate(static_cast<std::int64_t>(position_) + delta));
  return old;
}

int CRichProgressBarPart::SetStep(int step) {
  const int old = step_;
  step_ = step;
  return old;
}

// The head may run up to snake_size past upper_ while the position stays at upper_, which lets the
// tail slide out. In a range of 0 to 100 with size 20, position 100 and tail 90 mean a head at
// 110. A relative step of 5 gives head 115 and tail 95; a step of 15 gives 125, beyond 120, so the
// head restarts at 125 - 20 - 100 = 5 with the tail at 0.
void CRichProgressBarPart::SnakeStep(int value, bool relative) {
  std::int64_t head = value;
  if (relative) {
    std::int64_t current = position_;
    // At the end the head has stopped while the tail follows it out: the
    // head's true place is tail + size.
    if (position_ == upper_ && position_ - snake_tail_ < snake_size)
      current = static_cast<std::int64_t>(snake_tail_) + snake_size;
    head = std::llabs(static_cast<std::int64_t>(value)) + current;
  }
  const std::int64_t far_end = static_cast<std::int64_t>(upper_) + snake_size;
  if (head > far_end) {
    // Out at the end: start again from the other end, running the other way.
    head = std::min(head + lower_ - snake_size - upper_, far_end);
    ModifyStyle(PBS_RICH_REVERSE, (GetStyle() & PBS_RICH_REVERSE) ? 0 : PBS_RICH_REVERSE);
  }
  snake_tail_ = Saturate(std::max<std::int64_t>(head - snake_size, lower_));
  MoveTo(Saturate(head));
}

void CRichProgressBarPart::SetTextFormat(const QString& format, int flags) {
  if (format.isEmpty() || flags == 0) {
    text_format_.clear();
    flags = 0;
  } else {
    text_format_ = format;
  }
  ModifyStyle(PBS_RICH_PERCENT | PBS_RICH_POSITION,
              static_cast<DWORD>(flags) & (PBS_RICH_PERCENT | PBS_RICH_POSITION));
}

double CRichProgressBarPart::DisplayValue() const {
  const DWORD style = GetStyle();
  // Percent wins when both bits are set; position 0 in -50 to 150 is 25.
  if (style & PBS_RICH_PERCENT) {
    if (upper_ == lower_)
      return 0;
    return (static_cast<double>(position_) - lower_) * 100.0 /
           (static_cast<double>(upper_) - lower_);
  }
  if (style & PBS_RICH_POSITION)
    return position_;
  return 0;
}

QString CRichProgressBarPart::FormatText() const {
  const DWORD style = GetStyle();
  QString format = text_format_;
  if (format.isEmpty()) {
    if (style & PBS_RICH_PERCENT)
      format = QStringLiteral("%d%%");
    else if (style & PBS_RICH_POSITION)
      format = QStringLiteral("%d");
    else
      return {};
  }
  return FormatProgressText(format, static_cast<int>(DisplayValue()));
}

void CRichProgressBarPart::PaintBar(QPainter& p, const QRect& client) const {
  p.fillRect(client, ToQColor(background_colour));
  const QRect r = client.adjusted(inner_margin.left, inner_margin.top, -inner_margin.right,
                                  -inner_margin.bottom);
  const int length = std::max(0, r.width());
  const DWORD style = GetStyle();
  const auto spans = ComputeProgressSpans(length, lower_, upper_, position_, snake_tail_, style);
  if (!spans)
    return;
  const bool reverse = (style & PBS_RICH_REVERSE) != 0;
  CColorRamp ramp;
  ramp.SetColors(colours_);
  ramp.SetStops(stops_);
  ramp.set_direction(reverse ? kRightToLeft : kLeftToRight);
  const QRect gradient = SpanRect(r, spans->gradient_start, spans->gradient_end, reverse);
  // The offsets count from the gradient's own start. Unstretched, the gradient spans the whole
  // track and the bar uncovers part of it, so colours stay put as it grows.
  if (spans->end > spans->start)
    ramp.Draw(p, gradient, spans->start - spans->gradient_start,
              spans->end - spans->gradient_start);
  DrawBarText(p, r, SpanRect(r, 0, length, reverse),
              SpanRect(r, spans->start, spans->end, reverse));
}

void CRichProgressBarPart::DrawBarText(QPainter& p, const QRect& r, const QRect& whole,
                                       const QRect& filled) const {
  if ((GetStyle() & (PBS_RICH_PERCENT | PBS_RICH_POSITION)) == 0)
    return;
  const QString text = FormatText();
  if (text.isEmpty())
    return;
  DrawClippedText(p, r, whole, text, ToQColor(background_text_colour));
  // The second pass repaints only the text over the filled part; with equal colours it would
  // change nothing.
  if (bar_text_colour != background_text_colour)
    DrawClippedText(p, r, filled, text, ToQColor(bar_text_colour));
}

void CRichProgressBarPart::DrawClippedText(QPainter& p, const QRect& r, const QRect& clip,
                                           const QString& text, const QColor& colour) const {
  if (clip.isEmpty())
    return;
  // Save and restore keep this clip from narrowing the next pass, as clips are intersected.
  p.save();
  if (text_font)
    p.setFont(*text_font);
  const QFontMetrics metrics(p.font());
  const int w = metrics.horizontalAdvance(text);
  const int h = metrics.height();
  // Centred horizontally on r; the text's bottom at r.top + (r.height + h) / 2,
  // which centres it vertically.
  const int x = r.left() + r.width() / 2;
  const int bottom = r.top() + (r.height() + h) / 2;
  p.setClipRect(clip, Qt::IntersectClip);
  p.setPen(colour);
  p.setBackgroundMode(Qt::TransparentMode);
  // drawText takes the baseline, so the descent comes off: track top 0 and height 20, text height
  // 16 and descent 3 give bottom 18 and baseline 15.
  p.drawText(QPoint(x - w / 2, bottom - metrics.descent()), text);
  p.restore();
}

}  // namespace ui
