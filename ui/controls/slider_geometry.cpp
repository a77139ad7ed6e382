/*
 * Converts between slider positions and the pixel of the thumb's centre, and turns mouse and key
 * input into new positions. The functions keep no state: the caller holds the position and the
 * drag offset. A drag takes DragOffset once when the button goes down and passes it to DragStep on
 * each move. Steps from mouse and keys are clamped to the range.
 */
#include "ui/controls/slider_geometry.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace ui {
namespace {

// A double truncated toward zero, kept inside int.
int TruncToInt(double v) {
  // Checked before the cast, because converting a double that does not fit an int is undefined.
  if (v >= static_cast<double>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  if (v <= static_cast<double>(std::numeric_limits<int>::min()))
    return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

int SaturatingAdd(int a, std::int64_t b) {
  const std::int64_t sum = a + b;
  return static_cast<int>(std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

// The conversions divide by the range and by the usable length, so both must be nonzero.
bool Degenerate(const SliderGeometry& g) {
  return g.maximum == g.minimum || UsableLength(g) <= 0;
}

}  // namespace

int UsableLength(const SliderGeometry& g) {
  // The centre stays half a thumb away from either margin: a channel of 200 with margins of 5 and
  // a thumb of 10 leaves 180 pixels.
  return std::max(0, g.channel_width - g.right_margin - g.left_margin - g.thumb_width);
}

int ThumbCenterForPos(const SliderGeometry& g, int pos) {
  const int left_end = g.left_margin + g.thumb_width / 2;
  if (Degenerate(g))
    return left_end;
  // Subtracted as doubles, since the range between two ints may not fit an int.
  const double range = static_cast<double>(g.maximum) - g.minimum;
  const double fraction = (static_cast<double>(pos) - g.minimum) / range;
  // In that channel, position 50 of 0..100 lies at 5 + 90 + 5 = 100. A position outside the range
  // is not clamped here.
  return g.left_margin + TruncToInt(fraction * UsableLength(g)) + g.thumb_width / 2;
}

int PosForThumbCenter(const SliderGeometry& g, int x) {
  if (Degenerate(g))
    return g.minimum;
  const double range = static_cast<double>(g.maximum) - g.minimum;
  const double offset = static_cast<double>(x) - g.thumb_width / 2 - g.left_margin;
  return TruncToInt(offset / UsableLength(g) * range + g.minimum);
}

int ClampThumbCenter(const SliderGeometry& g, int x) {
  const int low = g.left_margin + g.thumb_width / 2;
  const int high = g.channel_width - g.thumb_width / 2 - g.right_margin;
  // The lower bound is applied last and wins when the channel is too narrow for both.
  return std::max(low, std::min(x, high));
}

int DragOffset(const SliderGeometry& g, int pos, int mouse_x) {
  const int center = ThumbCenterForPos(g, pos);
  // Gripped on the thumb, the distance to its centre is kept so that the thumb does not jump;
  // elsewhere 0 lets the centre go to the mouse.
  if (std::abs(mouse_x - center) > g.thumb_width / 2)
    return 0;
  return mouse_x - center;
}

int ClampSliderPos(const SliderGeometry& g, int pos) {
  // With maximum below minimum the result is the minimum, whatever the position.
  if (pos > g.maximum)
    pos = g.maximum;
  if (pos < g.minimum)
    pos = g.minimum;
  return pos;
}

std::optional<int> DragStep(const SliderGeometry& g, int pos, int mouse_x, int drag_offset) {
  const int x = ClampThumbCenter(g, mouse_x - drag_offset);
  // Several positions can share a pixel. With 0..1000 on 180 pixels, position 503 sits at the
  // pixel that converts back to 500, so without this test a click on a resting thumb would move
  // it.
  if (x == ThumbCenterForPos(g, pos))
    return std::nullopt;
  return ClampSliderPos(g, PosForThumbCenter(g, x));
}

std::optional<int> KeyStep(const SliderGeometry& g, int pos, int page, int virtual_key) {
  switch (virtual_key) {
    case VK_PRIOR:
      // Widened before the negation, which would overflow for the smallest int.
      return ClampSliderPos(g, SaturatingAdd(pos, -static_cast<std::int64_t>(page)));
    case VK_NEXT:
      return ClampSliderPos(g, SaturatingAdd(pos, page));
    case VK_END:
      return ClampSliderPos(g, g.maximum);
    case VK_HOME:
      return ClampSliderPos(g, g.minimum);
    case VK_LEFT:
    case VK_UP:
      return ClampSliderPos(g, SaturatingAdd(pos, -1));
    case VK_RIGHT:
    case VK_DOWN:
      return ClampSliderPos(g, SaturatingAdd(pos, 1));
    default:
      return std::nullopt;
  }
}

std::vector<int> TickColumns(int channel_width, int divisions) {
  std::vector<int> columns;
  if (divisions < 2)
    return columns;
  // The remainder stays at the right end: width 100 in 3 divisions gives 33 and 66. With more
  // divisions than pixels the step is 0 and every column is 0.
  const int step = channel_width / divisions;
  for (int i = 1; i < divisions; ++i)
    columns.push_back(i * step);
  return columns;
}

}  // namespace ui
