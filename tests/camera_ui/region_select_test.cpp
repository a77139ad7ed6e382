// The region selection: the colour tracker's handles, mask and limit, and the
// dialog driven by the mouse and keys as the user would (first rubber band,
// drags into and past the limit, the buttons, every way to end it), on Qt's
// offscreen platform, where the screen cannot be captured and the camera's
// picture stands in for it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "camera_ui/widgets/bitmap_button.h"
#include "camera_ui/widgets/color_handle_tracker.h"
#include "camera_ui/widgets/region_select_dlg.h"
#include "tests/ui/gui_test_util.h"
#include "ui/framework/scripted_dialog_service.h"

// Rectangles of the screen, compared and printed.
static bool operator==(const RECT& a, const RECT& b) {
  // EXPECT_EQ on a RECT needs both this comparison and the printer below it; all four edges have
  // to match for two rectangles to be equal.
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
static std::ostream& operator<<(std::ostream& os, const RECT& r) {
  return os << '(' << r.left << ',' << r.top << ',' << r.right << ',' << r.bottom << ')';
}

namespace camera_ui {
namespace {

using ui::RectTracker;
using ui::test::Pump;

// ---- the tracker

TEST(ColorHandleTracker, HandlesSitHalfOutsideForTheDialogsStyleAndSideHandlesNeedRoom) {
  // CornerRect takes left, top, right and bottom, with the last two exclusive, so this rectangle
  // is 100 wide and 50 high and the handles are 4 pixels square.
  CColorHandleTracker tracker;
  tracker.SetRect(CornerRect(100, 100, 200, 150));
  EXPECT_EQ(tracker.HandleSize(), 4);
  struct Case {
    unsigned style;
    QRect top_left;
  };
  // Inflated by 1 for the outline, then by size - size / 2 - 1 = 1 with a bit
  // of 0xF4240 beside "resize outside", by size - 1 = 3 without.
  for (const Case& c : {Case{82, QRect(98, 98, 4, 4)}, Case{18, QRect(96, 96, 4, 4)},
                        Case{16, QRect(97, 97, 4, 4)}, Case{8, QRect(100, 100, 4, 4)}}) {
    SCOPED_TRACE(c.style);
    tracker.SetStyle(c.style);
    // Style 82 is 64 + 16 + 2, and its 64 is a bit of 0xF4240, so the corner moves out by 1 + 1
    // and the handle starts at 100 - 2 = 98. Style 18 lacks that bit: 100 - 1 - 3 = 96. Style 16
    // also lacks the outline: 100 - 3 = 97. Style 8 moves nothing out.
    EXPECT_EQ(tracker.HandleRect(RectTracker::kHitTopLeft), c.top_left);
  }
  tracker.SetStyle(82);
  // The far corner moves out by the same 2 pixels and the handle lies inside that: 200 + 2 - 4 =
  // 198 across, 150 + 2 - 4 = 148 down.
  EXPECT_EQ(tracker.HandleRect(RectTracker::kHitBottomRight), QRect(198, 148, 4, 4));
  EXPECT_EQ(tracker.HandleRect(RectTracker::kHitRight).left(), 198);
  // The middle is a hit area without a handle of its own, so its rectangle is the null one.
  EXPECT_EQ(tracker.HandleRect(RectTracker::kHitMiddle), QRect());

  // Side handles once a side exceeds three handles by at least 5 pixels.
  struct Mask {
    QRect rect;
    unsigned mask;
  };
  // With handles of 4 the threshold is 3 * 4 + 5 = 17, so 16 and 17 sit on either side of it. The
  // low four bits are set at each size; width and height add their own upper bits separately. The
  // last rectangle has its corners swapped, which gives sides of -50: the length counts, not the
  // sign.
  for (const Mask& m :
       {Mask{CornerRect(0, 0, 16, 16), 0x0Fu}, Mask{CornerRect(0, 0, 17, 16), 0xAFu},
        Mask{CornerRect(0, 0, 16, 17), 0x5Fu}, Mask{CornerRect(0, 0, 17, 17), 0xFFu},
        Mask{CornerRect(50, 50, 0, 0), 0xFFu}}) {
    tracker.SetRect(m.rect);
    EXPECT_EQ(tracker.HandleMask(), m.mask) << m.rect.width() << "x" << m.rect.height();
  }
}

TEST(ColorHandleTracker, TrackedEdgesStayInTheLimitAndEscapePutsTheRectangleBack) {
  CColorHandleTracker tracker;
  tracker.SetStyle(82);
  tracker.SetLimitRect(CornerRect(300, 100, 900, 600));
  struct Case {
    const char* what;
    QPoint press, move;
    QRect expected;
  };
  // With style 82 the handles of this rectangle cover 398 to 401 at the top-left and 498 to 501 at
  // the bottom-right, so the presses at 399 and 501 below land on handles, while (450, 350) is in
  // the middle.
  const QRect start = CornerRect(400, 300, 500, 400);
  // Resizing stops the dragged edge at the limit, and a side handle moves one edge alone: the
  // pointer's y of 10 leaves top and bottom as they were. Moving the middle keeps the size of 100
  // by 100, so the right edge at 900 puts the left one at 800.
  const Case cases[] = {
      {"bottom-right past the limit", {501, 401}, {2000, 2000}, CornerRect(400, 300, 900, 600)},
      {"top-left past the limit", {399, 299}, {-50, -50}, CornerRect(300, 100, 500, 400)},
      {"right side", {501, 350}, {950, 10}, CornerRect(400, 300, 900, 400)},
      {"the middle into the bottom-right corner",
       {450, 350},
       {2000, 2000},
       CornerRect(800, 500, 900, 600)},
      {"the middle into the top-left corner",
       {450, 350},
       {-500, -500},
       CornerRect(300, 100, 400, 200)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // End leaves the dragged result in the tracker, so each case has to begin from the same
    // rectangle again.
    tracker.SetRect(start);
    // No widget is needed to track: the positions come straight from the calls to Move.
    tracker.Track(nullptr, c.press, true);
    ASSERT_TRUE(tracker.IsTracking());
    tracker.Move(c.move);
    // End reports whether the rectangle changed; the track without a move at the end of this test
    // gets false.
    EXPECT_TRUE(tracker.End());
    EXPECT_EQ(tracker.Rect(), c.expected);
  }
  // Escape (or the right button) restores the rectangle of the track's start.
  tracker.SetRect(start);
  tracker.Track(nullptr, QPoint(450, 350), true);
  tracker.Move(QPoint(470, 390));
  tracker.Cancel();
  EXPECT_FALSE(tracker.IsTracking());
  EXPECT_EQ(tracker.Rect(), start);
  // A track that does not move changes nothing.
  tracker.Track(nullptr, QPoint(450, 350), true);
  EXPECT_FALSE(tracker.End());
}

TEST(ColorHandleTracker, DrawsItsOutlineAndHandlesInItsColour) {
  CColorHandleTracker tracker;
  tracker.SetStyle(82);
  tracker.SetHandleColor(RGB(255, 0, 50));
  tracker.SetRect(CornerRect(20, 20, 80, 60));
  QImage image(100, 80, QImage::Format_RGB32);
  image.fill(Qt::black);
  {
    // The painter lives in a block of its own so that it has finished with the image before the
    // pixels are read.
    QPainter painter(&image);
    tracker.Draw(painter);
  }
  // The top-left handle covers 18 to 21 in both directions, 20 - 2 being its first pixel, so (19,
  // 19) is within it.
  EXPECT_EQ(image.pixelColor(19, 19), QColor(255, 0, 50)) << "a corner handle";
  EXPECT_EQ(image.pixelColor(50, 50), QColor(Qt::black)) << "inside stays as it was";
  // Until SetCursors is called the tracker answers with the plain arrow; the same middle is asked
  // again afterwards to show the change.
  EXPECT_EQ(tracker.CursorFor(RectTracker::kHitMiddle).shape(), Qt::ArrowCursor);
  tracker.SetCursors(227, 232, 231, 230, 229);
  EXPECT_EQ(tracker.CursorFor(RectTracker::kHitTopLeft).shape(), Qt::SizeFDiagCursor);
  EXPECT_EQ(tracker.CursorFor(RectTracker::kHitBottomLeft).shape(), Qt::SizeBDiagCursor);
  EXPECT_EQ(tracker.CursorFor(RectTracker::kHitTop).shape(), Qt::SizeVerCursor);
  EXPECT_EQ(tracker.CursorFor(RectTracker::kHitRight).shape(), Qt::SizeHorCursor);
  EXPECT_EQ(tracker.CursorFor(RectTracker::kHitMiddle).shape(), Qt::SizeAllCursor);
}

// ---- the dialog

class RegionDialogTest : public ::testing::Test {
 protected:
  // The dialog is shown without being run, so the tests go on beside it. The events waiting after
  // the show are handled first, before a test sends its own.
  RegionDialogTest() {
    dialog.show();
    Pump();
  }
  ~RegionDialogTest() override { dialog.hide(); }

  // Builds the event as Qt would: a press reports its own button as held, a move reports what was
  // pressed last and no button of its own, a release reports none. It goes directly to the dialog,
  // so a position over one of the dialog's buttons does not press that button; the tests call
  // click() for that.
  void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton
                                  : type == QEvent::MouseMove        ? pressed_
                                                                     : Qt::MouseButtons(button);
    if (type == QEvent::MouseButtonPress)
      pressed_ = button;
    if (type == QEvent::MouseButtonRelease)
      pressed_ = Qt::NoButton;
    QMouseEvent event(type, QPointF(at), QPointF(dialog.mapToGlobal(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &event);
  }
  void Press(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    Mouse(QEvent::MouseButtonPress, at, button);
  }
  void Move(QPoint to) { Mouse(QEvent::MouseMove, to); }
  void Release(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    Mouse(QEvent::MouseButtonRelease, at, button);
  }
  // Qt sends a double click as press, release, double click, release. The dialog therefore sees an
  // ordinary click at the position first, and the selection has to survive it.
  void DoubleClick(QPoint at) {
    Press(at);
    Release(at);
    Mouse(QEvent::MouseButtonDblClick, at);
    Release(at);
  }
  void Key(int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &event);
  }
  // Returns the rectangle and, on request, what GetSelRect answered: nonzero while there is a
  // rectangle to hand out.
  RECT Selection(bool* nonempty = nullptr) {
    RECT r{};
    const BOOL result = dialog.GetSelRect(&r);
    if (nonempty != nullptr)
      *nonempty = result != 0;
    return r;
  }
  // Nothing runs the dialog modally here, so its end shows in its having been hidden.
  bool Ended() const { return !dialog.isVisible(); }
  // The two buttons come and go together; each question about them checks this as well.
  bool ButtonsShown() {
    EXPECT_EQ(dialog.OkButton().isVisible(), dialog.CancelButton().isVisible());
    return dialog.OkButton().isVisible();
  }

  // Declared before the dialog that is given its address, so it is destroyed after it.
  QWidget picture;  // what stands in for the screen
  CRegionSelectDlg dialog{nullptr, &picture};
  Qt::MouseButton pressed_ = Qt::NoButton;
};

TEST_F(RegionDialogTest, StartsFullScreenWithoutASelectionOrButtons) {
  EXPECT_EQ(dialog.geometry(), QGuiApplication::primaryScreen()->geometry());
  EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_FALSE(dialog.HasSelection());
  EXPECT_FALSE(ButtonsShown());
  // Starts at the opposite of the expected value, so that the check fails if Selection does not
  // set it.
  bool nonempty = true;
  Selection(&nonempty);
  EXPECT_FALSE(nonempty);
  EXPECT_EQ(dialog.CancelButton().NormalBitmap(), 264u);
  EXPECT_EQ(dialog.OkButton().NormalBitmap(), 265u);
}

TEST_F(RegionDialogTest, APressStartsABandThatFollowsTheMouseInsideTheLimit) {
  Press(QPoint(310, 110));
  EXPECT_TRUE(dialog.HasSelection());
  EXPECT_TRUE(dialog.Dragging());
  // The press alone already gives a square of 50 by 50. The first move replaces it: the top-left
  // corner goes 4 pixels in from the press, 310 + 4 = 314 and 110 + 4 = 114, and the opposite
  // corner goes to the mouse.
  EXPECT_EQ(Selection(), (RECT{300, 100, 350, 150}));
  Move(QPoint(520, 410));
  EXPECT_EQ(Selection(), (RECT{314, 114, 520, 410}));
  // Past the limit's corner: the band stops at the limit.
  Move(QPoint(1500, 900));
  EXPECT_EQ(Selection(), (RECT{314, 114, 900, 600}));
  Release(QPoint(1500, 900));
  EXPECT_FALSE(dialog.Dragging());
  ASSERT_TRUE(ButtonsShown());
  // Both are placed from the selection's bottom-right corner (900, 600): 2 pixels below it, with
  // OK reaching to 843 + 58 = 901 and Cancel to its left, the two sharing one column of pixels.
  EXPECT_EQ(dialog.CancelButton().geometry(), QRect(810, 602, 34, 23));
  EXPECT_EQ(dialog.OkButton().geometry(), QRect(843, 602, 58, 23));

  // The OK button ends the dialog with the rectangle.
  dialog.OkButton().click();
  EXPECT_TRUE(Ended());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // The rectangle can still be read after the dialog has ended, which is when a caller asks for
  // it.
  bool nonempty = false;
  EXPECT_EQ(Selection(&nonempty), (RECT{314, 114, 900, 600}));
  EXPECT_TRUE(nonempty);
}

TEST_F(RegionDialogTest, PressesOutsideTheLimitAreIgnored) {
  Press(QPoint(200, 50));
  Release(QPoint(200, 50));
  EXPECT_FALSE(dialog.HasSelection());
  Press(QPoint(900, 300));  // the limit's right edge is outside it
  EXPECT_FALSE(dialog.HasSelection());
}

TEST_F(RegionDialogTest, ASmallBandHasNoButtonsButADoubleClickInsideStillEndsIt) {
  Press(QPoint(310, 110));
  Move(QPoint(317, 117));
  Release(QPoint(317, 117));
  // The band starts at 310 + 4 = 314 and the mouse stops at 317, which leaves 3 by 3 pixels: too
  // small for the buttons, yet a selection that (315, 115) lies in.
  EXPECT_EQ(Selection(), (RECT{314, 114, 317, 117}));
  EXPECT_FALSE(ButtonsShown());
  DoubleClick(QPoint(315, 115));
  EXPECT_TRUE(Ended());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(RegionDialogTest, DraggingTheMiddleIntoACornerKeepsTheRectangleInside) {
  Press(QPoint(400, 300));
  Move(QPoint(500, 400));
  Release(QPoint(500, 400));
  ASSERT_EQ(Selection(), (RECT{404, 304, 500, 400}));
  Press(QPoint(450, 350));
  EXPECT_FALSE(ButtonsShown()) << "a press hides them";
  Move(QPoint(1900, 1000));
  // The rectangle is 96 wide and high after the 4 pixels of the first press, and it keeps that
  // size: 900 - 96 = 804, 600 - 96 = 504.
  EXPECT_EQ(Selection(), (RECT{804, 504, 900, 600}));
  // The right button during the drag puts it back.
  Press(QPoint(1900, 1000), Qt::RightButton);
  EXPECT_EQ(Selection(), (RECT{404, 304, 500, 400}));
  // The drag is already over when the left button comes up. The rectangle has to stay put back,
  // since the resize below starts from its corner at (500, 400).
  Release(QPoint(1900, 1000), Qt::LeftButton);

  // A handle resizes: the bottom-right one dragged past the limit.
  Press(QPoint(501, 401));
  Move(QPoint(1000, 650));
  Release(QPoint(1000, 650));
  EXPECT_EQ(Selection(), (RECT{404, 304, 900, 600}));
  EXPECT_TRUE(dialog.isVisible());
}

TEST_F(RegionDialogTest, RightClickAndEscapeClearASelectionOrEndTheDialog) {
  struct Case {
    const char* what;
    std::function<void()> act;
    bool buttons_after;  // with a selection: the buttons' state afterwards
    QDialog::DialogCode without;
  };
  // The right click is sent as a release alone, which is what the dialog acts on. The two ways
  // differ twice: Escape leaves the buttons showing and later rejects, the right click hides them
  // and later accepts.
  const Case cases[] = {
      {"right click", [&] { Release(QPoint(500, 500), Qt::RightButton); }, false,
       QDialog::Accepted},
      {"Escape", [&] { Key(Qt::Key_Escape); }, true, QDialog::Rejected},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case before has ended the dialog, so it is shown again and given a new selection.
    dialog.show();
    Pump();
    Press(QPoint(400, 300));
    Move(QPoint(500, 400));
    Release(QPoint(500, 400));
    ASSERT_TRUE(ButtonsShown());
    // With a selection: it goes, the dialog stays.
    c.act();
    EXPECT_FALSE(dialog.HasSelection());
    EXPECT_FALSE(Ended());
    EXPECT_EQ(ButtonsShown(), c.buttons_after);
    bool nonempty = true;
    Selection(&nonempty);
    EXPECT_FALSE(nonempty);
    // Without one: the dialog ends, and there is no rectangle.
    c.act();
    EXPECT_TRUE(Ended());
    EXPECT_EQ(dialog.result(), c.without);
    Selection(&nonempty);
    EXPECT_FALSE(nonempty);
  }
}

TEST_F(RegionDialogTest, TheCancelButtonOnlyClearsTheSelection) {
  Press(QPoint(400, 300));
  Move(QPoint(500, 400));
  Release(QPoint(500, 400));
  dialog.CancelButton().click();
  EXPECT_FALSE(dialog.HasSelection());
  EXPECT_FALSE(ButtonsShown());
  EXPECT_FALSE(Ended());
  // click() does not need the button to be visible, so this reaches the dialog although the
  // buttons are hidden by now.
  dialog.CancelButton().click();
  EXPECT_FALSE(Ended()) << "nothing to clear: nothing happens";
}

TEST(RegionDialogScreen, TheScreenOrWithoutCaptureTheCameraPictureOnBlackDimmedByHalf) {
  QWidget camera;
  camera.setGeometry(100, 100, 40, 30);
  // Makes the widget paint its palette's window colour, which is the colour looked for in the
  // picture below.
  camera.setAutoFillBackground(true);
  QPalette palette = camera.palette();
  palette.setColor(QPalette::Window, QColor(200, 100, 50));
  camera.setPalette(palette);
  camera.show();
  Pump();
  CRegionSelectDlg dialog(nullptr, &camera);
  // An empty picture from the capture function stands for a screen that cannot be captured, and
  // GrabScreen then turns to the camera's widget.
  dialog.SetScreenCapture([](QScreen&, const QRect&) { return QPixmap(); });
  const QPoint at = camera.mapToGlobal(QPoint(0, 0));
  // The area begins 10 pixels before the camera on both axes and is 60 by 50. The 40 by 30 camera
  // therefore covers 10 to 49 and 10 to 39 in the picture: (5, 5) is outside it and black, (25,
  // 25) is inside.
  const RECT area{at.x() - 10, at.y() - 10, at.x() + 50, at.y() + 40};
  const QImage bright = dialog.GrabScreen(area, FALSE).toImage();
  ASSERT_EQ(bright.size(), QSize(60, 50));
  EXPECT_EQ(bright.pixelColor(5, 5), QColor(Qt::black));
  EXPECT_EQ(bright.pixelColor(25, 25), QColor(200, 100, 50));
  const QImage dim = dialog.GrabScreen(area, TRUE).toImage();
  const QColor half = dim.pixelColor(25, 25);
  // Half of 200, 100 and 50, with one step of room for rounding.
  EXPECT_NEAR(half.red(), 100, 1);
  EXPECT_NEAR(half.green(), 50, 1);
  EXPECT_NEAR(half.blue(), 25, 1);
  EXPECT_TRUE(dialog.GrabScreen(RECT{10, 10, 10, 50}, FALSE).isNull()) << "an empty area";

  // Where the screen can be captured, its picture is used, clipped to it.
  QRect asked;
  dialog.SetScreenCapture([&](QScreen&, const QRect& area) {
    asked = area;
    QPixmap screen(area.size());
    screen.fill(QColor(10, 200, 30));
    return screen;
  });
  const QImage captured = dialog.GrabScreen(RECT{-20, -10, 30, 40}, FALSE).toImage();
  // The part left of and above the screen is cut off before the capture is asked for: -20 and -10
  // become 0, which leaves 30 by 40.
  EXPECT_EQ(asked, QRect(0, 0, 30, 40));
  EXPECT_EQ(captured.pixelColor(25, 25), QColor(10, 200, 30));
}

// The camera windows' way in: run through the dialog service over a limit,
// answered in screen pixels (right and bottom exclusive).
TEST(RegionSelector, TheDialogRunsThroughTheDialogServiceOverTheLimit) {
  ui::ScopedScriptedDialogs dialogs;
  QWidget preview;
  preview.setGeometry(0, 0, 640, 480);
  const QRect limit(200, 150, 640, 480);
  dialogs->AnswerModal([&](QDialog& d) -> int {
    auto& region = static_cast<CRegionSelectDlg&>(d);
    // The limit arrives as position and size and is kept as corners: 200 + 640 = 840 and 150 + 480
    // = 630.
    EXPECT_EQ(region.Tracker().LimitRect(), CornerRect(200, 150, 840, 630));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(300, 200), QPointF(300, 200),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&region, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(400, 300), QPointF(400, 300), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&region, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(400, 300), QPointF(400, 300),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&region, &release);
    // The handler takes the place of the user, and what it returns is the dialog's answer to its
    // caller.
    return ui::IDOK;
  });
  RegionSelectDialogSelector selector;
  // The band begins 4 pixels in from the press at (300, 200) and ends at the mouse: 400 - 304 = 96
  // wide, 300 - 204 = 96 high.
  EXPECT_EQ(selector.SelectRegion(&preview, limit), QRect(304, 204, 96, 96));
  // Cancel: nothing.
  dialogs->AnswerModal(ui::IDCANCEL);
  EXPECT_FALSE(selector.SelectRegion(&preview, limit));
  // OK without a rectangle: an empty one.
  dialogs->AnswerModal(ui::IDOK);
  // Callers have to tell two results apart: no value for Cancel, and a value holding an empty
  // rectangle for OK without a selection.
  const std::optional<QRect> none = selector.SelectRegion(&preview, limit);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->isEmpty());
}

}  // namespace
// Chosen from a drop-down menu, the selection starts once the menu has gone,
// so the screen it photographs no longer holds the menu.
TEST(RegionSelectDialogSelector, TheMenuThatStartedItIsGoneBeforeTheScreenIsTaken) {
  QWidget window;
  window.resize(300, 200);
  window.show();
  QMenu menu;
  menu.addAction(QStringLiteral("Area WhiteBalance"));
  menu.popup(window.mapToGlobal(QPoint(10, 10)));
  // The menu must really be up before the selector is called, or its absence later would prove
  // nothing.
  ASSERT_TRUE(ui::test::PumpUntil([] { return QApplication::activePopupWidget() != nullptr; }));
  ui::ScopedScriptedDialogs dialogs;
  // Stays true unless the handler runs, so the test also fails if the dialog is never shown.
  bool menu_up_at_grab = true;
  dialogs->AnswerModal([&](QDialog&) {
    // The dialog has taken its pictures of the screen when it is shown.
    menu_up_at_grab = QApplication::activePopupWidget() != nullptr || menu.isVisible();
    return ui::IDCANCEL;
  });
  camera_ui::RegionSelectDialogSelector selector;
  EXPECT_FALSE(selector.SelectRegion(&window, QRect(0, 0, 300, 200)).has_value());
  EXPECT_FALSE(menu_up_at_grab);
}

}  // namespace camera_ui
