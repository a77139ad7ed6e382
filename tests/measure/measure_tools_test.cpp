// The measuring tools by clicks in image pixels, their bad input, the
// calibrations and their profile, the tables, and how items are drawn.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <cmath>

#include "accuracy_cases.h"
#include "measure/calibration_store.h"
#include "measure/measure_table.h"
#include "measure/qv_measure.h"
#include "measure_fixture.h"

namespace {

using measure_test::Click;

// A press and a release at one point, so nothing is dragged between them. Tests that drag send
// OnLButtonDown, OnMouseMove and OnLButtonUp themselves.
void ClickAt(CQvMeasure& m, QPoint p) {
  m.OnLButtonDown(p);
  m.OnLButtonUp(p);
}

// The second press of a quick pair arrives as a double click.
void DoubleClickAt(CQvMeasure& m, QPoint p) {
  // Stands for the second half of a double click alone, so callers send the first press with
  // ClickAt. Qt reports such a pair as press, release, double click, release, which is why a
  // release follows here too.
  m.OnLButtonDblClk(p);
  m.OnLButtonUp(p);
}

// Lets tables of cases hold their input as data: one Click is a position and whether it arrives as
// a double click.
void Play(CQvMeasure& m, const Click& click) {
  if (click.double_click)
    DoubleClickAt(m, click.at);
  else
    ClickAt(m, click.at);
}

// A dialog step that fills line edits by object name and accepts.
ui::ScriptedDialogService::DialogScript Fill(std::vector<std::pair<const char*, QString>> fields) {
  // The fields are captured by value because the script runs later, when the dialog opens, and the
  // argument is gone by then. The names stay plain pointers, so they must be string literals. Each
  // must be the object name of a line edit in that dialog, since the pointer found is used
  // directly.
  return [fields](QDialog& dialog) {
    for (const auto& [name, text] : fields)
      dialog.findChild<QLineEdit*>(QLatin1String(name))->setText(text);
    return ui::IDOK;
  };
}

// click() runs the connected slots before it returns, so the next line of a script already sees
// the result. On a disabled button it does nothing.
void Press(QDialog& dialog, const char* button) {
  dialog.findChild<QPushButton*>(QLatin1String(button))->click();
}

TEST_F(MeasureTest, ClicksInImagePixelsGiveExactValues) {
  CQvMeasure measure(nullptr);
  // The cases are shared through accuracy_cases.h, which gets the way to send a click as a
  // callback.
  measure_test::PlayAccuracyTable(measure, [&](const Click& c) { Play(measure, c); });
}

// A line takes two clicks and a count one, so between them they show when an item is finished and
// what Keep changes afterwards.
TEST_F(MeasureTest, AFinishedItemReturnsToSelectUnlessKeepIsOn) {
  CQvMeasure measure(nullptr);
  CQvMeasure::MenuItemEvent(kMeasureLine, &measure);
  ClickAt(measure, {10, 10});
  EXPECT_EQ(CQvMeasure::GetCurSelItem(), kToolLine) << "half a line keeps the tool";
  ClickAt(measure, {40, 10});
  EXPECT_EQ(CQvMeasure::GetCurSelItem(), kToolSelect);

  // The menu item is a toggle: the same code turns Keep on here and off again at the end of the
  // test.
  CQvMeasure::MenuItemEvent(kMeasureKeepCurrent, &measure);
  EXPECT_TRUE(measure.KeepsTool());
  CQvMeasure::MenuItemEvent(kMeasureCount, &measure);
  for (int x : {10, 20, 30})
    ClickAt(measure, {x, 50});
  EXPECT_EQ(CQvMeasure::GetCurSelItem(), kToolCount);
  // The line from before plus three counts. Numbers run among the counts alone, so the last count
  // is 3 although it is the fourth item.
  EXPECT_EQ(measure.Items().size(), 4u);
  EXPECT_EQ(measure.Items().back().number, 3);

  CQvMeasure::MenuItemEvent(kMeasureKeepCurrent, &measure);
  EXPECT_FALSE(measure.KeepsTool());
}

TEST_F(MeasureTest, SelectPicksTheItemUnderTheMouseAndDragsIt) {
  CQvMeasure measure(nullptr);
  // With Keep on, one choice of the line tool takes all four clicks: item 0 runs along y = 20 and
  // item 1 along y = 100, both from x = 20 to 120.
  CQvMeasure::MenuItemEvent(kMeasureKeepCurrent, &measure);
  CQvMeasure::MenuItemEvent(kMeasureLine, &measure);
  ClickAt(measure, {20, 20});
  ClickAt(measure, {120, 20});
  ClickAt(measure, {20, 100});
  ClickAt(measure, {120, 100});

  CQvMeasure::MenuItemEvent(kMeasureSelect, &measure);
  ClickAt(measure, {60, 60});
  EXPECT_EQ(measure.SelectedItem(), -1) << "nothing there";
  // One pixel below the line, so the hit test has to allow for a near miss.
  measure.OnLButtonDown({60, 21});
  EXPECT_EQ(measure.SelectedItem(), 0);
  // The drag is measured from the press: (64, 31) less (60, 21) moves the line by (4, 10), so its
  // start goes from (20, 20) to (24, 30).
  measure.OnMouseMove({64, 31});
  measure.OnLButtonUp({64, 31});
  measure.OnMouseMove({90, 90});  // after the release the item stays put
  EXPECT_EQ(measure.Items()[0].points[0], QPointF(24, 30));
  EXPECT_EQ(measure.Items()[0].points[1], QPointF(124, 30));

  // Parallel measures against the selected line rather than the last one.
  CQvMeasure::MenuItemEvent(kMeasureParallelLine, &measure);
  // The selected line now lies at y = 30, which gives 50 - 30 = 20. The last line drawn, at y =
  // 100, would give 50.
  ClickAt(measure, {50, 50});
  EXPECT_EQ(measure_test::LastItemValues(measure).front().second, QStringLiteral("20.00"));
  // With nothing selected, the last line drawn.
  CQvMeasure::MenuItemEvent(kMeasureSelect, &measure);
  // A click on empty ground clears the selection, so the next tool has to fall back on the last
  // line.
  ClickAt(measure, {200, 200});
  EXPECT_EQ(measure.SelectedItem(), -1);
  CQvMeasure::MenuItemEvent(kMeasurePerpendicular, &measure);
  // Measured to the line at y = 100: 150 - 100 = 50. The dragged line would give 120 and the
  // parallel just placed at y = 50 would give 100, so that parallel does not count as the last
  // line.
  ClickAt(measure, {50, 150});
  EXPECT_EQ(measure_test::LastItemValues(measure).front().second, QStringLiteral("50.00"));
}

TEST_F(MeasureTest, DeleteRemovesTheItemHitAndCountsCloseRanks) {
  CQvMeasure measure(nullptr);
  CQvMeasure::MenuItemEvent(kMeasureKeepCurrent, &measure);
  CQvMeasure::MenuItemEvent(kMeasureCount, &measure);
  for (int x : {10, 50, 90})
    ClickAt(measure, {x, 10});
  CQvMeasure::MenuItemEvent(kMeasureDelete, &measure);
  ClickAt(measure, {200, 200});
  EXPECT_EQ(measure.Items().size(), 3u) << "a miss deletes nothing";
  // One pixel off the middle mark both ways still hits it. The mark at x = 90 then moves up from
  // number 3 to number 2, so the numbers keep no gap.
  ClickAt(measure, {51, 11});
  ASSERT_EQ(measure.Items().size(), 2u);
  EXPECT_EQ(measure.Items()[0].number, 1);
  EXPECT_EQ(measure.Items()[1].number, 2);
  EXPECT_EQ(measure.Items()[1].points[0], QPointF(90, 10));
}

// The first click is the centre and each later one adds a radius to the same item: (110, 100) is
// 10 away from (100, 100), and (100, 130) is 30 away.
TEST_F(MeasureTest, ConcentricCirclesTakeRadiiUntilADoubleClick) {
  CQvMeasure measure(nullptr);
  CQvMeasure::MenuItemEvent(kMeasureConcentricCircle, &measure);
  ClickAt(measure, {100, 100});
  ClickAt(measure, {110, 100});
  ClickAt(measure, {100, 130});
  // It repeats the last point and ends the item without adding a third radius, which is why two
  // values are expected.
  DoubleClickAt(measure, {100, 130});
  ASSERT_EQ(measure.Items().size(), 1u);
  const auto values = measure_test::LastItemValues(measure);
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0], std::pair(QStringLiteral("Radius 1"), QStringLiteral("10.00")));
  EXPECT_EQ(values[1], std::pair(QStringLiteral("Radius 2"), QStringLiteral("30.00")));
  EXPECT_EQ(CQvMeasure::GetCurSelItem(), kToolSelect);
}

