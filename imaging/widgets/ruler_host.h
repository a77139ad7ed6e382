// Told by an image view where the picture lies and where the mouse is, so
// that rulers can follow; the image documents' frame (CChildFrame) implements
// it. part 0 after a layout, 1 vertical scrolling or the wheel, 2 horizontal
// scrolling, 3 a mouse move. The scroll position and the mouse are client
// pixels; the image rectangle is the view's layout in its scrolled
// coordinates, right and bottom exclusive, as shown (zoomed). After each
// report the view asks for the rulers to show (they stay hidden until then).
#pragma once

class RulerHost {
 public:
  virtual ~RulerHost() = default;
  virtual void UpdateRulers(int part, int scroll_x, int scroll_y, int mouse_x, int mouse_y,
                            int left, int top, int right, int bottom, float zoom) = 0;
  // A frame whose rulers show themselves on the first report needs nothing here.
  virtual void ShowRulers() {}
};
