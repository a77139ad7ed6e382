// The view's mouse tools in the running program: the readout, selections
// drawn, closed, moved and turned, the tracker, zoom clicks, the text tool,
// the transparency pick, the context menu, Esc in full screen, the magnifier
// feed, and what a busy document ignores.
#include <QKeyEvent>
#include <QMouseEvent>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <tuple>

#include "document_fixture.h"
#include "imaging/widgets/qvview_view.h"
#include "platform/clock.h"
#include "tests/imagekit/test_images.h"

namespace imaging::test {
namespace {

// A magnifier window that counts what it is fed.
class CountingMagnifier : public QWidget, public MagnifierFeed {
 public:
  void TrackPoint(QPoint point) override { fed.push_back(point); }
  std::vector<QPoint> fed;
};

class ViewToolsTest : public DocumentTest {
 protected:
  void Open(const CxImage& picture) {
    Start();
    doc = OpenPicture(picture);
    Pump();
    view = dynamic_cast<CQvViewView*>(doc->GetFirstView());
    ASSERT_NE(view, nullptr);
  }
  // The window point of a picture pixel.
  QPoint At(int x, int y) const { return view->ImageToWindow(QPoint(x, y)); }

  void Send(QEvent::Type type, QPoint point, Qt::MouseButton button, Qt::MouseButtons buttons,
            Qt::KeyboardModifiers keys = Qt::NoModifier) {
    QMouseEvent event(type, QPointF(point), view->mapToGlobal(QPointF(point)), button, buttons,
                      keys);
    QCoreApplication::sendEvent(view, &event);
  }
  void Move(QPoint p, Qt::MouseButtons buttons = Qt::NoButton,
            Qt::KeyboardModifiers keys = Qt::NoModifier) {
    Send(QEvent::MouseMove, p, Qt::NoButton, buttons, keys);
  }
  void Press(QPoint p, Qt::MouseButton button = Qt::LeftButton,
             Qt::KeyboardModifiers keys = Qt::NoModifier) {
    Send(QEvent::MouseButtonPress, p, button, button, keys);
  }
  void Release(QPoint p, Qt::MouseButton button = Qt::LeftButton) {
    Send(QEvent::MouseButtonRelease, p, button, Qt::NoButton);
  }
  // A left drag through picture pixels.
  void Drag(const std::vector<QPoint>& pixels, Qt::KeyboardModifiers keys = Qt::NoModifier,
            Qt::MouseButton button = Qt::LeftButton) {
    Press(At(pixels.front().x(), pixels.front().y()), button, keys);
    for (const QPoint& p : pixels)
      Move(At(p.x(), p.y()), button, keys);
    Release(At(pixels.back().x(), pixels.back().y()), button);
  }
  QImage Shot() const { return view->grab().toImage().convertToFormat(QImage::Format_RGB32); }
  // Whether the view's top-left corner shows only the grey ground.
  bool CornerIsGround() const {
    const QImage shot = Shot();
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; x < 12; ++x) {
        if (shot.pixel(x, y) != CQvViewView::kBackground)
          return false;
      }
    }
    return true;
  }
  RECT MaskBox() const {
    RECT box{};
    doc->GetImage()->SelectionGetBox(box);
    return box;
  }
  CQvViewDoc* doc = nullptr;
  CQvViewView* view = nullptr;
};

TEST_F(ViewToolsTest, TheReadoutNamesThePixelUnderTheMouse) {
  CxImage picture = imagekit_test::Pattern(100, 80, 8);
  picture.SetPaletteColor(picture.GetPixelIndex(7, 80 - 1 - 5), 10, 20, 30, 44);
  Open(picture);
  Move(At(7, 5));
  const BYTE index = picture.GetPixelIndex(7, 74);
  EXPECT_EQ(frame()->GetPaneText(0),
            QStringLiteral("x: 7 y: 5  idx: %1  RGBA: (10, 20, 30, 44)").arg(index));
  Move(At(100, 5));
  EXPECT_EQ(frame()->GetPaneText(0), QStringLiteral(" "));

  // With an alpha plane its value is the A.
  CxImage alpha = imagekit_test::Pattern(10, 10, 24);
  alpha.AlphaCreate();
  alpha.AlphaSet(2, 10 - 1 - 3, 77);
  doc = OpenPicture(alpha);
  Pump();
  view = dynamic_cast<CQvViewView*>(doc->GetFirstView());
  Move(At(2, 3));
  const RGBQUAD c = alpha.GetPixelColor(2, 6, false);
  EXPECT_EQ(frame()->GetPaneText(0), QStringLiteral("x: 2 y: 3  idx: 0  RGBA: (%1, %2, %3, 77)")
                                         .arg(c.rgbRed)
                                         .arg(c.rgbGreen)
                                         .arg(c.rgbBlue));
}

