// The gradient progress control as a widget: its messages and its drawing.
#include <gtest/gtest.h>

#include <QFont>
#include <cstring>

#include "ui/controls/control_messages.h"
#include "ui/controls/rich_progress_ctrl.h"
#include "ui/framework/window_messages.h"

namespace ui {
namespace {

// Drives a CRichProgressCtrl through the progress bar window messages, then renders it and checks
// single pixels. The message tests compare each reply, often the value being replaced, and each
// step builds on the state left by the one before, so their order matters. The paint tests start
// from a PaintedBar, change style, colours or position, grab the widget into an image and look at
// columns on either side of the bar's end. Pixels are compared with the alpha bits forced on, so
// only the colour counts.
TEST(ProgressMessages, RangePositionStepAndColours) {
  CRichProgressCtrl bar;
  const HWND h = bar.GetSafeHwnd();
  EXPECT_EQ(SendMessage(h, PBM_SETRANGE32, 10, 200), MAKELPARAM(0, 100));
  EXPECT_EQ(SendMessage(h, PBM_GETPOS, 0, 0), 10);  // re-clamped into the range
  PBRANGE range{0, 0};
  // TRUE asks for the lower end as the result and FALSE for the upper; the structure receives both
  // ends, and may be left out.
  EXPECT_EQ(SendMessage(h, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range)), 10);
  EXPECT_EQ(range.iLow, 10);
  EXPECT_EQ(range.iHigh, 200);
  EXPECT_EQ(SendMessage(h, PBM_GETRANGE, FALSE, 0), 200);
  // 50000 does not fit a signed 16-bit value: read as signed it would become -15536.
  EXPECT_EQ(SendMessage(h, PBM_SETRANGE, 0, MAKELPARAM(0, 50000)), MAKELPARAM(10, 200));
  EXPECT_EQ(bar.Upper(), 50000);  // the 16-bit ends are unsigned

  // Each reply is the value before the change: 10 becomes 30, then 30 + 5 = 35, and the step of 20
  // replaces 10. PBM_STEPIT then answers 35 and leaves 55.
  EXPECT_EQ(SendMessage(h, PBM_SETPOS, 30, 0), 10);
  EXPECT_EQ(SendMessage(h, PBM_DELTAPOS, 5, 0), 30);
  EXPECT_EQ(SendMessage(h, PBM_SETSTEP, 20, 0), 10);
  EXPECT_EQ(SendMessage(h, PBM_STEPIT, 0, 0), 35);
  EXPECT_EQ(SendMessage(h, PBM_GETPOS, 0, 0), 55);

  // A wParam of 0 means no second colour, so lParam fills both ends of the gradient and the bar is
  // plain.
  EXPECT_EQ(SendMessage(h, PBM_SETBARCOLOR, 0, RGB(1, 2, 3)), static_cast<LRESULT>(CLR_DEFAULT));
  EXPECT_EQ(bar.Colors(), (std::vector<COLORREF>{RGB(1, 2, 3), RGB(1, 2, 3)}));
  // With a second colour, lParam is the start of the gradient and wParam its end.
  SendMessage(h, PBM_SETBARCOLOR, RGB(9, 9, 9), RGB(1, 2, 3));
  EXPECT_EQ(bar.Colors(), (std::vector<COLORREF>{RGB(1, 2, 3), RGB(9, 9, 9)}));
  EXPECT_EQ(SendMessage(h, PBM_SETBKCOLOR, 0, RGB(4, 5, 6)), static_cast<LRESULT>(CLR_DEFAULT));
  EXPECT_EQ(bar.background_colour, RGB(4, 5, 6));
}

TEST(ProgressMessages, TextAndFont) {
  CRichProgressCtrl bar;
  const HWND h = bar.GetSafeHwnd();
  bar.SetTextFormat(QStringLiteral("x"), PBS_RICH_PERCENT);
  const char* text = "Complete : %d%%";
  EXPECT_EQ(SendMessage(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)), TRUE);
  EXPECT_NE(bar.GetStyle() & PBS_RICH_PERCENT, 0u);  // the flags stay
  // The length is that of the raw format, with "%d%%" counted as four characters, not of the text
  // drawn from it.
  EXPECT_EQ(SendMessage(h, WM_GETTEXTLENGTH, 0, 0), 15);
  char buffer[8];
  // The filler shows any write past the end: a size of 6 allows five characters and the terminator
  // in bytes 0 to 5, so byte 6 must still be 'z'.
  std::memset(buffer, 'z', sizeof buffer);
  // A short buffer gets what fits, ended, and nothing past it.
  EXPECT_EQ(SendMessage(h, WM_GETTEXT, 6, reinterpret_cast<LPARAM>(buffer)), 5);
  EXPECT_STREQ(buffer, "Compl");
  EXPECT_EQ(buffer[6], 'z');
  char whole[32];
  EXPECT_EQ(SendMessage(h, WM_GETTEXT, sizeof whole, reinterpret_cast<LPARAM>(whole)), 15);
  EXPECT_STREQ(whole, text);