TEST_F(MeasureTest, ARemarkTakesItsTextFromItsDialog) {
  CQvMeasure measure(nullptr);
  CQvMeasure::MenuItemEvent(kMeasureRemark, &measure);
  // An answer has to be queued before the click that opens the dialog. Cancelling leaves no item
  // but keeps the tool, so the second click below asks again without another menu choice.
  dialogs_->AnswerModal(ui::IDCANCEL);
  ClickAt(measure, {30, 30});
  EXPECT_TRUE(measure.Items().empty());
  dialogs_->AnswerModal(Fill({{"text", QStringLiteral("nucleus")}}));
  ClickAt(measure, {30, 30});
  ASSERT_EQ(measure.Items().size(), 1u);
  EXPECT_EQ(measure.Items()[0].text, QStringLiteral("nucleus"));
}

TEST_F(MeasureTest, PrecisionChangesTheDecimalsShown) {
  CQvMeasure measure(nullptr);
  CQvMeasure::MenuItemEvent(kMeasureLine, &measure);
  ClickAt(measure, {0, 0});
  // Sides of 3 and 4 give a length of exactly 5, so only the number of decimals can change the
  // text.
  ClickAt(measure, {3, 4});
  dialogs_->AnswerModal([](QDialog& dialog) {
    dialog.findChild<QSpinBox*>(QStringLiteral("precision"))->setValue(4);
    return ui::IDOK;
  });
  CQvMeasure::MenuItemEvent(kMeasurePrecision, &measure);
  // The line was finished before the precision changed, so values are formatted when the rows are
  // asked for, not when the item is made.
  EXPECT_EQ(measure.TableRows()[0].value, QStringLiteral("5.0000"));
  // Values above the range are brought down to its upper end, 6, not refused.
  measure.SetPrecision(9);
  EXPECT_EQ(measure.Precision(), 6);
}

