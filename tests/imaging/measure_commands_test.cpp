// The Measure menu of an image document: the commands with their check marks,
// Show Scale Line, the calibration list's range, and the measuring tools
// driven through the real view at several zooms and stretched.
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPushButton>
#include <algorithm>
#include <functional>

#include "document_fixture.h"
#include "imaging/widgets/qvview_view.h"
#include "measure/qv_measure.h"
#include "tests/measure/accuracy_cases.h"
#include "tests/measure/measure_fixture.h"
#include "ui/framework/command_target.h"
#include "ui/resources/menu_tables.h"
#include "ui/resources/resource_ids.h"

namespace imaging::test {
namespace {

// Commands are sent to open documents by their numbers, through the same OnCmdMsg that a menu
// uses: Run carries one out, Checked asks for the state of the whole Measure menu. The tests then
// compare the document's fields with the measuring library's state, since a command has to keep
// both in step. The last test goes in at the other end, sending mouse events to the view, so that
// its mapping between window and picture is part of the result. The library's tool is shared
// between documents, hence the reset in SetUp.
constexpr UINT kAngle = 32967;
constexpr UINT kSelect = 32969;
constexpr UINT kLine = 32961;
constexpr UINT kKeep = 32972;

class MeasureCommandsTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    measure_test::ForgetCalibrations();
    measure_test::BackToSelect();
  }

  CQvViewDoc* OpenBlank(int w = 400, int h = 300) {
    CxImage picture(w, h, 24);
    picture.Clear(200);
    CQvViewDoc* doc = OpenPicture(picture);
    Pump();
    return doc;
  }

  // A null second argument carries the command out; with a CommandUpdate the same call only asks
  // for its state. The return value is dropped, as the tests look at the effects.
  static void Run(CQvViewDoc* doc, UINT id) { doc->OnCmdMsg(id, nullptr); }

  // The update pass in menu order, as the menu bar runs it; the commands
  // whose items come out checked.
  static std::vector<UINT> Checked(CQvViewDoc* doc) {
    std::vector<UINT> checked;
    // The order matters: asking about an item can renew the remembered tool index, which later
    // items then compare with. An item that sets no check mark at all counts as unchecked.
    for (UINT id : CQvViewDoc::MeasureCommandIds()) {
      ui::CommandUpdate update(id);
      EXPECT_TRUE(doc->OnCmdMsg(id, &update));
      if (update.checked().value_or(0) != 0)
        checked.push_back(id);
    }
    return checked;
  }
};

TEST_F(MeasureCommandsTest, AngleFromMoveModeSwitchesToMeasureAndChecksOnlyAngle) {
  Start();
  CQvViewDoc* doc = OpenBlank();
  // The starting point of the test: without Move mode here, the switch below would prove nothing.
  ASSERT_EQ(doc->tool_mode, ToolMode::kMove);
  EXPECT_TRUE(Checked(doc).empty()) << "no check mark outside Measure mode";
  Run(doc, kAngle);
  EXPECT_EQ(doc->tool_mode, ToolMode::kMeasure);
  EXPECT_EQ(doc->current_measure_code, static_cast<int>(kMeasureAngle));
  EXPECT_EQ(doc->remembered_tool_index, static_cast<unsigned>(kToolAngle));
  EXPECT_EQ(Checked(doc), std::vector<UINT>{kAngle});

  // Enabled with a picture, whatever the mode.
  ui::CommandUpdate update(kSelect);
  // Asked while Angle is the tool, so being enabled doesn't depend on being the current one.
  doc->OnCmdMsg(kSelect, &update);
  EXPECT_EQ(update.enabled(), true);
}

