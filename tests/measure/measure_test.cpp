#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "measure/calibration.h"
#include "measure/qv_measure.h"
#include "measure_fixture.h"

namespace {

// Pixels of the picture that the overlay changed from the plain grey ground.
int ChangedPixels(const QImage& image, const QRect& area) {
  int changed = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (image.pixel(x, y) != qRgb(128, 128, 128))
        ++changed;
    }
  }
  return changed;
}

QImage Draw(CQvMeasure& measure, float scale, QSize size) {
  QImage image(400, 300, QImage::Format_RGB32);
  image.fill(qRgb(128, 128, 128));
  QPainter painter(&image);
  measure.SetScale(scale);
  measure.DrawAllUnit(&painter, size);
  return image;
}

// The horizontal extent of the white line of the scale bar in one row.
int LineLength(const QImage& image, int row) {
  int first = -1;
  int last = -1;
  for (int x = 0; x < image.width(); ++x) {
    if (image.pixel(x, row) == qRgb(255, 255, 255)) {
      if (first < 0)
        first = x;
      last = x;
    }
  }
  return first < 0 ? 0 : last - first + 1;
}

TEST_F(MeasureTest, ANewObjectListsThePixelCalibrationFirstAndKeepsTheIndexInRange) {
  CQvMeasure::CreateCursor();
  CQvMeasure measure(nullptr);
  ASSERT_NE(measure.GetActiveCalibrateList(), nullptr);
  ASSERT_FALSE(measure.GetActiveCalibrateList()->empty());
  EXPECT_EQ(measure.GetActiveCalibrateList()->front(), QStringLiteral("Pixel"));
  measure.SetActiveCalibrateList(7);
  EXPECT_EQ(measure.ActiveCalibrationIndex(), 0u);
  EXPECT_EQ(measure.ActiveCalibration().unit, QStringLiteral("px"));
}

TEST_F(MeasureTest, MenuItemsStartTheirToolsAndActions) {
  CQvMeasure measure(nullptr);
  // The dialogs of the actions are closed at once.
  for (int i = 0; i < 3; ++i)
    dialogs_->AnswerModal(ui::IDCANCEL);
  const struct {
    unsigned code;
    int started;
    unsigned tool;
  } cases[] = {
      {kMeasureLine, 1, kToolLine},
      {kMeasureRectangle, 1, kToolRectangle},
      {kMeasureTwoPointCircle, 1, kToolCircle},
      {kMeasureThreePointCircle, 1, kToolCircle},
      {kMeasurePolygon, 1, kToolPolygon},
      {kMeasureAngle, 1, kToolAngle},
      {kMeasureCount, 1, kToolCount},
      {kMeasureRemark, 1, kToolRemark},
      {kMeasureDelete, 1, kToolDelete},
      {kMeasureArc, 1, kToolArc},
      {kMeasureParallelLine, 1, kToolParallel},
      {kMeasureDiameterCircle, 1, kToolDiameterCircle},
      {kMeasureConcentricCircle, 1, kToolConcentricCircle},
      {kMeasurePerpendicular, 1, kToolPerpendicular},
      {kMeasureSelect, 1, kToolSelect},
      // Calibrating reports a tool no menu item checks.
      {kMeasureCalibrate, 1, kToolCalibrate},
      {kMeasureLine, 1, kToolLine},
      // Actions start and leave the tool as it was.
      {kMeasureCalibrateTable, 1, kToolLine},
      {kMeasureTable, 1, kToolLine},
      {kMeasurePrecision, 1, kToolLine},
      {kMeasureKeepCurrent, 1, kToolLine},
      {kMeasureKeepCurrent, 1, kToolLine},
      // Codes without a tool or action.
      {11, 0, kToolLine},
      {12, 0, kToolLine},
      {16, 0, kToolLine},
      {17, 0, kToolLine},
      {99, 0, kToolLine},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CQvMeasure::MenuItemEvent(c.code, &measure), c.started) << c.code;
    EXPECT_EQ(CQvMeasure::GetCurSelItem(), c.tool) << c.code;
  }
  EXPECT_EQ(CQvMeasure::MenuItemEvent(kMeasureLine, nullptr), 0);
  EXPECT_EQ(CQvMeasure::MenuItemEvent(kMeasureTable, nullptr), 0);
  EXPECT_TRUE(dialogs_->AllAnswersUsed());
}