// Bad input: a message, and nothing changes.
TEST_F(MeasureTest, BadInputShowsAMessageAndChangesNothing) {
  const QString line_message = QStringLiteral("The length must be a number above 0.");
  // Each case is one refusal. The name of two spaces counts as empty, and "pixel" collides with
  // the built-in "Pixel" because names are compared without regard to case. The line under a pixel
  // has both ends at (7, 7) and is refused with no dialog scripted.
  const struct {
    const char* what;
    unsigned code;
    std::vector<Click> clicks;
    std::vector<std::pair<const char*, QString>> dialog;  // calibration fields, when one opens
    QString message;
  } cases[] = {
      {"length not a number",
       kMeasureCalibrate,
       {{{0, 0}}, {{100, 0}}},
       {{"name", "10x"}, {"length", "ten"}},
       line_message},
      {"length 0",
       kMeasureCalibrate,
       {{{0, 0}}, {{100, 0}}},
       {{"name", "10x"}, {"length", "0"}},
       line_message},
      {"length below 0",
       kMeasureCalibrate,
       {{{0, 0}}, {{100, 0}}},
       {{"name", "10x"}, {"length", "-5"}},
       line_message},
      {"line under a pixel",
       kMeasureCalibrate,
       {{{7, 7}}, {{7, 7}}},
       {},
       QStringLiteral("The calibration line must be at least one pixel long.")},
      {"empty name",
       kMeasureCalibrate,
       {{{0, 0}}, {{100, 0}}},
       {{"name", "  "}, {"length", "10"}},
       QStringLiteral("Enter a name for the calibration.")},
      {"taken name",
       kMeasureCalibrate,
       {{{0, 0}}, {{100, 0}}},
       {{"name", "pixel"}, {"length", "10"}},
       QStringLiteral("A calibration named \"pixel\" exists already.")},
      {"collinear circle",
       kMeasureThreePointCircle,
       {{{0, 0}}, {{10, 10}}, {{20, 20}}},
       {},
       QStringLiteral("The three points lie on one line: no circle passes through them.")},
      {"collinear arc",
       kMeasureArc,
       {{{0, 0}}, {{10, 0}}, {{30, 0}}},
       {},
       QStringLiteral("The three points lie on one line: no arc passes through them.")},
      {"polygon of two points",
       kMeasurePolygon,
       {{{0, 0}}, {{10, 0}}, {{10, 0}, true}},
       {},
       QStringLiteral("A polygon needs at least three points.")},
      {"parallel without a line",
       kMeasureParallelLine,
       {{{5, 5}}},
       {},
       QStringLiteral("Draw a line first: parallel and perpendicular lines are measured against "
                      "it.")},
      {"perpendicular without a line",
       kMeasurePerpendicular,
       {{{5, 5}}},
       {},
       QStringLiteral("Draw a line first: parallel and perpendicular lines are measured against "
                      "it.")},
  };
  for (const auto& c : cases) {
    // A fresh script for each case, so that the messages and unused answers checked below belong
    // to this case alone.
    ui::ScopedScriptedDialogs dialogs;
    CQvMeasure measure(nullptr);
    // A rectangle is no line to measure against.
    CQvMeasure::MenuItemEvent(kMeasureRectangle, &measure);
    // This rectangle is the one item that must still be there at the end, hence the count of 1
    // below.
    ClickAt(measure, {200, 200});
    ClickAt(measure, {220, 220});
    if (!c.dialog.empty())
      dialogs->AnswerModal(Fill(c.dialog));
    CQvMeasure::MenuItemEvent(c.code, &measure);
    for (const Click& k : c.clicks)
      Play(measure, k);
    // Comparing the whole list also fails on a second message, not just on a wrong one.
    EXPECT_EQ(dialogs->MessageTexts(), QStringList{c.message}) << c.what;
    EXPECT_EQ(measure.Items().size(), 1u) << c.what;
    // The one entry is the built-in pixel calibration, so a refused calibration has left neither a
    // new entry nor a changed choice.
    EXPECT_EQ(measure.GetActiveCalibrateList()->size(), 1u) << c.what;
    EXPECT_EQ(measure.ActiveCalibrationIndex(), 0u) << c.what;
    EXPECT_TRUE(dialogs->AllAnswersUsed()) << c.what;
  }
}