TEST_F(MeasureCommandsTest, LiveItemsReadTheLibrarysToolWhenTheMenuIsShown) {
  Start();
  CQvViewDoc* doc = OpenBlank();
  Run(doc, kSelect);
  const struct {
    unsigned code;
    UINT id;
    unsigned index;
  } live[] = {{kMeasureLine, kLine, kToolLine},
              {kMeasureParallelLine, 32995, kToolParallel},
              {kMeasurePerpendicular, 32996, kToolPerpendicular}};
  for (const auto& c : live) {
    // The tool changes in the library alone (another picture, the toolbar).
    CQvMeasure::MenuItemEvent(c.code, doc->GetMeasure());
    // The items before it in the menu still compare the index remembered
    // before; the next pass shows the live tool alone.
    const std::vector<UINT> first_pass = Checked(doc);
    // Looks for the item instead of comparing the whole list, because the tool remembered before
    // may still be checked in this pass. The second pass must then give exactly one item.
    EXPECT_NE(std::find(first_pass.begin(), first_pass.end(), c.id), first_pass.end()) << c.id;
    EXPECT_EQ(doc->remembered_tool_index, c.index);
    EXPECT_EQ(Checked(doc), std::vector<UINT>{c.id}) << c.id;
  }
}

TEST(MeasureMenu, ListsEveryMeasureCommandInOrderThenShowScaleLine) {
  const std::vector<ui::MenuItem>* menu = ui::res::FindMenu(ui::res::IDR_QVVIEWTYPE);
  ASSERT_NE(menu, nullptr);
  const auto popup = std::find_if(menu->begin(), menu->end(),
                                  [](const ui::MenuItem& item) { return item.text == "&Measure"; });
  ASSERT_NE(popup, menu->end());
  std::vector<UINT> listed;
  // A std::function, because the lambda calls itself for nested popups; their commands land in the
  // list at the place of the popup, and separators are left out.
  std::function<void(const std::vector<ui::MenuItem>&)> collect = [&](const auto& items) {
    for (const ui::MenuItem& item : items) {
      if (item.IsPopup())
        collect(item.items);
      else if (!item.IsSeparator())
        listed.push_back(item.id);
    }
  };
  collect(popup->items);
  std::vector<UINT> expected(CQvViewDoc::MeasureCommandIds().begin(),
                             CQvViewDoc::MeasureCommandIds().end());
  // Show Scale Line isn't among the measure commands, so it is added here as the last entry
  // expected.
  expected.push_back(CQvViewDoc::kShowScaleLine);
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(ui::res::FindMenuText(233), "Calibrate Table");
}

TEST_F(MeasureCommandsTest, KeepTwiceLeavesTheFlagOffAndTheDocumentMeasuring) {
  Start();
  CQvViewDoc* doc = OpenBlank();
  Run(doc, kKeep);
  EXPECT_TRUE(doc->keep_current_measure);
  EXPECT_TRUE(doc->GetMeasure()->KeepsTool());
  const std::vector<UINT> checked = Checked(doc);
  EXPECT_NE(std::find(checked.begin(), checked.end(), kKeep), checked.end());
  // The second run takes back the flag in both the document and the library, but not the change to
  // Measure mode that the first one made.
  Run(doc, kKeep);
  EXPECT_FALSE(doc->keep_current_measure);
  EXPECT_FALSE(doc->GetMeasure()->KeepsTool());
  EXPECT_EQ(doc->tool_mode, ToolMode::kMeasure);
  EXPECT_EQ(doc->current_measure_code, static_cast<int>(kMeasureKeepCurrent));
}

TEST_F(MeasureCommandsTest, ShowScaleLineChangesTheNextDocumentOnly) {
  Start();
  CQvViewDoc* first = OpenBlank();
  // Opened before the command runs, to show that a document keeps the setting it was opened with.
  // The third one, opened afterwards, starts from the program's changed setting.
  CQvViewDoc* second = OpenBlank();
  ASSERT_TRUE(first->show_scale_line) << "on by default";
  Run(first, CQvViewDoc::kShowScaleLine);
  EXPECT_FALSE(first->show_scale_line);
  EXPECT_FALSE(first->GetMeasure()->IsScaleLineShown());
  EXPECT_TRUE(second->show_scale_line);
  EXPECT_TRUE(second->GetMeasure()->IsScaleLineShown());
  EXPECT_EQ(app->bShowScaleLine(), 0);
  CQvViewDoc* third = OpenBlank();
  EXPECT_FALSE(third->show_scale_line);
  EXPECT_FALSE(third->GetMeasure()->IsScaleLineShown());

  ui::CommandUpdate update(CQvViewDoc::kShowScaleLine);
  first->OnCmdMsg(CQvViewDoc::kShowScaleLine, &update);
  EXPECT_EQ(update.enabled(), true);
  // The check mark is explicitly 0, which differs from an update that says nothing about it.
  EXPECT_EQ(update.checked(), 0);
}

