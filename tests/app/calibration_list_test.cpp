// The calibration list of the "Calibrate Table" drop-down: the placeholder
// without a measurement object, one item per calibration of the active
// picture (all of them, the active one marked, scrolling when many), rebuilt
// at each opening, and an item choosing the active calibration of the
// document.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QScreen>
#include <QToolButton>

#include "imaging/widgets/qvview_doc.h"
#include "measure/qv_measure.h"
#include "tests/app/app_fixture.h"
#include "tests/measure/measure_fixture.h"
#include "ui/framework/command_bars.h"
#include "ui/resources/resource_ids.h"

namespace app::test {
namespace {

constexpr UINT kFirst = CQvViewDoc::kFirstCalibrationCommand;

class CalibrationListTest : public AppTest {
 protected:
  // The program's calibrations are one list kept in the profile: each test
  // starts from a fresh profile's, "Pixel" alone.
  void SetUp() override {
    AppTest::SetUp();
    measure_test::ForgetCalibrations();
  }

  QMenu* DropDown() {
    auto* button = qobject_cast<QToolButton*>(
        frame()->Bars().ToolBarWidget(ui::res::IDR_MEASURE_BAR, ui::res::IDR_CALIBRATE_LIST));
    return button != nullptr ? button->menu() : nullptr;
  }

  // Opens the drop-down as the toolbar button does and lists what it shows.
  std::vector<std::pair<UINT, QString>> Open() {
    QMenu* menu = DropDown();
    EXPECT_NE(menu, nullptr);
    if (menu == nullptr)
      return {};
    emit menu->aboutToShow();
    std::vector<std::pair<UINT, QString>> shown;
    for (QAction* action : menu->actions()) {
      if (action->isVisible() && !action->isSeparator())
        shown.emplace_back(action->data().toUInt(), action->text());
    }
    return shown;
  }

  CQvMeasure* OpenPicture() {
    app->OnLoadResource(32773);
    Pump();
    return image_document(last_document())->GetMeasure();
  }

  // Adds "Scale <first>" to "Scale <first + count - 1>".
  static void AddNames(CQvMeasure& measure, int count, int first = 1) {
    const int start = first - 1;
    for (int i = 1; i <= count; ++i)
      ASSERT_TRUE(measure.AddCalibration(QStringLiteral("Scale %1").arg(start + i),
                                         QStringLiteral("um"), 0.5 * i));
  }
};

TEST_F(CalibrationListTest, WithoutAMeasurementObjectThePlaceholderShows) {
  Start();
  // The start page has none.
  EXPECT_EQ(image_document(documents().front())->GetMeasure(), nullptr);
  EXPECT_EQ(Open(), (std::vector<std::pair<UINT, QString>>{{32994, QStringLiteral("List")}}));
}

TEST_F(CalibrationListTest, OneItemPerCalibrationAllOfThemRebuiltAtEachOpening) {
  Start();
  CQvMeasure* measure = OpenPicture();
  ASSERT_NE(measure, nullptr);
  EXPECT_EQ(Open(), (std::vector<std::pair<UINT, QString>>{{kFirst, QStringLiteral("Pixel")}}));

  AddNames(*measure, 2);
  Open();
  const auto three = Open();
  EXPECT_EQ(three,
            (std::vector<std::pair<UINT, QString>>{{kFirst, QStringLiteral("Pixel")},
                                                   {kFirst + 1, QStringLiteral("Scale 1")},
                                                   {kFirst + 2, QStringLiteral("Scale 2")}}));

  // A lab with many objectives and cameras: every one is offered.
  AddNames(*measure, 38, 3);  // forty-one names
  const auto all = Open();
  ASSERT_EQ(all.size(), 41u);
  for (std::size_t i = 0; i < all.size(); ++i)
    EXPECT_EQ(all[i].first, kFirst + i);
  EXPECT_EQ(all.back(), (std::pair<UINT, QString>{kFirst + 40, QStringLiteral("Scale 40")}));
}

TEST_F(CalibrationListTest, TheActiveCalibrationIsMarked) {
  Start();
  CQvMeasure* measure = OpenPicture();
  ASSERT_NE(measure, nullptr);
  AddNames(*measure, 9);
  const auto marked = [this] {
    std::vector<UINT> ids;
    for (QAction* action : DropDown()->actions()) {
      if (action->isVisible() && action->isChecked())
        ids.push_back(action->data().toUInt());
    }
    return ids;
  };
  for (const unsigned index : {0u, 8u, 3u}) {
    measure->SetActiveCalibrateList(index);
    Open();
    EXPECT_EQ(marked(), std::vector<UINT>{kFirst + index}) << index;
  }
}

TEST_F(CalibrationListTest, AManyItemListFitsTheScreenAndScrolls) {
  Start();
  CQvMeasure* measure = OpenPicture();
  ASSERT_NE(measure, nullptr);
  AddNames(*measure, 200);
  ASSERT_EQ(Open().size(), 201u);
  QMenu* menu = DropDown();
  const QRect screen = menu->screen()->availableGeometry();
  menu->popup(screen.topLeft());
  Pump();
  EXPECT_LE(menu->height(), screen.height());
  // One column, the last item below the first, not columns across the screen.
  const QList<QAction*> items = menu->actions();
  ASSERT_FALSE(items.isEmpty());
  EXPECT_EQ(menu->actionGeometry(items.back()).left(), menu->actionGeometry(items.front()).left());
  EXPECT_LE(menu->width(), screen.width() / 2);
  menu->close();
}

TEST_F(CalibrationListTest, AnItemMakesItsCalibrationTheActiveOne) {
  Start();
  CQvMeasure* measure = OpenPicture();
  ASSERT_NE(measure, nullptr);
  AddNames(*measure, 3);
  Open();
  for (QAction* action : DropDown()->actions()) {
    if (action->data().toUInt() == kFirst + 2)
      action->trigger();
  }
  EXPECT_EQ(measure->ActiveCalibrationIndex(), 2u);
  // The document's range: an id past its list does nothing.
  frame()->ExecuteCommand(kFirst + 5);
  EXPECT_EQ(measure->ActiveCalibrationIndex(), 2u);
  frame()->ExecuteCommand(kFirst);
  EXPECT_EQ(measure->ActiveCalibrationIndex(), 0u);
}

}  // namespace
}  // namespace app::test
