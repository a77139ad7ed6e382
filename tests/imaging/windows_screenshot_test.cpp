// A user looks closer at a sample picture on a real X server (Xvfb): Samples
// > Load Jpeg Resource, then View > Histogram and View > Magnifier, with the
// mouse over the picture. Both windows are kept as screenshots and read back:
// the histogram with its four pressed toggles, "log" ticked and its curves;
// the magnifier with the view around the mouse enlarged four times and the
// red mark in its middle.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <memory>

#include "app/image_document_classes.h"
#include "app/image_windows.h"
#include "app/main_frame.h"
#include "app/qvview_app.h"
#include "imaging/widgets/histogram_dlg.h"
#include "imaging/widgets/magnifier_dlg.h"
#include "imaging/widgets/qvview_doc.h"
#include "imaging/widgets/qvview_view.h"
#include "imaging/widgets/register_commands.h"
#include "tests/ui/gui_test_util.h"
#include "ui/controls/hover_icon_button.h"
#include "ui/framework/scripted_dialog_service.h"

namespace {

class NoCamera : public CameraLibrary {
 public:
  int ReflashCamera() override { return 1; }
  CameraIdInfo GetCameraID() override { return {0, -1, "Unknow Device"}; }
  int SetCamera(int) override { return 1; }
};

// Chooses the item of a main-menu popup as a click would: the popup is
// brought up to date as it opens, then its item is triggered.
void ChooseFromMenu(CMainFrame* frame, const QString& popup, UINT id) {
  for (QAction* top : frame->menuBar()->actions()) {
    QMenu* menu = top->menu();
    if (menu == nullptr || top->text() != popup)
      continue;
    Q_EMIT menu->aboutToShow();
    for (QAction* item : menu->actions()) {
      if (item->data().toUInt() != id)
        continue;
      ASSERT_TRUE(item->isEnabled()) << id;
      item->trigger();
      ui::test::Pump();
      return;
    }
  }
  ADD_FAILURE() << "no item " << id << " in " << popup.toStdString();
}

int CountOf(const QImage& image, QRgb colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      n += image.pixel(x, y) == colour ? 1 : 0;
  return n;
}

// What the screen shows of a widget's client area.
QImage OnScreen(QWidget* widget) {
  return widget->screen()
      ->grabWindow(0, widget->mapToGlobal(QPoint(0, 0)).x(), widget->mapToGlobal(QPoint(0, 0)).y(),
                   widget->width(), widget->height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

TEST(WindowsScreenshot, TheHistogramAndTheMagnifierOfASamplePicture) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
      << "run under xvfb-run: this test needs an X server";
  ui::ScopedDialogService scope(std::make_unique<ui::ScriptedDialogService>());
  auto tables = std::make_shared<imaging::DocumentTables>();
  imaging::RegisterDocumentCommands(*tables);
  CQvViewApp app;
  app.SetDocumentClasses(app::ImageDocumentClasses(app.DocumentHost(), tables));
  app.SetCameraLibrary(std::make_unique<NoCamera>());
  app::ProvideImageWindows(app.Windows());
  ASSERT_TRUE(app.InitInstance({QStringLiteral("/nosplash")}));
  CMainFrame* frame = app.MainFrame();
  ASSERT_TRUE(ui::test::PumpUntil([&] { return frame->isVisible(); }));

  ChooseFromMenu(frame, QStringLiteral("&Samples"), 32780);
  auto* view = dynamic_cast<CQvViewView*>(frame->GetActiveView());
  ASSERT_NE(view, nullptr);
  auto* doc = dynamic_cast<CQvViewDoc*>(view->GetDocument());
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(doc->GetImage(), nullptr);
  ASSERT_TRUE(ui::test::PumpUntil([&] { return view->isVisible(); }));

  // View > Histogram, out of the way of the magnifier.
  ChooseFromMenu(frame, QStringLiteral("&View"), 32876);
  auto* histogram = dynamic_cast<CHistogramDlg*>(frame->HistogramWindow());
  ASSERT_NE(histogram, nullptr);
  histogram->move(0, 0);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(histogram));
  const QList<ui::CHoverIconButton*> toggles = histogram->findChildren<ui::CHoverIconButton*>();
  ASSERT_EQ(toggles.size(), 4);
  for (ui::CHoverIconButton* toggle : toggles)
    EXPECT_EQ(toggle->GetCheck(), 1) << toggle->text().toStdString();
  EXPECT_TRUE(histogram->LogCheck()->isChecked());
  // The curves show once the window has painted twice (count, then draw).
  ui::test::PumpUntil([] { return false; }, 300);
  const QImage chart = OnScreen(histogram);
  ASSERT_TRUE(chart.save(QStringLiteral("orvex_histogram.png")));
  for (QRgb curve : {qRgb(222, 0, 0), qRgb(0, 222, 0), qRgb(0, 0, 222), qRgb(64, 64, 64)})
    EXPECT_GT(CountOf(chart, curve), 20) << std::hex << curve;

  // View > Magnifier, then the mouse over the middle of the view.
  ChooseFromMenu(frame, QStringLiteral("&View"), 32785);
  auto* magnifier = dynamic_cast<CMagnifierDlg*>(frame->Magnifier());
  ASSERT_NE(magnifier, nullptr);
  magnifier->move(400, 0);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(magnifier));
  ui::test::PumpUntil([] { return false; }, 200);
  const QPoint at = view->rect().center();
  QMouseEvent move(QEvent::MouseMove, QPointF(at), view->mapToGlobal(QPointF(at)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view, &move);
  ASSERT_FALSE(magnifier->Ready()) << "the point made a grab";
  // The repaint timer shows it.
  ASSERT_TRUE(ui::test::PumpUntil([&] { return magnifier->Ready(); }));
  ui::test::PumpUntil([] { return false; }, 300);
  const QImage enlarged = OnScreen(magnifier);
  ASSERT_TRUE(enlarged.save(QStringLiteral("orvex_magnifier.png")));
  const QImage seen = OnScreen(view);
  // The grab's (w / z) x (h / z) pixels stretched over the client: at 232 x
  // 219 and factor 4, 58 columns four times each, 54 rows over 219 (a row
  // either side of the exact share is the stretch's rounding).
  const int w = magnifier->width(), h = magnifier->height(), z = magnifier->Factor();
  EXPECT_EQ(z, 4);
  const int left = at.x() - w / (2 * z), top = at.y() - h / (2 * z);
  const RECT& mark = magnifier->MarkRect();
  int compared = 0, matching = 0;
  for (int j = 0; j < h; j += 5) {
    for (int i = 0; i < w; i += 5) {
      if (i >= mark.left && i < mark.right && j >= mark.top && j < mark.bottom)
        continue;
      const int x = left + i * (w / z) / w;
      const int row = top + j * (h / z) / h;
      bool found = false;
      for (int y = row - 1; y <= row + 1 && !found; ++y)
        found = enlarged.pixel(i, j) == seen.pixel(x, y);
      ++compared;
      matching += found ? 1 : 0;
    }
  }
  EXPECT_EQ(matching, compared);
  EXPECT_EQ(enlarged.pixel(w / 2, h / 2), qRgb(255, 0, 0));

  frame->close();
  ui::test::Pump();
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication qt_app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