TEST_F(MeasureCommandsTest, TheCalibrationRangeReachesTheListedCalibrationsOnly) {
  Start();
  CQvViewDoc* doc = OpenBlank();
  CQvMeasure* measure = doc->GetMeasure();
  ASSERT_TRUE(measure->AddCalibration(QStringLiteral("10x"), QStringLiteral("um"), 1.0));
  ASSERT_TRUE(measure->AddCalibration(QStringLiteral("40x"), QStringLiteral("um"), 0.25));
  // With two calibrations added, indices 0 to 2 can be chosen. The order ends on 1, neither first
  // nor last, so that a later command clamped to 2 or falling back to 0 would be noticed.
  for (unsigned index : {2u, 0u, 1u}) {
    Run(doc, CQvViewDoc::kFirstCalibrationCommand + index);
    EXPECT_EQ(measure->ActiveCalibrationIndex(), index);
  }
  // Index 3 is the first one past the list and the other is the end of the command range; both
  // must leave index 1 active.
  Run(doc, CQvViewDoc::kFirstCalibrationCommand + 3);
  Run(doc, CQvViewDoc::kLastCalibrationCommand);
  EXPECT_EQ(measure->ActiveCalibrationIndex(), 1u);
  EXPECT_EQ(doc->tool_mode, ToolMode::kMove) << "choosing a calibration is no tool";
}

TEST_F(MeasureCommandsTest, SaveCsvStartsInThePicturesFolderOrTheSaveFolder) {
  Start();
  // A folder of its own, so that the picture's folder can't be mistaken for the test folder
  // itself.
  ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("slides")));
  const QString picture = Path(QStringLiteral("slides/cells.png"));
  CxImage pixels(40, 30, 24);
  ASSERT_TRUE(SaveImage(pixels, picture, CXIMAGE_FORMAT_PNG));
  OpenThroughTheMenu(picture);
  // Taken before the next document opens, because that one would then be the last.
  CQvViewDoc* saved = LastDoc();
  CQvViewDoc* unsaved = OpenBlank();
  const struct {
    CQvViewDoc* doc;
    QString folder;
  } cases[] = {
      {saved, QFileInfo(picture).absolutePath()},
      {unsaved, app->DefaultSavePath()},
  };
  for (const auto& c : cases) {
    ASSERT_NE(c.doc, nullptr);
    // The Measure Table's Save CSV..., the file dialog cancelled.
    dialogs->AnswerModal([](QDialog& table) {
      auto* save = table.findChild<QPushButton*>(QStringLiteral("save"));
      // Without the button no file dialog opens, and the test fails on its checks instead of
      // crashing on a null pointer.
      if (save != nullptr)
        save->click();
      return int(ui::IDCANCEL);
    });
    // Both answers are set before the command, since it opens the table, and the click on its
    // button opens the file dialog while the table is still up.
    dialogs->CancelFile();
    Run(c.doc, 32971);
    ASSERT_FALSE(dialogs->file_requests().empty());
    EXPECT_EQ(dialogs->file_requests().back().file_name,
              QDir(c.folder).filePath(QStringLiteral("Measurements.csv")));
  }
  EXPECT_TRUE(dialogs->AllAnswersUsed());
}

// ----- through the view -----

