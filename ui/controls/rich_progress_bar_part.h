// The bar of the gradient progress control, apart from its window: range,
// position, snake, colours, text and how they are painted. The control adds
// the window, its style and its messages; this part alone keeps its style in
// a member, so the rules can be exercised without a window.
//
// Style bits: 0x100 shows the value in percent of the range, 0x200 the
// position itself; 0x2000 stretches the gradient over the filled part only
// (without it the gradient lies along the whole track and the bar uncovers
// it); 0x4000 grows the bar from the right; 0x8000 shows a snake, a segment
// that runs along the track and comes back from the other end.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QRect>
#include <QString>
#include <optional>

#include "platform/wintypes.h"
#include "ui/controls/color_ramp.h"

class QPainter;

namespace ui {

constexpr DWORD PBS_RICH_PERCENT = 0x0100;
constexpr DWORD PBS_RICH_POSITION = 0x0200;
constexpr DWORD PBS_RICH_STRETCH_GRADIENT = 0x2000;
constexpr DWORD PBS_RICH_REVERSE = 0x4000;
constexpr DWORD PBS_RICH_SNAKE = 0x8000;

// The spans of a track of length L: the filled part [start, end) and the part
// the gradient is laid along; none when the position is outside the range.
struct ProgressSpans {
  int start = 0;
  int end = 0;
  int gradient_start = 0;
  int gradient_end = 0;
  friend bool operator==(const ProgressSpans&, const ProgressSpans&) = default;
};
std::optional<ProgressSpans> ComputeProgressSpans(int length, int lower, int upper, int position,
                                                  int tail, DWORD style);

// A span of the track as a rectangle of r, measured from the right when
// reverse.
QRect SpanRect(const QRect& r, int from, int to, bool reverse);

// The text for a value: the format's integer conversions (%d, %i, %u, %x, %X,
// %o with flags, width and precision) show the value, "%%" a percent sign;
// any other conversion is shown as it stands, so that no format can read
// what is not there.
QString FormatProgressText(const QString& format, int value);

class CRichProgressBarPart : public CColorRamp {
 public:
  // Colours come from the palette's system colours.
  explicit CRichProgressBarPart(const QPalette& palette = QPalette());
  ~CRichProgressBarPart() override = default;

  virtual DWORD GetStyle() const { return style_; }
  virtual void ModifyStyle(DWORD remove, DWORD add) { style_ = (style_ & ~remove) | add; }

  void SetRange(int a, int b);
  int Lower() const { return lower_; }
  int Upper() const { return upper_; }
  // Returns the old position. With the snake style the snake's head moves to
  // the position.
  int SetPos(int position);
  // Moves by delta (a snake by |delta|); returns the old position.
  int OffsetPos(int delta);
  int GetPos() const { return position_; }
  int SnakeTail() const { return snake_tail_; }
  int SetStep(int step);
  int GetStep() const { return step_; }

  // An empty format or flags 0 mean no text; the percent/position style bits
  // become the flags.
  void SetTextFormat(const QString& format, int flags);
  const QString& TextFormat() const { return text_format_; }
  void SetTextFormatOnly(const QString& format) { text_format_ = format; }

  // The value the text shows and the text itself (empty: none).
  virtual double DisplayValue() const;
  virtual QString FormatText() const;

  // Paints the whole bar into r (the client rectangle).
  void PaintBar(QPainter& p, const QRect& client) const;

  // What the owner dialog sets directly.
  COLORREF background_colour;
  COLORREF bar_text_colour;
  COLORREF background_text_colour;
  int snake_size = 40;
  RECT inner_margin{0, 0, 0, 0};
  std::optional<QFont> text_font;

 protected:
  virtual void SnakeStep(int value, bool relative);
  virtual bool OnPosChanging(int /*old_pos*/, int /*new_pos*/) { return true; }
  virtual void OnPosChanged(int /*new_pos*/) {}
  virtual void DrawBarText(QPainter& p, const QRect& r, const QRect& whole,
                           const QRect& filled) const;
  virtual void DrawClippedText(QPainter& p, const QRect& r, const QRect& clip, const QString& text,
                               const QColor& colour) const;
  void MoveTo(int position);

  DWORD style_ = 0;
  int snake_tail_ = 0;
  int step_ = 10;
  int lower_ = 0;
  int upper_ = 100;
  QString text_format_;
  int position_ = 0;
};

}  // namespace ui