TEST_F(ViewToolsTest, SelectionsAreDrawnClosedAndMadeIntoTheMask) {
  Open(imagekit_test::Pattern(100, 80, 24));
  doc->tool_mode = ToolMode::kSelect;
  const struct {
    const char* name;
    std::vector<QPoint> drag;
    Qt::KeyboardModifiers keys;
    int points;
    bool mask;
    RECT box;  // kit rows: bottom <= y < top
  } cases[] = {
      {"two points", {{10, 10}, {20, 10}}, Qt::NoModifier, 2, false, {}},
      {"a triangle", {{10, 10}, {40, 10}, {10, 40}}, Qt::NoModifier, 4, true, {10, 70, 41, 39}},
      {"Shift: a rectangle",
       {{10, 10}, {30, 25}, {50, 30}},
       Qt::ShiftModifier,
       5,
       true,
       {10, 70, 51, 49}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    doc->GetImage()->SelectionDelete();
    // The press itself adds the first point of a free drag.
    Drag(c.drag, c.keys);
    EXPECT_EQ(doc->selection.count, c.points);
    EXPECT_EQ(doc->GetImage()->SelectionIsValid(), c.mask);
    if (c.mask) {
      const RECT box = MaskBox();
      EXPECT_EQ(box.left, c.box.left);
      EXPECT_EQ(box.top, c.box.top);
      EXPECT_EQ(box.right, c.box.right);
      EXPECT_EQ(box.bottom, c.box.bottom);
    }
  }
  const std::vector<std::pair<long, long>> corners{
      {10, 10}, {50, 10}, {50, 30}, {10, 30}, {10, 10}};
  for (std::size_t i = 0; i < corners.size(); ++i) {
    EXPECT_EQ(doc->selection.points[i].x, corners[i].first);
    EXPECT_EQ(doc->selection.points[i].y, corners[i].second);
  }
  // The ants march, and an ordinary click stops them and drops the outline,
  // not the mask.
  const int phase = view->AntsPhase();
  PostMessage(view->GetSafeHwnd(), 0x0113 /* WM_TIMER */, 1, 0);
  Pump();
  EXPECT_NE(view->AntsPhase(), phase);
  doc->tool_mode = ToolMode::kMove;
  Press(At(70, 70));
  Release(At(70, 70));
  EXPECT_EQ(doc->selection.count, 0);
  EXPECT_EQ(view->AntsPhase(), 0);
  EXPECT_TRUE(doc->GetImage()->SelectionIsValid());
}

TEST_F(ViewToolsTest, RightDragsMoveWithCtrlAndTurnARectangleWithout) {
  Open(imagekit_test::Pattern(100, 80, 24));
  doc->tool_mode = ToolMode::kSelect;
  Drag({{10, 10}, {50, 30}}, Qt::ShiftModifier);
  ASSERT_EQ(doc->selection.count, 5);

  // Ctrl + right drag by 5 pixels: every point moves and the mask follows.
  Press(At(20, 20), Qt::RightButton, Qt::ControlModifier);
  Move(At(25, 20), Qt::RightButton, Qt::ControlModifier);
  // Letting go of Ctrl changes nothing: the kind was chosen at the press.
  Move(At(25, 25), Qt::RightButton);
  Release(At(25, 25), Qt::RightButton);
  EXPECT_EQ(doc->selection.points[0].x, 15);
  EXPECT_EQ(doc->selection.points[0].y, 15);
  EXPECT_EQ(doc->selection.points[2].x, 55);
  EXPECT_EQ(MaskBox().left, 15);
  EXPECT_EQ(MaskBox().right, 56);
  // No menu after a drag.
  for (const auto& shown : dialogs->shown())
    EXPECT_NE(shown.kind, ui::ScriptedDialogService::Kind::kPopupMenu);

  // Without Ctrl the rectangle turns about its centre (35, 25): an eighth of
  // a turn takes corner (15, 15) to (27.9, 3.8).
  Press(At(45, 25), Qt::RightButton);
  Move(At(45, 35), Qt::RightButton);
  Release(At(45, 35), Qt::RightButton);
  EXPECT_EQ(doc->selection.points[0].x, 27);
  EXPECT_EQ(doc->selection.points[0].y, 3);
  EXPECT_EQ(doc->selection.points[4].x, 27);
}

TEST_F(ViewToolsTest, TheTrackerSelectsTheRectangleItCovers) {
  Open(imagekit_test::Pattern(100, 80, 24));
  // No tracker yet: nothing of it is drawn, not even at the window's origin.
  EXPECT_TRUE(CornerIsGround());
  const QImage before = Shot();
  doc->tool_mode = ToolMode::kTracker;
  Drag({{10, 10}, {30, 30}, {50, 30}});
  EXPECT_EQ(ui::RectTracker::Normalized(view->Tracker().Rect()), QRect(At(10, 10), At(50, 30)));
  // Its handles sit outside the corners.
  const QPoint handle = At(10, 10) - QPoint(3, 3);
  EXPECT_EQ(Shot().pixel(handle), qRgb(0, 0, 0));
  const RECT box = MaskBox();
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.right, 51);
  EXPECT_EQ(box.top, 70);
  EXPECT_EQ(box.bottom, 49);
  // A drag inside moves it, and the mask with it.
  Drag({{20, 20}, {25, 22}});
  EXPECT_EQ(MaskBox().left, 15);
  EXPECT_EQ(MaskBox().top, 68);
  // A click outside (no band) leaves no tracker and the mask as it was.
  Drag({{80, 70}, {80, 70}});
  EXPECT_TRUE(view->Tracker().Rect().isNull());
  EXPECT_EQ(MaskBox().left, 15);
  // And the window shows what it showed before the tracker.
  EXPECT_TRUE(CornerIsGround());
  EXPECT_EQ(Shot(), before);
}

