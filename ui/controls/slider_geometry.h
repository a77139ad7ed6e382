// The bitmap slider's arithmetic: where the thumb stands for a position, which
// position a thumb column means, how a drag and the navigation keys move it,
// and where the tick marks go. Plain functions, so that they are tested alone.
#pragma once

#include <optional>
#include <vector>

namespace ui {

struct SliderGeometry {
  int channel_width = 0;
  int thumb_width = 0;
  int left_margin = 0;
  int right_margin = 0;
  int minimum = 0;
  int maximum = 100;
};

// The length the thumb centre travels: channel width less both margins and
// the thumb width (0 when the channel is too narrow).
int UsableLength(const SliderGeometry& g);

// The thumb centre for a position. An empty range or travel puts the thumb
// at the left end.
int ThumbCenterForPos(const SliderGeometry& g, int pos);

// The position a thumb centre column means (truncated toward zero, not
// clamped). An empty range or travel means the minimum.
int PosForThumbCenter(const SliderGeometry& g, int x);

// The thumb centre kept between its two end columns.
int ClampThumbCenter(const SliderGeometry& g, int x);

// Where a button press at mouse_x grabs the thumb: 0 when outside the thumb
// (its centre jumps to the mouse), else the distance from the centre.
int DragOffset(const SliderGeometry& g, int pos, int mouse_x);

// A position clamped to the range: lowered to the maximum, then raised to the
// minimum.
int ClampSliderPos(const SliderGeometry& g, int pos);

// One mouse move while dragging: the new (clamped) position when the thumb
// moves to another column, which is also when the slider reports a move,
// even if the position stays the same; nothing when it stays on its column.
std::optional<int> DragStep(const SliderGeometry& g, int pos, int mouse_x, int drag_offset);

// The position after a navigation key (virtual-key codes 33..40), clamped;
// nothing for other keys.
std::optional<int> KeyStep(const SliderGeometry& g, int pos, int page, int virtual_key);

// Columns of the tick marks for n divisions of the channel (none for n < 2).
std::vector<int> TickColumns(int channel_width, int divisions);

// Virtual-key codes of the navigation keys.
constexpr int VK_PRIOR = 33;
constexpr int VK_NEXT = 34;
constexpr int VK_END = 35;
constexpr int VK_HOME = 36;
constexpr int VK_LEFT = 37;
constexpr int VK_UP = 38;
constexpr int VK_RIGHT = 39;
constexpr int VK_DOWN = 40;

}  // namespace ui