TEST_F(MeasureTest, CalibratingMakesTheUnitsOfALineAndSurvivesARestart) {
  CQvMeasure measure(nullptr);
  CQvMeasure::MenuItemEvent(kMeasureCalibrate, &measure);
  // 30 pixels for 10 um: a third of a micrometre per pixel, not a short
  // decimal, so the profile must keep every bit.
  dialogs_->AnswerModal(Fill({{"name", "Objective 10x"}, {"length", "10"}, {"unit", "um"}}));
  // The line is 40 - 10 = 30 pixels long. The dialog comes after the second click, so its answer
  // may be queued after the tool is chosen but not after these clicks.
  ClickAt(measure, {10, 10});
  ClickAt(measure, {40, 10});
  EXPECT_EQ(CQvMeasure::GetCurSelItem(), kToolSelect);
  EXPECT_TRUE(measure.Items().empty()) << "the calibration line is no item";
  ASSERT_EQ(*measure.GetActiveCalibrateList(),
            (std::vector<QString>{QStringLiteral("Pixel"), QStringLiteral("Objective 10x")}));
  EXPECT_EQ(measure.ActiveCalibrationIndex(), 1u);
  // Compared exactly, not within a tolerance: the stored factor is the length divided by the
  // pixels, with no rounding.
  EXPECT_EQ(measure.ActiveCalibration().units_per_pixel, 10.0 / 30.0);

  CQvMeasure::MenuItemEvent(kMeasureLine, &measure);
  ClickAt(measure, {0, 0});
  // 90 pixels at a third of a micrometre each make 30.00 um, so the new calibration is in use
  // without being chosen by hand.
  ClickAt(measure, {90, 0});
  EXPECT_EQ(measure.TableRows()[0].value + QLatin1Char(' ') + measure.TableRows()[0].unit,
            QStringLiteral("30.00 um"));

  // Another picture starts with the calibration last chosen; the next run too.
  EXPECT_EQ(CQvMeasure(nullptr).ActiveCalibrationIndex(), 1u);
  // A store of its own reads the profile again instead of sharing the program's calibrations in
  // memory, so it sees what a restart would see.
  measure::CalibrationStore next_run;
  ASSERT_EQ(next_run.Size(), 2u);
  EXPECT_EQ(next_run.At(1).name, QStringLiteral("Objective 10x"));
  EXPECT_EQ(next_run.At(1).unit, QStringLiteral("um"));
  // Exact again: a factor written with too few digits would come back as a slightly different
  // double and fail here.
  EXPECT_EQ(next_run.At(1).units_per_pixel, 10.0 / 30.0);
  EXPECT_EQ(next_run.LastChosen(), 1u);
}

