// The frame of every image document: the view with a horizontal ruler across
// the top (over the frame's full width) and a vertical ruler down the left
// side below it. The view reports to the rulers through RulerHost (see
// ruler_host.h): part 0 (layout) goes to both rulers, 1 (vertical scrolling)
// to the vertical ruler only, 2 (horizontal scrolling) to the horizontal ruler
// only, 3 (a mouse move) only moves both markers. The rulers stay hidden until
// the view first shows them.
#pragma once

#include "app/ruler_bar.h"
#include "imaging/widgets/ruler_host.h"
#include "ui/framework/child_frame.h"

class CChildFrame : public ui::ChildFrame, public RulerHost {
 public:
  // Control ids of the rulers.
  static constexpr UINT kHorizontalRulerId = 1232;
  static constexpr UINT kVerticalRulerId = 1233;
  // The rulers' background.
  static constexpr COLORREF kRulerBackground = RGB(216, 231, 252);

  CChildFrame();
  ~CChildFrame() override;

  // Places the view right of the vertical ruler and below the horizontal one.
  void SetView(ui::View* view) override;

  void UpdateRulers(int part, int scroll_x, int scroll_y, int mouse_x, int mouse_y, int image_left,
                    int image_top, int image_right, int image_bottom, float zoom) override;
  void ShowRulers() override;

  CHRulerBar& HorizontalRuler() { return *horizontal_; }
  CVRulerBar& VerticalRuler() { return *vertical_; }

 private:
  QWidget* body_;
  CHRulerBar* horizontal_;
  CVRulerBar* vertical_;
};
