// The measuring tools' accuracy table on a 400 x 300 picture, shared by the
// library's test (clicks straight into the object) and the view's test
// (clicks through the window at several zooms). Every point is a multiple of
// 4, so every zoom the view offers reaches it exactly.
#pragma once

#include <gtest/gtest.h>

#include <QPoint>
#include <QString>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "measure/qv_measure.h"

namespace measure_test {

struct Click {
  QPoint at;
  bool double_click = false;
};

struct AccuracyCase {
  const char* what;
  unsigned code;
  std::vector<Click> clicks;
  // The values of the item the clicks make, as the Measure Table shows them
  // at precision 2 in pixels: {quantity, value}.
  std::vector<std::pair<QString, QString>> values;
};

inline std::vector<AccuracyCase> AccuracyCases() {
  const auto L = [](const char* s) { return QString::fromLatin1(s); };
  return {
      {"line", kMeasureLine, {{{20, 20}}, {{120, 20}}}, {{L("Length"), L("100.00")}}},
      {"rectangle",
       kMeasureRectangle,
       {{{20, 20}}, {{120, 72}}},
       {{L("Width"), L("100.00")}, {L("Height"), L("52.00")}, {L("Area"), L("5200.00")}}},
      {"three point circle",
       kMeasureThreePointCircle,
       {{{52, 100}}, {{100, 52}}, {{148, 100}}},
       {{L("Radius"), L("48.00")}, {L("Area"), L("7238.23")}}},
      {"two point circle",
       kMeasureTwoPointCircle,
       {{{100, 100}}, {{148, 100}}},
       {{L("Radius"), L("48.00")}, {L("Area"), L("7238.23")}}},
      {"diameter circle",
       kMeasureDiameterCircle,
       {{{52, 100}}, {{148, 100}}},
       {{L("Radius"), L("48.00")}, {L("Area"), L("7238.23")}}},
      {"right angle",
       kMeasureAngle,
       {{{200, 100}}, {{100, 100}}, {{100, 0}}},
       {{L("Angle"), L("90.00")}}},
      {"half right angle",
       kMeasureAngle,
       {{{200, 100}}, {{100, 100}}, {{200, 0}}},
       {{L("Angle"), L("45.00")}}},
      {"polygon",
       kMeasurePolygon,
       {{{0, 0}}, {{48, 0}}, {{0, 36}}, {{0, 36}, true}},
       {{L("Area"), L("864.00")}, {L("Perimeter"), L("144.00")}}},
      {"arc",
       kMeasureArc,
       {{{148, 100}}, {{100, 52}}, {{52, 100}}},
       {{L("Radius"), L("48.00")}, {L("Angle"), L("180.00")}, {L("Length"), L("150.80")}}},
      {"parallel to the first line",
       kMeasureParallelLine,
       {{{60, 52}}},
       {{L("Distance"), L("32.00")}}},
      {"fifth count",
       kMeasureCount,
       {{{300, 40}}, {{308, 40}}, {{316, 40}}, {{324, 40}}, {{332, 40}}},
       {{L("Count"), L("5")}}},
  };
}

// The rows of the last item as {quantity, value}.
inline std::vector<std::pair<QString, QString>> LastItemValues(const CQvMeasure& measure) {
  std::vector<std::pair<QString, QString>> values;
  const int last = static_cast<int>(measure.Items().size());
  for (const auto& row : measure.TableRows()) {
    if (row.number == last)
      values.emplace_back(row.quantity, row.value);
  }
  return values;
}

// Plays every case through click (which must reach the object), with Keep on
// so the counts follow one another, and checks each item; then, with a
// calibration of 0.25 um per pixel, the line and the rectangle's area.
inline void PlayAccuracyTable(CQvMeasure& measure, const std::function<void(const Click&)>& click) {
  // In pixels, whatever calibration the last picture chose.
  measure.SetActiveCalibrateList(0);
  if (!measure.KeepsTool())
    CQvMeasure::MenuItemEvent(kMeasureKeepCurrent, &measure);
  for (const AccuracyCase& c : AccuracyCases()) {
    ASSERT_EQ(CQvMeasure::MenuItemEvent(c.code, &measure), 1) << c.what;
    const std::size_t before = measure.Items().size();
    for (const Click& k : c.clicks)
      click(k);
    EXPECT_EQ(measure.Items().size(), before + (c.code == kMeasureCount ? c.clicks.size() : 1))
        << c.what;
    EXPECT_EQ(LastItemValues(measure), c.values) << c.what;
  }
  CQvMeasure::MenuItemEvent(kMeasureKeepCurrent, &measure);

  // The program's list may have it from an earlier run of the table.
  const QString name = QStringLiteral("Quarter micrometre");
  std::vector<QString> names = *measure.GetActiveCalibrateList();
  auto found = std::find(names.begin(), names.end(), name);
  if (found == names.end()) {
    ASSERT_TRUE(measure.AddCalibration(name, QStringLiteral("um"), 0.25));
    names = *measure.GetActiveCalibrateList();
    found = names.end() - 1;
  }
  measure.SetActiveCalibrateList(static_cast<unsigned>(found - names.begin()));
  const auto rows = measure.TableRows();
  ASSERT_GE(rows.size(), 4u);
  EXPECT_EQ(rows[0].quantity, QStringLiteral("Length"));
  EXPECT_EQ(rows[0].value + QLatin1Char(' ') + rows[0].unit, QStringLiteral("25.00 um"));
  EXPECT_EQ(rows[3].quantity, QStringLiteral("Area"));
  EXPECT_EQ(rows[3].value + QLatin1Char(' ') + rows[3].unit,
            QStringLiteral("325.00 um") + QChar(0x00B2));
}

}  // namespace measure_test