TEST_F(MeasureTest, TheCalibrateTableRenamesDeletesAndActivates) {
  CQvMeasure measure(nullptr);
  CQvMeasure other(nullptr);
  for (const char* name : {"A", "B", "C"})
    ASSERT_TRUE(measure.AddCalibration(QLatin1String(name), QStringLiteral("um"), 0.5));
  // Pixel has index 0, so "A", "B" and "C" have 1, 2 and 3. Deleting "C" from the other object's
  // table must reach this one too.
  other.SetActiveCalibrateList(3);  // "C" in another picture

  QStringList names_seen;
  // Starts as true so that the check below fails if the script never runs.
  bool pixel_deletable = true;
  // Capturing by reference works because the dialog runs inside the MenuItemEvent call below,
  // while these locals still exist.
  dialogs_->AnswerModal([&](QDialog& dialog) {
    auto* table = dialog.findChild<QTableWidget*>(QStringLiteral("calibrations"));
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("name"));
    // Row 0 is the pixel calibration, the one that has to stay, so its delete button must be off.
    table->setCurrentCell(0, 1);
    pixel_deletable = dialog.findChild<QPushButton*>(QStringLiteral("delete"))->isEnabled();
    table->setCurrentCell(1, 1);
    name->setText(QStringLiteral("b"));  // taken by "B", whatever the case
    Press(dialog, "rename");
    name->setText(QStringLiteral("Water 40x"));
    Press(dialog, "rename");
    // "C" is the last row, so deleting it leaves "B" in row 2 for the activation that follows.
    table->setCurrentCell(3, 1);
    Press(dialog, "delete");
    table->setCurrentCell(2, 1);
    Press(dialog, "activate");
    // Read after all the changes and before the dialog closes, so the table must have refreshed
    // itself. Column 0 marks the active row with a star and column 1 holds the name, which gives
    // "*B".
    for (int row = 0; row < table->rowCount(); ++row)
      names_seen << table->item(row, 0)->text() + table->item(row, 1)->text();
    return ui::IDOK;
  });
  EXPECT_EQ(CQvMeasure::MenuItemEvent(kMeasureCalibrateTable, &measure), 1);
  EXPECT_FALSE(pixel_deletable);
  EXPECT_EQ(dialogs_->MessageTexts(),
            QStringList{QStringLiteral("A calibration named \"b\" exists already.")});
  EXPECT_EQ(names_seen, (QStringList{QStringLiteral("Pixel"), QStringLiteral("Water 40x"),
                                     QStringLiteral("*B")}));
  EXPECT_EQ(measure.ActiveCalibration().name, QStringLiteral("B"));
  // An object whose calibration disappears falls back to pixels, index 0.
  EXPECT_EQ(other.ActiveCalibrationIndex(), 0u) << "its calibration was deleted";
  // A new store finds Pixel, "Water 40x" and "B", so the rename and the deletion have reached the
  // profile.
  EXPECT_EQ(measure::CalibrationStore().List().size(), 3u);
}

