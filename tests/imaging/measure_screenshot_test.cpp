// A new user measures on a real X server (Xvfb): a picture opened from the
// command line, a line and a circle drawn from the "Measure" toolbar, the
// Measure Table opened, the picture saved as PNG. The window is kept as a
// screenshot; the saved file carries the measurements, the document does not.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>

#include "app/image_document_classes.h"
#include "app/main_frame.h"
#include "app/qvview_app.h"
#include "imagekit/ximage.h"
#include "imaging/widgets/qvview_doc.h"
#include "imaging/widgets/qvview_view.h"
#include "measure/qv_measure.h"
#include "tests/ui/gui_test_util.h"
#include "ui/framework/framework_ids.h"
#include "ui/framework/scripted_dialog_service.h"

namespace {

// Runs the whole program once from start to saved file, with a camera library that offers no
// camera and a dialog service that answers by script. Toolbar buttons and mouse events create the
// measurements, which are then checked in four places: the table's text, the pixels on the screen,
// the saved PNG and the document's own picture. The steps build on each other, so the order in the
// test can't be changed freely. It needs an X server, because the screenshots are grabbed from the
// screen.
class NoCamera : public CameraLibrary {
 public:
  int ReflashCamera() override { return 1; }
  CameraIdInfo GetCameraID() override { return {0, -1, "Unknow Device"}; }
  int SetCamera(int) override { return 1; }
};

// A click on the toolbar's button for the command.
void Press(QToolBar* bar, UINT id) {
  for (QToolButton* button : bar->findChildren<QToolButton*>()) {
    // The action's data holds the command number; buttons without an action are passed over. A
    // failed check here leaves only this function, so the test itself goes on.
    if (button->defaultAction() != nullptr && button->defaultAction()->data().toUInt() == id) {
      ASSERT_TRUE(button->isEnabled()) << id;
      button->click();
      ui::test::Pump();
      return;
    }
  }
  ADD_FAILURE() << "no button " << id << " on the toolbar";
}

void ClickPixel(CQvViewView* view, QPoint pixel) {
  // The middle of the window pixel that shows the picture pixel at 100 %.
  const QPoint at = view->ImageToWindow(pixel);
  // A click is a press followed by a release, and the release reports no button as held.
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent event(type, QPointF(at), view->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(view, &event);
  }
  ui::test::Pump();
}

// Counts over the size of the first picture, so the second must be of the same size.
int Differences(const QImage& a, const QImage& b) {
  int differences = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      differences += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
  return differences;
}

TEST(MeasureScreenshot, ANewUserMeasuresAndSavesThePictureWithItsMeasurements) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
      << "run under xvfb-run: this test needs an X server";
  // Red runs from 40 to 159 and green from 60 to 149, so no pixel of the picture has the line's
  // colour (255, 220, 0), and wherever the line is drawn a difference shows.
  QImage picture(480, 360, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      picture.setPixel(x, y, qRgb(40 + x / 4, 60 + y / 4, 110));
  const QString source = QDir::current().filePath(QStringLiteral("cells.png"));
  ASSERT_TRUE(picture.save(source));

  auto scripted = std::make_unique<ui::ScriptedDialogService>();
  // Kept as a plain pointer, since the scope takes over ownership on the next line. The scope is
  // declared before the program, so it is destroyed after it.
  ui::ScriptedDialogService* dialogs = scripted.get();
  ui::ScopedDialogService scope(std::move(scripted));
  CQvViewApp app;
  // Document classes and camera library must be in place before InitInstance, which opens the
  // picture named on the command line.
  app.SetDocumentClasses(app::ImageDocumentClasses(app.DocumentHost()));
  app.SetCameraLibrary(std::make_unique<NoCamera>());
  ASSERT_TRUE(app.InitInstance({QStringLiteral("/nosplash"), source}));
  CMainFrame* frame = app.MainFrame();
  ASSERT_TRUE(ui::test::PumpUntil([&] { return frame->isVisible(); }));
  // The condition never holds, so this just runs events until the time limit and lets the window
  // settle.
  ui::test::PumpUntil([] { return false; }, 300);
  auto* view = dynamic_cast<CQvViewView*>(frame->GetActiveView());
  ASSERT_NE(view, nullptr);
  auto* doc = dynamic_cast<CQvViewDoc*>(view->GetDocument());
  ASSERT_NE(doc, nullptr);

  Press(frame->MeasureBar(), 32961);  // Line
  ClickPixel(view, {40, 300});
  ClickPixel(view, {240, 300});
  Press(frame->MeasureBar(), 32966);  // Two Point Circle
  ClickPixel(view, {300, 150});
  ClickPixel(view, {360, 150});
  ASSERT_EQ(doc->GetMeasure()->Items().size(), 2u);

  QStringList table;
  // Set before the button is pressed, because the table is modal and this runs while it is open.
  // Events are run before the grab so that the dialog has been painted.
  dialogs->AnswerModal([&](QDialog& dialog) {
    auto* rows = dialog.findChild<QTableWidget*>(QStringLiteral("items"));
    for (int row = 0; row < rows->rowCount(); ++row)
      table << rows->item(row, 2)->text() + QLatin1Char(' ') + rows->item(row, 3)->text();
    ui::test::PumpUntil([] { return false; }, 200);
    const QPixmap shot = dialog.screen()->grabWindow(0);
    shot.save(QStringLiteral("orvex_measure_table.png"));
    return ui::IDOK;
  });
  Press(frame->MeasureBar(), 32971);  // Measure Table
  // From x 40 to 240 the line is 200 long. The circle has its centre at x 300 and its rim at 360,
  // so its radius is 60 and its area 3600 times pi, 11309.73; it fills two rows.
  EXPECT_EQ(table, (QStringList{QStringLiteral("Length 200.00"), QStringLiteral("Radius 60.00"),
                                QStringLiteral("Area 11309.73")}));

  ui::test::PumpUntil([] { return false; }, 200);
  const QPixmap shot = frame->screen()->grabWindow(frame->winId());
  ASSERT_TRUE(shot.save(QStringLiteral("orvex_measure.png")));
  // The view shows the line over the picture.
  const QPoint on_line = view->mapTo(frame, view->ImageToWindow(QPoint(140, 300)));
  // Point (140, 300) is the middle of the line, converted to the frame's coordinates because the
  // grab covers the whole frame.
  EXPECT_EQ(shot.toImage().pixel(on_line), qRgb(255, 220, 0));

  const QString saved = QDir::current().filePath(QStringLiteral("measured.png"));
  dialogs->AnswerFile(saved);
  frame->ExecuteCommand(ui::ID_FILE_SAVE_AS);
  ui::test::Pump();
  const QImage back(saved);
  ASSERT_FALSE(back.isNull()) << dialogs->MessageTexts().join('|').toStdString();
  EXPECT_EQ(back.pixel(140, 300), qRgb(255, 220, 0));
  // Even one pixel wide, the line's 200 and the circle's circumference of about 377 come to more
  // than 400.
  EXPECT_GT(Differences(back, picture), 400) << "the line, the circle and the scale line";
  // The document keeps the picture as it was.
  QImage kept(picture.size(), QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      // The kit counts rows from the bottom, so row 0 of the picture is row 359 there.
      const RGBQUAD c = doc->GetImage()->GetPixelColor(x, picture.height() - 1 - y, false);
      kept.setPixel(x, y, qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue));
    }
  EXPECT_EQ(Differences(kept, picture), 0);

  frame->close();
  ui::test::Pump();
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before the QApplication, which picks its platform when constructed. Without a
  // display the variable stays as it is, and the test's first check says what is needed.
  if (!qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication qt_app(argc, argv);
  // Closing the main frame at the end of the test must not ask the application to quit while
  // events are still being run.
  QApplication::setQuitOnLastWindowClosed(false);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