  EXPECT_EQ(SendMessage(h, WM_GETFONT, 0, 0), 0);
  QFont font(QStringLiteral("Sans"), 20);
  SendMessage(h, WM_SETFONT, reinterpret_cast<WPARAM>(&font), TRUE);
  const auto* stored = reinterpret_cast<const QFont*>(SendMessage(h, WM_GETFONT, 0, 0));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->pointSize(), 20);
}

// A bar with plain colours so that its pixels can be told apart.
struct PaintedBar {
  // 200 pixels for a range of 100 make two columns per unit, so position 50 ends the bar at column
  // 100.
  PaintedBar() {
    bar.resize(200, 24);
    bar.SetRange(0, 100);
    bar.background_colour = RGB(255, 255, 255);
    bar.bar_text_colour = RGB(255, 255, 0);
    bar.background_text_colour = RGB(255, 0, 0);
    SendMessage(bar.GetSafeHwnd(), PBM_SETBARCOLOR, 0, RGB(0, 0, 255));
    QFont font = bar.font();
    font.setPixelSize(18);
    bar.setFont(font);
  }
  CRichProgressCtrl bar;
};

// The limits leave room for smoothed glyph edges: two thirds yellow over the blue bar is (170,
// 170, 85) and passes, while an even mix, about (128, 128, 128), does not.
bool Yellowish(QRgb p) {
  return qRed(p) > 160 && qGreen(p) > 160 && qBlue(p) < 140;
}
bool Reddish(QRgb p) {
  return qRed(p) > 160 && qGreen(p) < 100 && qBlue(p) < 100;
}

TEST(ProgressPaint, TextChangesColourWhereTheBarEnds) {
  PaintedBar painted;
  painted.bar.SetTextFormat(QStringLiteral("%d%%"), PBS_RICH_PERCENT);
  painted.bar.SetPos(50);
  const QImage image = painted.bar.grab().toImage();
  bool left_yellow = false, right_red = false;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (x < 100) {
        ASSERT_FALSE(Reddish(p)) << x << "," << y;
        ASSERT_NE(p | 0xFF000000u, qRgb(255, 255, 255)) << x << "," << y;  // all bar
        left_yellow = left_yellow || Yellowish(p);
      } else {
        ASSERT_FALSE(Yellowish(p)) << x << "," << y;
        ASSERT_NE(p | 0xFF000000u, qRgb(0, 0, 255)) << x << "," << y;  // no bar
        right_red = right_red || Reddish(p);
      }
    }
  }
  // Without these two checks the loop would also pass for a bar that draws no text.
  EXPECT_TRUE(left_yellow);
  EXPECT_TRUE(right_red);
}

TEST(ProgressPaint, ReverseGrowsFromTheRightAndEmptyRangeShowsNoBar) {
  PaintedBar painted;
  painted.bar.ModifyStyle(0, PBS_RICH_REVERSE);
  painted.bar.SetPos(25);
  QImage image = painted.bar.grab().toImage();
  // Position 25 fills 50 columns, counted from the right: 150 to 199.
  EXPECT_EQ(image.pixel(199, 0) | 0xFF000000u, qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(150, 0) | 0xFF000000u, qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(149, 0) | 0xFF000000u, qRgb(255, 255, 255));

  // A range of zero length gives no fraction to fill, so the whole track must keep the background
  // colour.
  painted.bar.SetRange(5, 5);
  image = painted.bar.grab().toImage();
  for (int x = 0; x < 200; ++x)
    ASSERT_EQ(image.pixel(x, 0) | 0xFF000000u, qRgb(255, 255, 255)) << x;
}

TEST(ProgressPaint, GradientAlongTheWholeTrackOrStretched) {
  PaintedBar painted;
  SendMessage(painted.bar.GetSafeHwnd(), PBM_SETBARCOLOR, RGB(0, 0, 200), RGB(200, 0, 0));
  painted.bar.SetPos(50);
  QImage whole = painted.bar.grab().toImage();
  // The filled half uncovers the first half of the gradient.
  EXPECT_EQ(qRed(whole.pixel(0, 0)), 200);
  // Column 99 of 200 is almost half way from 200 down to 0: 200 x (1 - 99 / 200) = 101, within the
  // tolerance of 2.
  EXPECT_NEAR(qRed(whole.pixel(99, 0)), 100, 2);
  painted.bar.ModifyStyle(0, PBS_RICH_STRETCH_GRADIENT);
  QImage stretched = painted.bar.grab().toImage();
  // Stretched: the whole gradient runs over the filled half.
  EXPECT_EQ(qRed(stretched.pixel(0, 0)), 200);
  // The same column is now the last of 100, so red has fallen to about 200 x (1 - 99 / 100) = 2.
  EXPECT_LE(qRed(stretched.pixel(99, 0)), 3);
  EXPECT_EQ(stretched.pixel(100, 0) | 0xFF000000u, qRgb(255, 255, 255));
}

}  // namespace
}  // namespace ui