TEST_F(MeasureTest, TheMeasureTableCopiesTextAndSavesCsv) {
  CQvMeasure measure(nullptr);
  CQvMeasure::MenuItemEvent(kMeasureLine, &measure);
  ClickAt(measure, {20, 20});
  ClickAt(measure, {120, 20});
  CQvMeasure::MenuItemEvent(kMeasureRemark, &measure);
  // Quotes and a comma in one text: the two characters that CSV needs quoting for and the
  // clipboard text does not.
  dialogs_->AnswerModal(Fill({{"text", QStringLiteral("He said \"hi\", twice")}}));
  ClickAt(measure, {50, 50});

  const QString path = QDir::current().filePath(QStringLiteral("table.csv"));
  int rows_shown = 0;
  // The file answer is used from inside the table's script, when "save" asks for a path, so both
  // answers are queued before the table opens.
  dialogs_->AnswerFile(path);
  dialogs_->AnswerModal([&](QDialog& dialog) {
    rows_shown = dialog.findChild<QTableWidget*>(QStringLiteral("items"))->rowCount();
    Press(dialog, "copy");
    Press(dialog, "save");
    return ui::IDOK;
  });
  EXPECT_EQ(CQvMeasure::MenuItemEvent(kMeasureTable, &measure), 1);
  EXPECT_EQ(rows_shown, 2);
  // Plain text separated by tabs, with nothing quoted. A remark has no unit, so its row ends in a
  // tab with an empty last field.
  EXPECT_EQ(QApplication::clipboard()->text(),
            QStringLiteral("No.\tKind\tQuantity\tValue\tUnit\n"
                           "1\tLine\tLength\t100.00\tpx\n"
                           "2\tRemark\tText\tHe said \"hi\", twice\t\n"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // In the file, text is quoted and quotes inside it are doubled, while numbers stay bare so that
  // they are read as numbers. Lines end in CR LF. The file is opened without text mode so that
  // these bytes are compared as written.
  EXPECT_EQ(file.readAll(),
            QByteArray("\"No.\",\"Kind\",\"Quantity\",\"Value\",\"Unit\"\r\n"
                       "1,\"Line\",\"Length\",100.00,\"px\"\r\n"
                       "2,\"Remark\",\"Text\",\"He said \"\"hi\"\", twice\",\"\"\r\n"));
  // One request in all, so copying asks for no file, and the request is for saving, not opening.
  ASSERT_EQ(dialogs_->file_requests().size(), 1u);
  EXPECT_FALSE(dialogs_->file_requests()[0].open);
  EXPECT_EQ(dialogs_->file_requests()[0].default_suffix, QStringLiteral("csv"));
}

TEST_F(MeasureTest, ACsvThatCannotBeWrittenSaysSo) {
  CQvMeasure measure(nullptr);
  // The folder does not exist, so opening the file for writing fails. The table has no items,
  // which does not stop the attempt.
  dialogs_->AnswerFile(QStringLiteral("/nonexistent-folder/table.csv"));
  dialogs_->AnswerModal([](QDialog& dialog) {
    Press(dialog, "save");
    return ui::IDOK;
  });
  CQvMeasure::MenuItemEvent(kMeasureTable, &measure);
  ASSERT_EQ(dialogs_->MessageTexts().size(), 1);
  // Only the beginning is compared, because the reason after the colon is not fixed by this test.
  EXPECT_TRUE(dialogs_->MessageTexts()[0].startsWith(
      QStringLiteral("Cannot save /nonexistent-folder/table.csv: ")));
}

// ----- drawing -----

const QRgb kGround = qRgb(128, 128, 128);

QImage Ground() {
  QImage image(400, 300, QImage::Format_RGB32);
  image.fill(kGround);
  return image;
}

// The middle of what the overlay drew across one column (or row) near where a
// line should cross it, weighted by how far each pixel moved from the ground:
// where the line's centre lies.
double Centre(const QImage& image, int fixed, bool column, double near) {
  double sum = 0.0;
  double weight = 0.0;
  // The scan runs across the line: down a column for a horizontal line, along a row for a vertical
  // one.
  const int length = column ? image.height() : image.width();
  // Looks at most six pixels to either side of the expected place, cut off at the image's edges,
  // so that other parts of the drawing do not pull the average away.
  for (int i = std::max(0, static_cast<int>(near) - 6);
       i < std::min(length, static_cast<int>(near) + 6); ++i) {
    const QRgb p = column ? image.pixel(fixed, i) : image.pixel(i, fixed);
    // The 128 is the grey of kGround and has to change with it; untouched pixels then weigh
    // nothing.
    const double w = std::abs(qRed(p) - 128) + std::abs(qGreen(p) - 128) + std::abs(qBlue(p) - 128);
    // Pixel i covers i to i + 1, so its centre is i + 0.5. Rows 20 and 21 changed equally give
    // 21.0, the edge between them.
    sum += w * (i + 0.5);
    weight += w;
  }
  // With nothing drawn the result is -1, which lies outside the image and so fails any comparison
  // with a place inside it.
  return weight > 0 ? sum / weight : -1.0;
}

// Grows a rectangle by each changed pixel. An untouched image gives a null rectangle, whose height
// is 0.
QRect DrawnBounds(const QImage& image) {
  QRect bounds;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) != kGround)
        bounds |= QRect(x, y, 1, 1);
    }
  }
  return bounds;
}

