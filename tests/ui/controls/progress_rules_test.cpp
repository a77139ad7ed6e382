// The gradient progress bar: snake, spans, text and the colour steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include <QImage>
#include <QPainter>

#include "ui/controls/color_ramp.h"
#include "ui/controls/rich_progress_bar_part.h"

namespace ui {
namespace {

TEST(ProgressText, PercentPositionAndFormats) {
  CRichProgressBarPart bar;
  bar.SetRange(0, 100);
  bar.SetPos(42);
  bar.ModifyStyle(0, PBS_RICH_PERCENT);
  EXPECT_EQ(bar.FormatText().toStdString(), "42%");

  bar.SetRange(0, 1000);
  bar.SetPos(999);  // 99.9 %, truncated
  EXPECT_EQ(bar.FormatText().toStdString(), "99%");

  bar.SetTextFormat(QStringLiteral("Complete : %d%%"), PBS_RICH_PERCENT);
  EXPECT_EQ(bar.FormatText().toStdString(), "Complete : 99%");
  bar.SetTextFormat(QStringLiteral("%d frames"), PBS_RICH_POSITION);
  EXPECT_EQ(bar.FormatText().toStdString(), "999 frames");
  // An empty format or flags 0 mean no text at all.
  bar.SetTextFormat(QString(), PBS_RICH_PERCENT);
  EXPECT_EQ(bar.GetStyle() & (PBS_RICH_PERCENT | PBS_RICH_POSITION), 0u);
  EXPECT_TRUE(bar.FormatText().isEmpty());
  bar.SetTextFormat(QStringLiteral("%d"), 0);
  EXPECT_TRUE(bar.TextFormat().isEmpty());
  EXPECT_TRUE(bar.FormatText().isEmpty());

  // An empty range shows an empty bar and 0.
  bar.ModifyStyle(0, PBS_RICH_PERCENT);
  bar.SetRange(7, 7);
  EXPECT_EQ(bar.GetPos(), 7);
  EXPECT_EQ(bar.DisplayValue(), 0.0);
  EXPECT_EQ(bar.FormatText().toStdString(), "0%");
  const auto spans = ComputeProgressSpans(200, 7, 7, 7, 0, PBS_RICH_PERCENT);
  ASSERT_TRUE(spans.has_value());
  EXPECT_EQ(spans->end - spans->start, 0);
}

TEST(ProgressText, FormatTakesOnlyIntegerConversions) {
  struct Case {
    const char* format;
    int value;
    const char* text;
  };
  const Case cases[] = {
      {"Complete : %d%%", 42, "Complete : 42%"},
      {"%5d|", 7, "    7|"},
      {"%-4d|", 7, "7   |"},
      {"%03d", 7, "007"},
      {"%i %u", 5, "5 5"},
      {"%x %X %o", 255, "ff FF 377"},
      {"%ld", 3, "3"},
      {"no conversion", 3, "no conversion"},
      // Anything that would read something else is shown as it stands.
      {"%s and %n", 1, "%s and %n"},
      {"%f", 1, "%f"},
      {"100%", 1, "100%"},
      {"%", 1, "%"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatProgressText(QString::fromLatin1(c.format), c.value).toStdString(), c.text)
        << c.format;
  // An absurd width is capped.
  EXPECT_EQ(FormatProgressText(QStringLiteral("%99999999d"), 1).size(), 256);
}

TEST(ProgressSpans, PlainSnakeAndStretchedGradient) {
  // Whole gradient: the filled part uncovers it.
  EXPECT_EQ(ComputeProgressSpans(200, 0, 100, 42, 0, 0), (ProgressSpans{0, 84, 0, 200}));
  // Stretched gradient: it runs over the filled part only.
  EXPECT_EQ(ComputeProgressSpans(200, 0, 100, 42, 0, PBS_RICH_STRETCH_GRADIENT),
            (ProgressSpans{0, 84, 0, 84}));
  // Snake of 50 at 80: from 30 % to 80 %.
  EXPECT_EQ(ComputeProgressSpans(200, 0, 100, 80, 30, PBS_RICH_SNAKE),
            (ProgressSpans{60, 160, 0, 200}));
  EXPECT_EQ(ComputeProgressSpans(200, 0, 100, 80, 30, PBS_RICH_SNAKE | PBS_RICH_STRETCH_GRADIENT),
            (ProgressSpans{60, 160, 60, 160}));
  // A position outside the range shows the background only.
  EXPECT_EQ(ComputeProgressSpans(200, 10, 100, 5, 0, 0), std::nullopt);
  // Truncation: 1/3 of 100 pixels.
  EXPECT_EQ(ComputeProgressSpans(100, 0, 3, 1, 0, 0)->end, 33);

  const QRect r(10, 0, 200, 20);
  EXPECT_EQ(SpanRect(r, 60, 160, false), QRect(70, 0, 100, 20));
  EXPECT_EQ(SpanRect(r, 60, 160, true), QRect(50, 0, 100, 20));
}

TEST(ProgressSnake, RunsOutAtTheEndAndComesBackReversed) {
  CRichProgressBarPart bar;
  bar.ModifyStyle(0, PBS_RICH_SNAKE);
  bar.snake_size = 50;
  bar.SetRange(0, 100);
  EXPECT_EQ(bar.SetPos(80), 0);
  EXPECT_EQ(bar.GetPos(), 80);
  EXPECT_EQ(bar.SnakeTail(), 30);
  bar.SetPos(100);
  EXPECT_EQ(bar.SnakeTail(), 50);

  // The head stays at the end while the tail follows it out.
  bar.OffsetPos(10);
  EXPECT_EQ(bar.GetPos(), 100);
  EXPECT_EQ(bar.SnakeTail(), 60);
  for (int i = 0; i < 4; ++i)
    bar.OffsetPos(10);
  EXPECT_EQ(bar.SnakeTail(), 100);
  EXPECT_EQ(bar.GetStyle() & PBS_RICH_REVERSE, 0u);
  // Past upper + size: restarts at the other end, running the other way.
  bar.OffsetPos(10);
  EXPECT_EQ(bar.GetPos(), 10);
  EXPECT_EQ(bar.SnakeTail(), 0);
  EXPECT_NE(bar.GetStyle() & PBS_RICH_REVERSE, 0u);
  // A negative step moves the snake forward too.
  bar.OffsetPos(-5);
  EXPECT_EQ(bar.GetPos(), 15);

  // An absolute jump far past the end is capped at upper + size and toggles
  // the direction back.
  bar.SetPos(1000);
  EXPECT_EQ(bar.GetStyle() & PBS_RICH_REVERSE, 0u);
  EXPECT_EQ(bar.GetPos(), 100);
  EXPECT_EQ(bar.SnakeTail(), 100);
}

TEST(ProgressPosition, ClampsStepsAndRanges) {
  CRichProgressBarPart bar;
  bar.SetRange(100, 0);  // the smaller end is the lower one
  EXPECT_EQ(bar.Lower(), 0);
  EXPECT_EQ(bar.Upper(), 100);
  EXPECT_EQ(bar.SetPos(150), 0);
  EXPECT_EQ(bar.GetPos(), 100);
  EXPECT_EQ(bar.OffsetPos(-30), 100);
  EXPECT_EQ(bar.GetPos(), 70);
  bar.SetRange(0, 50);  // re-clamped
  EXPECT_EQ(bar.GetPos(), 50);
  EXPECT_EQ(bar.SetStep(7), 10);
  bar.OffsetPos(INT_MIN);
  EXPECT_EQ(bar.GetPos(), 0);
}

// Counts the text passes and where each was clipped.
class CountingBar : public CRichProgressBarPart {
 public:
  using CRichProgressBarPart::CRichProgressBarPart;
  mutable std::vector<QRect> clips;

 protected:
  void DrawClippedText(QPainter&, const QRect&, const QRect& clip, const QString&,
                       const QColor&) const override {
    clips.push_back(clip);
  }
};

TEST(ProgressText, DrawnTwiceOnlyWhenTheColoursDiffer) {
  QImage canvas(100, 20, QImage::Format_RGB32);
  CountingBar bar;
  bar.SetPos(40);
  bar.ModifyStyle(0, PBS_RICH_PERCENT);
  bar.bar_text_colour = RGB(255, 255, 255);
  bar.background_text_colour = RGB(0, 0, 0);
  {
    QPainter p(&canvas);
    bar.PaintBar(p, canvas.rect());
  }
  // Whole track first, then the filled part.
  EXPECT_EQ(bar.clips, (std::vector<QRect>{QRect(0, 0, 100, 20), QRect(0, 0, 40, 20)}));

  bar.clips.clear();
  bar.bar_text_colour = bar.background_text_colour;
  bar.inner_margin = RECT{2, 3, 2, 3};
  {
    QPainter p(&canvas);
    bar.PaintBar(p, canvas.rect());
  }
  EXPECT_EQ(bar.clips, (std::vector<QRect>{QRect(2, 3, 96, 14)}));

  // No percent or position style: no text at all.
  bar.clips.clear();
  bar.ModifyStyle(PBS_RICH_PERCENT, 0);
  {
    QPainter p(&canvas);
    bar.PaintBar(p, canvas.rect());
  }
  EXPECT_TRUE(bar.clips.empty());
}

TEST(ColorRamp, StepsOfTwoColours) {
  CColorRamp ramp;
  ramp.SetColors({RGB(0, 0, 0), RGB(100, 0, 0)});
  ASSERT_EQ(ramp.Stops().size(), 1u);
  EXPECT_DOUBLE_EQ(ramp.Stops()[0], 100.0);
  // 100 colour steps over 200 pixels: two pixels each.
  const auto all = ramp.CollectSteps(200, 0, 200);
  ASSERT_EQ(all.size(), 100u);
  EXPECT_EQ(all.front(), (CColorRamp::Step{0, 2, RGB(0, 0, 0)}));
  EXPECT_EQ(all[50], (CColorRamp::Step{100, 102, RGB(50, 0, 0)}));
  EXPECT_EQ(all.back(), (CColorRamp::Step{198, 200, RGB(99, 0, 0)}));
  // A part of the gradient is the same as the whole, cut.
  const auto part = ramp.CollectSteps(200, 51, 60);
  ASSERT_EQ(part.size(), 5u);
  EXPECT_EQ(part.front(), (CColorRamp::Step{51, 52, RGB(25, 0, 0)}));
  EXPECT_EQ(part.back(), (CColorRamp::Step{58, 60, RGB(29, 0, 0)}));

  // Fewer pixels than colour levels: one step per pixel, colours truncated.
  CColorRamp grey;
  grey.SetColors({RGB(0, 0, 0), RGB(255, 255, 255)});
  const auto short_steps = grey.CollectSteps(10, 0, 10);
  ASSERT_EQ(short_steps.size(), 10u);
  const int expected[] = {0, 25, 51, 76, 102, 127, 153, 178, 204, 229};
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(short_steps[static_cast<std::size_t>(k)].from, k);
    EXPECT_EQ(GetRValue(short_steps[static_cast<std::size_t>(k)].colour), expected[k]) << k;
  }
  // A palette device's colour limit.
  EXPECT_EQ(grey.CollectSteps(1000, 0, 1000, 236).size(), 236u);
}

TEST(ColorRamp, SegmentsOneColourAndDirections) {
  CColorRamp three;
  three.SetColors({RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)});
  const auto steps = three.CollectSteps(100, 0, 100);
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps.front().colour, RGB(255, 0, 0));
  // The second segment starts at 50 with the middle colour.
  const auto at50 = std::find_if(steps.begin(), steps.end(),
                                 [](const CColorRamp::Step& s) { return s.from == 50; });
  ASSERT_NE(at50, steps.end());
  EXPECT_EQ(at50->colour, RGB(0, 255, 0));
  EXPECT_EQ(steps.back().to, 100);
  // Steps tile the span without gaps.
  for (std::size_t i = 1; i < steps.size(); ++i)
    EXPECT_EQ(steps[i].from, steps[i - 1].to);

  CColorRamp one;
  one.SetColors({RGB(1, 2, 3)});
  EXPECT_EQ(one.CollectSteps(80, 10, 30), (std::vector<CColorRamp::Step>{{10, 30, RGB(1, 2, 3)}}));
  EXPECT_TRUE(CColorRamp().CollectSteps(80, 0, 80).empty());

  const QRect r(10, 20, 100, 40);
  EXPECT_EQ(CColorRamp::StepRect(r, CColorRamp::kLeftToRight, 5, 15), QRect(15, 20, 10, 40));
  EXPECT_EQ(CColorRamp::StepRect(r, CColorRamp::kRightToLeft, 5, 15), QRect(95, 20, 10, 40));
  EXPECT_EQ(CColorRamp::StepRect(r, CColorRamp::kTopToBottom, 5, 15), QRect(10, 25, 100, 10));
  EXPECT_EQ(CColorRamp::StepRect(r, CColorRamp::kBottomToTop, 5, 15), QRect(10, 45, 100, 10));
}

}  // namespace
}  // namespace ui
