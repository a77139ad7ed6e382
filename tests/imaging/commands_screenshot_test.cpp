// A new user edits a picture on a real X server (Xvfb): opened from the
// command line, a rectangle selected with Shift+drag, cropped from the Image
// menu, mirrored from the view's context menu, the mirror undone with Ctrl+Z,
// zoomed with the keypad's plus and then the zoom box. The cropped view is
// kept as a screenshot and read back: it shows the selected part only.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "app/image_document_classes.h"
#include "app/main_frame.h"
#include "app/qvview_app.h"
#include "imagekit/ximage.h"
#include "imaging/widgets/qvview_doc.h"
#include "imaging/widgets/qvview_view.h"
#include "imaging/widgets/register_commands.h"
#include "tests/ui/gui_test_util.h"
#include "ui/framework/child_frame.h"
#include "ui/framework/scripted_dialog_service.h"

namespace {

class NoCamera : public CameraLibrary {
 public:
  int ReflashCamera() override { return 1; }
  CameraIdInfo GetCameraID() override { return {0, -1, "Unknow Device"}; }
  int SetCamera(int) override { return 1; }
};

// Blocks of 40 x 40 pixels, each of its own colour, so that what a view
// shows at any zoom can be read back in a block's middle.
constexpr int kBlock = 40;
QRgb BlockColour(int bx, int by) {
  return qRgb(30 + 25 * bx, 200 - 30 * by, (bx * 70 + by * 40) % 256);
}
QImage Blocks(int blocks_x, int blocks_y) {
  QImage picture(blocks_x * kBlock, blocks_y * kBlock, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      picture.setPixel(x, y, BlockColour(x / kBlock, y / kBlock));
  return picture;
}

// The document's picture as the user sees it (rows from the top).
QImage Shown(CxImage& image) {
  QImage out(static_cast<int>(image.GetWidth()), static_cast<int>(image.GetHeight()),
             QImage::Format_RGB32);
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) {
      const RGBQUAD c = image.GetPixelColor(x, out.height() - 1 - y, false);
      out.setPixel(x, y, qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue));
    }
  return out;
}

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

void SendMouse(CQvViewView* view, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers keys) {
  QMouseEvent event(type, QPointF(at), view->mapToGlobal(QPointF(at)), button, buttons, keys);
  QCoreApplication::sendEvent(view, &event);
}

