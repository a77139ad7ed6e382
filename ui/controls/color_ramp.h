// A multi-colour gradient painter: an ordered list of colours with one stop
// per gap (the share of the length, in percent, that the gap takes; the stops
// sum to 100) and a direction. The gradient is laid out as solid steps, one
// per colour change between neighbouring colours (never more steps than
// pixels), so that any part of it can be painted alone and matches the whole.
#pragma once

#include <QRect>
#include <climits>
#include <initializer_list>
#include <span>
#include <vector>

#include "platform/wintypes.h"

class QPainter;

namespace ui {

class CColorRamp {
 public:
  enum Direction : int { kLeftToRight = 0, kRightToLeft = 1, kTopToBottom = 2, kBottomToTop = 3 };

  // One solid step: [from, to) along the length.
  struct Step {
    int from = 0;
    int to = 0;
    COLORREF colour = 0;
    friend bool operator==(const Step&, const Step&) = default;
  };

  CColorRamp() = default;
  virtual ~CColorRamp() = default;

  // Replaces the colours; the stops become equal shares.
  void SetColors(std::span<const COLORREF> colours);
  void SetColors(std::initializer_list<COLORREF> colours) {
    SetColors(std::span<const COLORREF>(colours.begin(), colours.size()));
  }
  const std::vector<COLORREF>& Colors() const { return colours_; }
  const std::vector<double>& Stops() const { return stops_; }
  // Stops of the gaps, in percent; ignored unless there is one per gap.
  void SetStops(std::span<const double> stops);

  int direction() const { return direction_; }
  void set_direction(int direction) { direction_ = direction; }

  // Paints the part from..to of the gradient laid along r (to -1: to the
  // end). A device of fewer than 8 bits gets the first colour only.
  virtual void Draw(QPainter& p, const QRect& r, int from, int to = -1) const;

  // The steps of from..to on a gradient of the given length, with at most
  // max_colours colours in all.
  virtual std::vector<Step> CollectSteps(int length, int from, int to,
                                         int max_colours = INT_MAX) const;
  // Adds the steps of one segment from colour a to colour b that lie inside
  // from..to (offsets along the whole length; the segment starts at start).
  virtual void AddSegmentSteps(std::vector<Step>& steps, COLORREF a, COLORREF b, int start,
                               int length, int from, int to, int max_colours) const;

  // Where a step lands in r for a direction.
  static QRect StepRect(const QRect& r, int direction, int from, int to);

 protected:
  std::vector<COLORREF> colours_;
  std::vector<double> stops_;
  int direction_ = kLeftToRight;
};

}  // namespace ui