TEST_F(ViewToolsTest, ZoomClicksPostZoomCommandsUnlessAPickIsArmed) {
  Open(imagekit_test::Pattern(100, 80, 24));
  doc->tool_mode = ToolMode::kZoom;
  Press(At(5, 5));
  Release(At(5, 5));
  ASSERT_TRUE(app::test::PumpUntil([&] { return doc->zoom == 1.5f; }));
  Press(At(5, 5), Qt::RightButton);
  Release(At(5, 5), Qt::RightButton);
  ASSERT_TRUE(app::test::PumpUntil([&] { return doc->zoom == 1.0f; }));
  for (const auto& shown : dialogs->shown())
    EXPECT_NE(shown.kind, ui::ScriptedDialogService::Kind::kPopupMenu);

  // Armed, the click picks the colour under it (one undo step) and zooms nothing.
  doc->pick_transparency = true;
  const int steps = doc->UndoStore().Count();
  Press(At(7, 3));
  Release(At(7, 3));
  Pump();
  EXPECT_EQ(doc->zoom, 1.0f);
  EXPECT_FALSE(doc->pick_transparency);
  const RGBQUAD under = doc->GetImage()->GetPixelColor(7, 80 - 1 - 3, false);
  const RGBQUAD trans = doc->GetImage()->GetTransColor();
  EXPECT_EQ(std::make_tuple(trans.rgbRed, trans.rgbGreen, trans.rgbBlue),
            std::make_tuple(under.rgbRed, under.rgbGreen, under.rgbBlue));
  EXPECT_EQ(doc->UndoStore().Count(), steps + 1);
}

TEST_F(ViewToolsTest, TheTextToolPlacesOneText) {
  Open(imagekit_test::Pattern(100, 80, 24));
  CXTEXTINFO& text = app->TextToolSettings();
  std::strcpy(text.text, "Hi");
  text.fcolor = 0x0000FF;  // red
  text.lfont.lfHeight = 20;
  doc->tool_mode = ToolMode::kText;
  const std::vector<BYTE> before = Pixels(*doc->GetImage());
  Press(At(10, 10));
  Release(At(10, 10));
  EXPECT_EQ(doc->tool_mode, ToolMode::kNone);
  const std::vector<BYTE> placed = Pixels(*doc->GetImage());
  EXPECT_NE(placed, before);
  EXPECT_EQ(doc->UndoStore().Count(), 1);
  // The next click does nothing until a tool is chosen again.
  Press(At(40, 40));
  Release(At(40, 40));
  EXPECT_EQ(Pixels(*doc->GetImage()), placed);
}