class MeasureThroughTheViewTest : public MeasureCommandsTest {
 protected:
  void Click(const measure_test::Click& click) {
    // Worked out anew for each click, as an earlier one may have scrolled the view.
    const QPoint at = WindowPointOf(click.at);
    const auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
      QMouseEvent event(type, QPointF(at), view->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons,
                        Qt::NoModifier);
      QCoreApplication::sendEvent(view, &event);
    };
    // The double-click event takes the place of the press. The release carries no button, because
    // Qt reports the buttons still down after the event.
    send(click.double_click ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress,
         Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
  }

  // The window point nearest the centre of a picture pixel, scrolling it into
  // view first: the middle of the window points that fall on the pixel.
  QPoint WindowPointOf(QPoint pixel) {
    const QRect client = view->GetClientRect();
    const QPoint corner = view->ImageToWindow(pixel);
    if (!client.contains(corner)) {
      // Brings the pixel to the middle of the window: with the corner at x 1500, the centre at 600
      // and no scrolling yet, the new position is 900.
      view->ScrollToPosition(view->GetScrollPosition() + corner - client.center());
      Pump();
    }
    // Asked again, because scrolling moves the pixel to another window point.
    const QPoint start = view->ImageToWindow(pixel);
    int x_first = -1, x_last = -1, y_first = -1, y_last = -1;
    // Tries the points around the corner and maps each one back, keeping the first and last that
    // hit the pixel on each axis. Starting at -2 allows for rounding. At zoom 3.7 a pixel is three
    // or four points wide; at 0.25 several pixels share one point, and the checks below report a
    // pixel that no point maps back to.
    for (int d = -2; d < 40; ++d) {
      if (view->WindowToImage(QPoint(start.x() + d, start.y())).x() == pixel.x()) {
        x_first = x_first < 0 ? start.x() + d : x_first;
        x_last = start.x() + d;
      }
      if (view->WindowToImage(QPoint(start.x(), start.y() + d)).y() == pixel.y()) {
        y_first = y_first < 0 ? start.y() + d : y_first;
        y_last = start.y() + d;
      }
    }
    EXPECT_GE(x_first, 0) << pixel.x();
    EXPECT_GE(y_first, 0) << pixel.y();
    // For points 100 to 103 this gives 101, away from the edges, where rounding could pick the
    // neighbour.
    return {(x_first + x_last) / 2, (y_first + y_last) / 2};
  }

  // Not owned; the test must set it before the first Click.
  CQvViewView* view = nullptr;
};

TEST_F(MeasureThroughTheViewTest, ClicksAtEveryZoomAndStretchedGiveTheSameTable) {
  Start();
  frame()->resize(1200, 900);
  const struct {
    float zoom;
    bool stretch;
  } modes[] = {{0.25f, false}, {1.0f, false}, {3.7f, false}, {1.0f, true}};
  for (const auto& mode : modes) {
    SCOPED_TRACE(testing::Message() << "zoom " << mode.zoom << (mode.stretch ? " stretched" : ""));
    // A new document for each mode, so that no measurements are carried over from the one before.
    CQvViewDoc* doc = OpenBlank();
    view = dynamic_cast<CQvViewView*>(doc->GetFirstView());
    ASSERT_NE(view, nullptr);
    view->parentWidget()->showMaximized();
    doc->zoom = mode.zoom;
    doc->stretch = mode.stretch;
    // Zoom and stretch were set directly in the document, so the view has to be told, and the
    // events run, before its mapping can be used for clicks.
    doc->UpdateAllViews(nullptr, HINT_IMAGE_CHANGED);
    Pump();
    // Leaves Move mode, in which the clicks wouldn't reach the measuring tools.
    Run(doc, kSelect);
    ASSERT_EQ(doc->tool_mode, ToolMode::kMeasure);
    measure_test::PlayAccuracyTable(*doc->GetMeasure(),
                                    [this](const measure_test::Click& c) { Click(c); });
  }
}

}  // namespace
}  // namespace imaging::test