TEST(Measure, ScaleLengthsAreRoundNumbersThatFitTheirRoom) {
  const struct {
    double units_per_pixel;
    double target;
    double length;
  } cases[] = {
      {1.0, 120.0, 100.0}, {1.0, 99.0, 50.0},   {0.5, 120.0, 50.0},
      {2.0, 120.0, 200.0}, {0.25, 120.0, 20.0}, {0.01, 120.0, 1.0},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(measure::RoundScaleLength(c.units_per_pixel, c.target), c.length);
  EXPECT_EQ(measure::ScaleLabel(100.0, QStringLiteral("px")), QStringLiteral("100 px"));
  EXPECT_EQ(measure::ScaleLabel(0.5, QStringLiteral("um")), QStringLiteral("0.5 um"));
}

TEST_F(MeasureTest, TheScaleLineIsDrawnOnlyWhenShownAtTheImageCornerAndFollowsTheZoom) {
  CQvMeasure measure(nullptr);
  measure.ScaleLine(0);
  EXPECT_EQ(ChangedPixels(Draw(measure, 1.0f, QSize(0, 0)), QRect(0, 0, 400, 300)), 0);

  measure.ScaleLine(1);
  const QImage at_corner = Draw(measure, 1.0f, QSize(0, 0));
  EXPECT_GT(ChangedPixels(at_corner, QRect(0, 0, 200, 60)), 0);
  EXPECT_EQ(ChangedPixels(at_corner, QRect(0, 100, 400, 200)), 0);
  // 100 image pixels at zoom 1: the white line spans the length and its end ticks.
  EXPECT_NEAR(LineLength(at_corner, 26), 100, 3);

  // On screen the size is where the image's corner lies.
  const QImage moved = Draw(measure, 1.0f, QSize(150, 120));
  EXPECT_EQ(ChangedPixels(moved, QRect(0, 0, 140, 110)), 0);
  EXPECT_GT(ChangedPixels(moved, QRect(150, 120, 200, 60)), 0);

  // At zoom 2 the line shows 50 image pixels, still about 100 screen pixels.
  EXPECT_NEAR(LineLength(Draw(measure, 2.0f, QSize(0, 0)), 26), 100, 3);
  // A broken scale is taken as 1 instead of dividing by zero.
  EXPECT_NEAR(LineLength(Draw(measure, 0.0f, QSize(0, 0)), 26), 100, 3);
}

TEST_F(MeasureTest, BurningInDrawsAtTheImageOriginAndGrowsWithTheFactor) {
  CQvMeasure measure(nullptr);
  measure.ScaleLine(1);
  measure.SetInfoFrmZoom(1, 2.0f);
  // The size is ignored: the painter's origin is the image's corner.
  const QImage burnt = Draw(measure, 1.0f, QSize(300, 200));
  EXPECT_GT(ChangedPixels(burnt, QRect(0, 0, 300, 90)), 0);
  EXPECT_EQ(ChangedPixels(burnt, QRect(0, 150, 400, 150)), 0);
  measure.SetInfoFrmZoom(0, 1.0f);
  EXPECT_EQ(ChangedPixels(Draw(measure, 1.0f, QSize(300, 200)), QRect(0, 0, 290, 190)), 0);
}

// WCAG's relative luminance of an sRGB colour, and the contrast ratio of two
// (1 to 21; 4.5 makes small text readable, 7 is the enhanced level).
double RelativeLuminance(QRgb rgb) {
  const auto channel = [](int value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

double ContrastRatio(double a, double b) {
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The scale line's label over a plain picture of the given colour: the
// contrast between the label's glyphs and the pixels right around them.
// The glyphs are where the label draws white over a red picture; the band
// above the bar's ticks holds only the label.
double LabelContrast(CQvMeasure& measure, QRgb ground, float grow) {
  const auto draw = [&](QRgb colour) {
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    measure.SetScale(1.0f);
    measure.SetInfoFrmZoom(grow != 1.0f ? 1 : 0, grow);
    measure.DrawAllUnit(&painter, QSize(0, 0));
    measure.SetInfoFrmZoom(0, 1.0f);
    return image;
  };
  const QImage marked = draw(qRgb(255, 0, 0));
  const QImage shown = draw(ground);
  const int band = static_cast<int>(21 * grow);
  const auto glyph = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < marked.width() && y < band &&
           marked.pixel(x, y) == qRgb(255, 255, 255);
  };
  double glyph_sum = 0;
  int glyphs = 0;
  double ring_sum = 0;
  int ring = 0;
  for (int y = 0; y < band; ++y) {
    for (int x = 0; x < marked.width(); ++x) {
      if (glyph(x, y)) {
        glyph_sum += RelativeLuminance(shown.pixel(x, y));
        ++glyphs;
        continue;
      }
      bool next_to_glyph = false;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx)
          next_to_glyph = next_to_glyph || glyph(x + dx, y + dy);
      }
      if (next_to_glyph) {
        ring_sum += RelativeLuminance(shown.pixel(x, y));
        ++ring;
      }
    }
  }
  EXPECT_GT(glyphs, static_cast<int>(40 * grow)) << "the label was drawn";
  if (glyphs == 0 || ring == 0)
    return 0.0;
  return ContrastRatio(glyph_sum / glyphs, ring_sum / ring);
}

TEST_F(MeasureTest, TheScaleLabelReadsOnWhiteBlackAndGreyPicturesOnScreenAndBurntIn) {
  CQvMeasure measure(nullptr);
  measure.ScaleLine(1);
  for (const float grow : {1.0f, 2.0f}) {
    for (const QRgb ground : {qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(128, 128, 128),
                              qRgb(255, 255, 0), qRgb(200, 220, 255)}) {
      EXPECT_GE(LabelContrast(measure, ground, grow), 7.0)
          << "ground " << std::hex << ground << " grown " << grow;
    }
  }
}

TEST(Measure, TheLibraryExportsOnlyItsClassAndTheCalibrationHelpers) {
  QProcess nm;
  nm.start(QStringLiteral("nm"),
           {QStringLiteral("-D"), QStringLiteral("-C"), QStringLiteral("--defined-only"),
            QStringLiteral(QVVMEASURE_LIBRARY)});
  ASSERT_TRUE(nm.waitForFinished(60000));
  const QStringList lines = QString::fromUtf8(nm.readAllStandardOutput()).split(QLatin1Char('\n'));
  const QRegularExpression allowed(QStringLiteral(
      "^(CQvMeasure::|measure::|typeinfo for CQvMeasure|typeinfo name for CQvMeasure|"
      "vtable for CQvMeasure|__bss_start$|_edata$|_end$|_init$|_fini$)"));
  int exported = 0;
  for (const QString& line : lines) {
    const QString symbol = line.section(QLatin1Char(' '), 2);
    if (symbol.isEmpty())
      continue;
    ++exported;
    EXPECT_TRUE(allowed.match(symbol).hasMatch()) << symbol.toStdString();
  }
  EXPECT_GT(exported, 10);
}

}  // namespace