// The match is exact, so a colour that appears only blended at smoothed edges is not found.
bool HasColour(const QImage& image, QRgb colour) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) == colour)
        return true;
    }
  }
  return false;
}

TEST_F(MeasureTest, ItemsAreDrawnThroughPixelCentresAtAnyScale) {
  CQvMeasure measure(nullptr);
  CQvMeasure::MenuItemEvent(kMeasureLine, &measure);
  ClickAt(measure, {20, 20});  // across
  ClickAt(measure, {120, 20});
  CQvMeasure::MenuItemEvent(kMeasureLine, &measure);
  ClickAt(measure, {380, 30});  // down
  ClickAt(measure, {380, 90});
  // Different factors for x and y, and different offsets, catch a mix-up of the two axes that
  // equal ones would hide.
  const struct {
    float sx, sy;
    QSize offset;
  } cases[] = {{1.0f, 1.0f, {0, 0}},
               {2.0f, 2.0f, {10, 30}},
               {0.5f, 0.5f, {7, 3}},
               {1.5f, 3.0f, {4, 8}},
               {0.25f, 0.75f, {0, 0}}};
  for (const auto& c : cases) {
    QImage image(1000, 800, QImage::Format_RGB32);
    image.fill(kGround);
    {
      // The inner block ends the painter before the pixels are read.
      QPainter painter(&image);
      measure.SetScale(c.sx, c.sy);
      measure.DrawAllUnit(&painter, c.offset);
    }
    // A click on pixel 20 means its centre, 20.5. At scale 2 with an offset of 30 the line belongs
    // at 20.5 * 2 + 30 = 71. Drawn from the pixel's corner it would lie at 70, well outside the
    // tolerance of 0.3.
    const double across_y = (20 + 0.5) * c.sy + c.offset.height();
    const double down_x = (380 + 0.5) * c.sx + c.offset.width();
    // Cross each line near its start, away from the ticks and labels.
    EXPECT_NEAR(
        Centre(image, static_cast<int>((36 + 0.5) * c.sx + c.offset.width()), true, across_y),
        across_y, 0.3)
        << c.sx << "x" << c.sy;
    // The same check for the vertical line, crossed at image row 44. At scale 2 with an offset of
    // 10 it belongs at x = 380.5 * 2 + 10 = 771.
    EXPECT_NEAR(
        Centre(image, static_cast<int>((44 + 0.5) * c.sy + c.offset.height()), false, down_x),
        down_x, 0.3)
        << c.sx << "x" << c.sy;
  }
}