// A left drag with Shift held between two picture pixels; the rectangle
// starts where the mouse first moves with the button down.
void ShiftDrag(CQvViewView* view, QPoint from, QPoint to) {
  const QPoint start = view->ImageToWindow(from);
  const QPoint end = view->ImageToWindow(to);
  SendMouse(view, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton,
            Qt::ShiftModifier);
  for (int step = 0; step <= 4; ++step)
    SendMouse(view, QEvent::MouseMove, start + (end - start) * step / 4, Qt::NoButton,
              Qt::LeftButton, Qt::ShiftModifier);
  SendMouse(view, QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
  ui::test::Pump();
}

void RightClick(CQvViewView* view, QPoint pixel) {
  const QPoint at = view->ImageToWindow(pixel);
  SendMouse(view, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
  SendMouse(view, QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
  ui::test::Pump();
}

TEST(CommandsScreenshot, ANewUserCropsMirrorsUndoesAndZooms) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
      << "run under xvfb-run: this test needs an X server";
  const QImage picture = Blocks(8, 6);
  const QString source = QDir::current().filePath(QStringLiteral("blocks.png"));
  ASSERT_TRUE(picture.save(source));

  auto scripted = std::make_unique<ui::ScriptedDialogService>();
  ui::ScriptedDialogService* dialogs = scripted.get();
  ui::ScopedDialogService scope(std::move(scripted));
  auto tables = std::make_shared<imaging::DocumentTables>();
  imaging::RegisterDocumentCommands(*tables);
  CQvViewApp app;
  app.SetDocumentClasses(app::ImageDocumentClasses(app.DocumentHost(), tables));
  app.SetCameraLibrary(std::make_unique<NoCamera>());
  ASSERT_TRUE(app.InitInstance({QStringLiteral("/nosplash"), source}));
  CMainFrame* frame = app.MainFrame();
  ASSERT_TRUE(ui::test::PumpUntil([&] { return frame->isVisible(); }));
  frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame)) << "the keys go to the active window";
  auto* view = dynamic_cast<CQvViewView*>(frame->GetActiveView());
  ASSERT_NE(view, nullptr);
  auto* doc = dynamic_cast<CQvViewDoc*>(view->GetDocument());
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(ui::test::PumpUntil([&] { return view->isVisible(); }));
  // The start page and the picture opened together; the picture stays the
  // active one (the keys and the status bar follow the active frame).
  ui::ChildFrame* active = frame->MDIGetActive();
  ASSERT_NE(active, nullptr);
  ASSERT_EQ(active->GetActiveDocument(), doc);
  QSignalSpy activations(&frame->MdiArea(), &QMdiArea::subWindowActivated);
  for (int round = 0; round < 20; ++round)
    QCoreApplication::processEvents();
  ASSERT_EQ(activations.count(), 0) << "the frames take the activation from each other";
  ASSERT_EQ(frame->MDIGetActive(), active);

  // Tools > Select, then Shift+drag from block (1, 1) to block (5, 4).
  ChooseFromMenu(frame, QStringLiteral("&Tools"), 32871);
  ShiftDrag(view, {kBlock, kBlock}, {5 * kBlock, 4 * kBlock});
  ASSERT_EQ(doc->selection.count, 5);
  ASSERT_TRUE(doc->GetImage()->SelectionIsValid());

  // Image > Crop: the drawn rectangle, four blocks by three.
  ChooseFromMenu(frame, QStringLiteral("&Image"), 32848);
  const QImage cropped = picture.copy(kBlock, kBlock, 4 * kBlock, 3 * kBlock);
  ASSERT_EQ(Shown(*doc->GetImage()), cropped);
  EXPECT_EQ(doc->selection.count, 0);

  // Mirror from the context menu runs on the worker; Ctrl+Z takes it back.
  dialogs->AnswerPopupMenu(32774);
  RightClick(view, {10, 10});
  ASSERT_TRUE(ui::test::PumpUntil([&] { return doc->CanStartOperation(); }));
  ui::test::Pump();
  ASSERT_EQ(dialogs->shown().back().answer, 32774) << "Mirror was offered and enabled";
  EXPECT_EQ(Shown(*doc->GetImage()), cropped.mirrored(true, false));
  QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
  ui::test::Pump();
  EXPECT_EQ(Shown(*doc->GetImage()), cropped);

  // The keypad's plus zooms to 150 %, the zoom box to 75 %.
  QTest::keyClick(view, Qt::Key_Plus, Qt::KeypadModifier);
  EXPECT_FLOAT_EQ(doc->zoom, 1.5f);
  EXPECT_EQ(frame->GetPaneText(2), QStringLiteral(" 150 %"));
  ui::test::Pump();
  auto* zoom_box = frame->findChild<QComboBox*>(QStringLiteral("ZoomList"));
  ASSERT_NE(zoom_box, nullptr);
  zoom_box->lineEdit()->selectAll();
  QTest::keyClicks(zoom_box->lineEdit(), QStringLiteral("75%"));
  QTest::keyClick(zoom_box->lineEdit(), Qt::Key_Return);
  ui::test::Pump();
  EXPECT_FLOAT_EQ(doc->zoom, 0.75f);
  EXPECT_EQ(zoom_box->currentText(), QStringLiteral("75%"));
  EXPECT_EQ(frame->GetPaneText(2), QStringLiteral("75%"));
  EXPECT_FALSE(dialogs->MessageTexts().contains(QStringLiteral("ERROR!")));

  // The screenshot shows the cropped picture at 75 %: the middle of every
  // block has the block's colour (the top row carries the measurement
  // overlay's scale line, so the rows below it are read).
  ui::test::PumpUntil([] { return false; }, 200);
  const QPixmap shot = frame->screen()->grabWindow(frame->winId());
  ASSERT_TRUE(shot.save(QStringLiteral("orvex_cropped.png")));
  const QImage window = shot.toImage();
  for (int by = 1; by < 3; ++by)
    for (int bx = 0; bx < 4; ++bx) {
      const QPoint middle(bx * kBlock + kBlock / 2, by * kBlock + kBlock / 2);
      const QPoint at = view->mapTo(frame, view->ImageToWindow(middle));
      EXPECT_EQ(window.pixel(at), BlockColour(bx + 1, by + 1)) << bx << ", " << by;
    }
  // Nothing of the picture outside the selection is shown next to it.
  const QPoint beyond =
      view->mapTo(frame, view->ImageToWindow(QPoint(4 * kBlock + kBlock / 2, 3 * kBlock / 2)));
  EXPECT_NE(window.pixel(beyond), BlockColour(5, 2));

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