TEST_F(ViewToolsTest, TheContextMenuAndEscInFullScreen) {
  Open(imagekit_test::Pattern(100, 80, 24));
  dialogs->AnswerPopupMenu(0);
  Press(At(5, 5), Qt::RightButton);
  Release(At(5, 5), Qt::RightButton);
  ASSERT_FALSE(dialogs->shown().empty());
  const auto& menu = dialogs->shown().back();
  ASSERT_EQ(menu.kind, ui::ScriptedDialogService::Kind::kPopupMenu);
  ASSERT_FALSE(menu.items.isEmpty());
  EXPECT_TRUE(menu.items.front().contains(QStringLiteral("Undo")));

  frame()->OnFullScreen();
  ASSERT_TRUE(frame()->IsFullScreen());
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(view, &escape);
  ASSERT_TRUE(app::test::PumpUntil([&] { return !frame()->IsFullScreen(); }));
}

TEST_F(ViewToolsTest, TheMagnifierIsFedAtMostEvery50Ms) {
  platform::ManualClock clock(10'000);
  platform::ScopedClock scoped(clock);
  Open(imagekit_test::Pattern(100, 80, 24));
  auto magnifier = std::make_unique<CountingMagnifier>();
  CountingMagnifier* fed = magnifier.get();
  frame()->SetMagnifier(std::move(magnifier));
  for (int step : {0, 10, 30, 50, 1, 60}) {
    clock.Advance(std::uint64_t(step));
    Move(At(step % 20, 3));
  }
  // Fed at 10 000, 10 090 and 10 151: each more than 50 ms after the last feed.
  EXPECT_EQ(fed->fed.size(), 3u);
}

// An operation that holds the document until released.
class BusyViewToolsTest : public ViewToolsTest {
 protected:
  BusyViewToolsTest() {
    tables->AddOperation(kHold, [this](CxImage&, const ImageOpRequest&) {
      std::unique_lock lock(mutex);
      running = true;
      cv.notify_all();
      cv.wait(lock, [this] { return released; });
      return true;
    });
  }
  void LetGo() {
    {
      std::lock_guard lock(mutex);
      released = true;
    }
    cv.notify_all();
  }
  static constexpr UINT kHold = 41002;
  std::mutex mutex;
  std::condition_variable cv;
  bool running = false;
  bool released = false;
};

TEST_F(BusyViewToolsTest, ABusyDocumentsViewShowsABlankReadoutAndIgnoresTools) {
  Open(imagekit_test::Pattern(100, 80, 24));
  ASSERT_TRUE(doc->ExecuteCommand(kHold));
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [this] { return running; }));
  }
  Move(At(7, 5));
  EXPECT_EQ(frame()->GetPaneText(0), QStringLiteral(" "));
  const struct {
    ToolMode tool;
    Qt::KeyboardModifiers keys;
  } tools[] = {{ToolMode::kSelect, Qt::NoModifier},
               {ToolMode::kSelect, Qt::ShiftModifier},
               {ToolMode::kTracker, Qt::NoModifier},
               {ToolMode::kText, Qt::NoModifier}};
  for (const auto& t : tools) {
    doc->tool_mode = t.tool;
    Drag({{10, 10}, {30, 30}, {10, 30}}, t.keys);
    EXPECT_EQ(doc->selection.count, 0);
    EXPECT_EQ(doc->tool_mode, t.tool);
    EXPECT_TRUE(view->Tracker().Rect().isNull());
  }
  doc->pick_transparency = true;
  Press(At(7, 3));
  Release(At(7, 3));
  EXPECT_TRUE(doc->pick_transparency);
  LetGo();
  ASSERT_TRUE(app::test::PumpUntil([&] { return doc->CanStartOperation(); }));
  EXPECT_FALSE(doc->GetImage()->SelectionIsValid());
  EXPECT_EQ(doc->GetImage()->GetTransIndex(), -1);
}

}  // namespace
}  // namespace imaging::test