TEST_F(MeasureTest, TheSelectionShowsOnScreenOnlyAndLabelsGrowWithTheFactor) {
  CQvMeasure measure(nullptr);
  CQvMeasure::MenuItemEvent(kMeasureRemark, &measure);
  dialogs_->AnswerModal(Fill({{"text", QStringLiteral("Cell wall")}}));
  ClickAt(measure, {40, 40});
  CQvMeasure::MenuItemEvent(kMeasureSelect, &measure);
  // The remark has to be selected first, or the missing handles below would prove nothing.
  ClickAt(measure, {40, 40});
  ASSERT_EQ(measure.SelectedItem(), 0);

  // Puts the factor and the mode back after drawing, so that one picture does not affect the next.
  const auto draw = [&](bool info, float factor) {
    QImage image = Ground();
    QPainter painter(&image);
    measure.SetScale(1.0f);
    measure.SetInfoFrmZoom(info ? 1 : 0, factor);
    measure.DrawAllUnit(&painter, QSize(0, 0));
    measure.SetInfoFrmZoom(0, 1.0f);
    return image;
  };
  const QRgb handle = qRgb(0, 200, 255);
  EXPECT_TRUE(HasColour(draw(false, 1.0f), handle));
  // Drawn in burn-in mode at factor 1, so the comparison with the grown picture is between two
  // labels without handles, which would otherwise enlarge the bounds.
  const QImage plain = draw(true, 1.0f);
  EXPECT_FALSE(HasColour(plain, handle));
  const QImage grown = draw(true, 1.8f);
  // Heights of whole pixels cannot grow by exactly 1.8, hence the wide tolerance.
  const double ratio =
      static_cast<double>(DrawnBounds(grown).height()) / DrawnBounds(plain).height();
  EXPECT_NEAR(ratio, 1.8, 0.2);
}

TEST_F(MeasureTest, TheOverlayDrawsSomethingOnlyWithItemsOrTheScaleLine) {
  CQvMeasure measure(nullptr);
  EXPECT_FALSE(measure.DrawsAnything());
  measure.ScaleLine(1);
  EXPECT_TRUE(measure.DrawsAnything());
  measure.ScaleLine(0);
  CQvMeasure::MenuItemEvent(kMeasureLine, &measure);
  ClickAt(measure, {1, 1});
  // The first point alone does not count; the second click finishes the item and changes the
  // answer. The scale line is switched off before this so that it cannot give the answer instead.
  EXPECT_FALSE(measure.DrawsAnything()) << "half a line is not burnt in";
  ClickAt(measure, {9, 1});
  EXPECT_TRUE(measure.DrawsAnything());
}

}  // namespace
