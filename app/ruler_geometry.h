// Where a ruler draws its ticks and labels: plain arithmetic over what the
// image view last reported (scroll position, the image's rectangle in the
// view's scrolled coordinates, the zoom), so that it is tested without
// widgets.
//
// The horizontal ruler spans the frame's full width above the view and the
// vertical ruler, so its positions are shifted right by the vertical ruler's
// width (the partner width); the vertical ruler starts level with the view.
// Small ticks come every 5 image pixels, large ticks every 100, and labels
// every 100 too unless the zoom puts them so close that their texts would
// touch: then every 200, 500, 1000, 2000 ... (RulerLabelStep).
// Positions are computed as floats and truncated to pixels, and only those
// that can show on a ruler of the given length are returned.
#pragma once

#include <QString>
#include <vector>

namespace app {

// What the view reports to a ruler.
struct RulerReport {
  int scroll_x = 0;
  int scroll_y = 0;
  int image_left = 0;
  int image_top = 0;
  int image_right = 0;
  int image_bottom = 0;
  float zoom = 0.0f;  // screen pixels per image pixel
};

struct RulerLabel {
  int position = 0;  // where the text is placed along the ruler
  QString text;      // the image coordinate, right-aligned in a fixed width
  bool operator==(const RulerLabel&) const = default;
};

struct RulerMarks {
  std::vector<int> small_ticks;
  std::vector<int> large_ticks;
  std::vector<RulerLabel> labels;
};

// The ruler's thickness without its borders, and where its ticks run across it.
constexpr int kRulerThickness = 20;
constexpr int kHorizontalSmallTickTop = 22;
constexpr int kHorizontalLargeTickTop = 15;
constexpr int kHorizontalTickBottom = 25;  // exclusive
constexpr int kVerticalSmallTickLeft = 24;
constexpr int kVerticalLargeTickLeft = 17;
constexpr int kVerticalTickRight = 27;  // exclusive
// Where the labels sit across the ruler.
constexpr int kHorizontalLabelTop = 2;
constexpr int kVerticalLabelLeft = 1;

// The pixel size of the labels' font (the application's face).
constexpr int kRulerFontPixels = 10;
// How far apart two labels must start so that their texts never touch: the
// widest label ("%4.0f" of a coordinate up to six digits) and a gap.
constexpr int kRulerLabelRoom = 40;

// The image pixels from one label to the next at a zoom: the smallest of 100,
// 200, 500, 1000, 2000, 5000 ... that puts labels kRulerLabelRoom or more
// apart on the ruler. A usable zoom is expected (100 otherwise).
double RulerLabelStep(float zoom);

// A zoom that scales anything: positive and finite. With any other zoom a
// ruler shows neither ticks nor labels.
bool IsUsableRulerZoom(float zoom);

// The horizontal ruler's marks: ticks from image left + partner width + 1 -
// scroll x, labels 12 pixels left of image left + partner width - scroll x
// (and every label step after), reading "%4.0f" of the image column.
RulerMarks HorizontalRulerMarks(const RulerReport& report, int partner_width, int ruler_width);

// The vertical ruler's marks: ticks from image top + 1 - scroll y, labels
// ("%3.0f", running upwards) 10 pixels below image top - scroll y and every
// label step after, 15 below when that position is exactly 0.
RulerMarks VerticalRulerMarks(const RulerReport& report, int ruler_height);

// Where the mouse marker goes for a mouse position in the view.
inline int HorizontalMarkerColumn(int mouse_x, int partner_width) {
  return mouse_x + partner_width + 1;
}
inline int VerticalMarkerRow(int mouse_y) {
  return mouse_y + 1;
}

}  // namespace app
