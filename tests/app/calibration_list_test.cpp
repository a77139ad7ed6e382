// The calibration list of the "Calibrate Table" drop-down: the placeholder
// without a measurement object, one item per calibration (six at most) of the
// active picture, rebuilt at each opening, and an item choosing the active
// calibration of the document.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QToolButton>

#include "measure/qv_measure.h"
#include "tests/app/app_fixture.h"
#include "tests/measure/measure_fixture.h"
#include "ui/framework/command_bars.h"
#include "ui/resources/resource_ids.h"

namespace app::test {
namespace {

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

TEST_F(CalibrationListTest, OneItemPerCalibrationSixAtMostRebuiltAtEachOpening) {
  Start();
  CQvMeasure* measure = OpenPicture();
  ASSERT_NE(measure, nullptr);
  EXPECT_EQ(Open(), (std::vector<std::pair<UINT, QString>>{{33003, QStringLiteral("Pixel")}}));

  AddNames(*measure, 2);
  Open();
  const auto three = Open();
  EXPECT_EQ(three, (std::vector<std::pair<UINT, QString>>{{33003, QStringLiteral("Pixel")},
                                                          {33004, QStringLiteral("Scale 1")},
                                                          {33005, QStringLiteral("Scale 2")}}));

  AddNames(*measure, 4, 3);  // seven names
  const auto six = Open();
  ASSERT_EQ(six.size(), 6u);
  EXPECT_EQ(six.front().first, 33003u);
  EXPECT_EQ(six.back(), (std::pair<UINT, QString>{33008, QStringLiteral("Scale 5")}));
}

TEST_F(CalibrationListTest, AnItemMakesItsCalibrationTheActiveOne) {
  Start();
  CQvMeasure* measure = OpenPicture();
  ASSERT_NE(measure, nullptr);
  AddNames(*measure, 3);
  Open();
  for (QAction* action : DropDown()->actions()) {
    if (action->data().toUInt() == 33005)
      action->trigger();
  }
  EXPECT_EQ(measure->ActiveCalibrationIndex(), 2u);
  // The document's range: an id past its list does nothing.
  frame()->ExecuteCommand(33008);
  EXPECT_EQ(measure->ActiveCalibrationIndex(), 2u);
  frame()->ExecuteCommand(33003);
  EXPECT_EQ(measure->ActiveCalibrationIndex(), 0u);
}

}  // namespace
}  // namespace app::test
