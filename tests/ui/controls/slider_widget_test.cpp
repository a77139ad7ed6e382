// The bitmap slider as a widget: drags and keys post to the parent, a
// disabled slider ignores input and hides its thumb, marks and ticks.
#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>

#include "../gui_test_util.h"
#include "recording_window.h"
#include "ui/controls/control_messages.h"
#include "ui/controls/dialog_controls.h"
#include "ui/controls/image_slider_ctrl.h"
#include "ui/controls/mask_blit.h"
#include "ui/resources/artwork.h"

namespace ui {
namespace {

using test::Received;

constexpr int kId = 1044;

constexpr UINT kChannel = 1;
constexpr UINT kThumb = 2;
constexpr UINT kActiveThumb = 3;

// Test bitmaps of known sizes: a 160 x 22 channel with a darker groove, an
// 11 x 16 thumb on a magenta key colour with a solid body.
QImage TestBitmap(UINT id) {
  if (id == kChannel) {
    QImage channel(160, 22, QImage::Format_RGB32);
    channel.fill(qRgb(216, 231, 252));
    QPainter(&channel).fillRect(QRect(2, 9, 156, 5), qRgb(120, 130, 150));
    return channel;
  }
  if (id == kThumb || id == kActiveThumb) {
    QImage thumb(11, 16, QImage::Format_RGB32);
    thumb.fill(qRgb(255, 0, 255));
    QPainter(&thumb).fillRect(QRect(1, 1, 9, 12),
                              id == kThumb ? qRgb(236, 238, 242) : qRgb(52, 112, 196));
    return thumb;
  }
  return {};
}

// A slider set up the way the camera pages set theirs up.
struct SliderFixture : ::testing::Test {
  SliderFixture() {
    parent.resize(300, 100);
    slider = new CImageSliderCtrl(&parent);
    slider->SetBitmapLoader(TestBitmap);
    SetDlgCtrlID(*slider, kId);
    EXPECT_TRUE(slider->SetChannelBitmaps(kChannel, 0, FALSE, 0, 0, 0));
    EXPECT_TRUE(slider->SetThumbBitmaps(kThumb, kActiveThumb, TRUE, kColorFromPixel, 0, 0));
    slider->SetMargins(2, 3, 2, 0);
    slider->SetRange(0, 100, FALSE);
    slider->SetPos(0);
  }

  std::vector<Received> Messages() {
    ui::test::Pump();
    auto list = parent.received;
    parent.received.clear();
    return list;
  }

  test::RecordingWindow parent;
  CImageSliderCtrl* slider;
};

TEST_F(SliderFixture, ChannelBitmapSizesTheControl) {
  EXPECT_EQ(slider->size(), QSize(160, 22));
  EXPECT_EQ(UsableLength(slider->Geometry()), 145);
  EXPECT_EQ(slider->ThumbRect(), QRect(2, 3, 11, 16));
}

TEST_F(SliderFixture, ClickOnTheChannelJumpsAndDragPostsEveryColumn) {
  // Column 36 is the thumb centre of position 20.
  QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(36, 10));
  EXPECT_EQ(Messages(), (std::vector<Received>{{WM_SLIDER_MOVING, kId, 20}}));
  QTest::mouseMove(slider, QPoint(36, 12));  // same column: nothing
  EXPECT_TRUE(Messages().empty());
  // The next column still means 20: reported again with the same value.
  QTest::mouseMove(slider, QPoint(37, 12));
  QTest::mouseMove(slider, QPoint(1000, 12));  // far past the right end
  EXPECT_EQ(Messages(),
            (std::vector<Received>{{WM_SLIDER_MOVING, kId, 20}, {WM_SLIDER_MOVING, kId, 100}}));
  QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(1000, 12));
  EXPECT_EQ(Messages(), (std::vector<Received>{{WM_SLIDER_MOVED, kId, 100}}));
  EXPECT_EQ(slider->GetPos(), 100);
  EXPECT_FALSE(slider->IsDragging());
}

TEST_F(SliderFixture, GrabbingTheThumbKeepsTheGrabPoint) {
  slider->SetPos(50);  // thumb centre 79
  QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(81, 10));
  EXPECT_TRUE(Messages().empty());  // the thumb did not move
  QTest::mouseMove(slider, QPoint(91, 10));
  EXPECT_EQ(Messages(), (std::vector<Received>{{WM_SLIDER_MOVING, kId, 56}}));
  QTest::mouseMove(slider, QPoint(-50, 10));
  QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(-50, 10));
  EXPECT_EQ(Messages(),
            (std::vector<Received>{{WM_SLIDER_MOVING, kId, 0}, {WM_SLIDER_MOVED, kId, 0}}));
}

TEST_F(SliderFixture, KeysMoveAndAlwaysReportMoved) {
  slider->setFocus();
  QTest::keyClick(slider, Qt::Key_End);
  QTest::keyClick(slider, Qt::Key_End);  // already there: still reported
  QTest::keyClick(slider, Qt::Key_PageUp);
  QTest::keyClick(slider, Qt::Key_Left);
  QTest::keyClick(slider, Qt::Key_A);  // not a navigation key
  EXPECT_EQ(Messages(), (std::vector<Received>{{WM_SLIDER_MOVED, kId, 100},
                                               {WM_SLIDER_MOVED, kId, 100},
                                               {WM_SLIDER_MOVED, kId, 80},
                                               {WM_SLIDER_MOVED, kId, 79}}));
}

TEST_F(SliderFixture, RangeChangeWaitsForTheNextSetPos) {
  slider->SetPos(80);
  slider->SetRange(0, 50, TRUE);
  EXPECT_EQ(slider->GetPos(), 80);
  slider->SetPos(slider->GetPos());
  EXPECT_EQ(slider->GetPos(), 50);
  // An empty range: position = minimum, thumb at the left end.
  slider->SetRange(30, 30, FALSE);
  slider->SetPos(99);
  EXPECT_EQ(slider->GetPos(), 30);
  EXPECT_EQ(slider->ThumbRect().left(), 2);
}

TEST_F(SliderFixture, DisabledSliderIgnoresInputAndHidesTheThumb) {
  slider->SetPos(40);
  slider->EnableSlider(FALSE);
  slider->setFocus();
  QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(120, 10));
  QTest::mouseMove(slider, QPoint(130, 10));
  QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(130, 10));
  QTest::keyClick(slider, Qt::Key_End);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(slider->GetPos(), 40);

  // Drawn like a disabled slider without thumb: the channel whole, no focus
  // mark, and in greys, so it looks as out of use as it is.
  CImageSliderCtrl bare(&parent);
  bare.SetBitmapLoader(TestBitmap);
  bare.SetChannelBitmaps(kChannel, 0, FALSE, 0, 0, 0);
  bare.SetMargins(2, 3, 2, 0);
  bare.EnableSlider(FALSE);
  const QImage disabled = slider->grab().toImage();
  EXPECT_EQ(disabled, bare.grab().toImage());
  const auto coloured = [](const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QRgb p = image.pixel(x, y);
        if (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p))
          return true;
      }
    return false;
  };
  EXPECT_FALSE(coloured(disabled));
  // The widget disabled (a page disabling its controls) is greyed the same.
  slider->EnableSlider(TRUE);
  EXPECT_TRUE(coloured(slider->grab().toImage()));
  slider->setEnabled(false);
  EXPECT_FALSE(coloured(slider->grab().toImage()));
  slider->setEnabled(true);

  // Disabling ends a drag.
  slider->EnableSlider(TRUE);
  QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(120, 10));
  EXPECT_TRUE(slider->IsDragging());
  slider->EnableSlider(FALSE);
  EXPECT_FALSE(slider->IsDragging());
}

// A page's layout makes the slider as wide as its row: the groove and the
// thumb's travel reach the new right end, not the bitmap's.
TEST_F(SliderFixture, ALayoutsWidthStretchesTheChannelAndTheThumbsTravel) {
  slider->resize(320, 22);
  const QImage image = slider->grab().toImage();
  EXPECT_EQ(image.pixel(310, 11) | 0xFF000000u, qRgb(120, 130, 150));
  slider->SetPos(100);
  EXPECT_EQ(slider->ThumbRect().right(), 320 - 2 - 1);
  // Clicking near the right end reaches the top of the range.
  QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(317, 10));
  EXPECT_EQ(slider->GetPos(), 100);
}

TEST_F(SliderFixture, TransparentThumbShowsTheChannelAroundIt) {
  slider->SetPos(0);
  const QImage image = slider->grab().toImage();
  const QImage channel = PrepareBitmap(TestBitmap(kChannel));
  // The thumb's corners are its key colour: the channel shows there.
  EXPECT_EQ(image.pixel(2, 3) | 0xFF000000u, channel.pixel(2, 3) | 0xFF000000u);
  EXPECT_EQ(image.pixel(7, 8) | 0xFF000000u, qRgb(236, 238, 242));
  // While dragged, the active thumb shows.
  QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(7, 8));
  EXPECT_EQ(slider->grab().toImage().pixel(7, 8) | 0xFF000000u, qRgb(52, 112, 196));
  QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(7, 8));
  // No pixel of the key colour is left anywhere.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      ASSERT_NE(image.pixel(x, y) | 0xFF000000u, qRgb(255, 0, 255)) << x << "," << y;
}

TEST(SliderMarks, CentreMarkAndTicksAtTheirColumns) {
  QWidget parent;
  CImageSliderCtrl slider(&parent);
  slider.SetBitmapLoader([](UINT) {
    QImage white(100, 10, QImage::Format_RGB32);
    white.fill(Qt::white);
    return white;
  });
  ASSERT_TRUE(slider.SetChannelBitmaps(1, 0, FALSE, 0, 0, 0));
  slider.SetTickDivisions(4);
  slider.m_bCenterMark = FALSE;
  auto black = [](const QImage& image, int x, int y) {
    return (image.pixel(x, y) & 0xFFFFFFu) == 0;
  };
  QImage image = slider.grab().toImage();
  for (int x : {25, 50, 75}) {
    EXPECT_TRUE(black(image, x, 0) && black(image, x, 1) && black(image, x, 2)) << x;
    EXPECT_FALSE(black(image, x, 3)) << x;
    EXPECT_TRUE(black(image, x - 1, 1) && black(image, x + 1, 1)) << x;
    EXPECT_FALSE(black(image, x - 1, 2) || black(image, x + 1, 2)) << x;
  }
  EXPECT_FALSE(black(image, 30, 0));

  slider.SetTickDivisions(0);
  image = slider.grab().toImage();
  EXPECT_FALSE(black(image, 50, 0));
  slider.m_bCenterMark = TRUE;
  image = slider.grab().toImage();
  EXPECT_TRUE(black(image, 50, 2));
  EXPECT_FALSE(black(image, 25, 0));
}

TEST(SliderBitmaps, MissingBitmapsLeaveThePartUnloaded) {
  QWidget parent;
  CImageSliderCtrl slider(&parent);
  slider.resize(50, 20);
  EXPECT_FALSE(slider.SetChannelBitmaps(60000, 0, FALSE, 0, 0, 0));
  EXPECT_FALSE(slider.SetChannelBitmaps(189, 60000, FALSE, 0, 0, 0));  // active missing
  EXPECT_FALSE(slider.SetThumbBitmaps(186, 60000, TRUE, kColorFromPixel, 0, 0));
  EXPECT_FALSE(slider.SetThumbBitmaps(60000, 0, TRUE, kColorFromPixel, 0, 0));
  EXPECT_TRUE(slider.SetChannelBitmaps(0, 0, FALSE, 0, 0, 0));
  // Nothing loaded: only the background is painted, and that does not fail.
  const QImage image = slider.grab().toImage();
  EXPECT_EQ(image.size(), QSize(50, 20));
}

TEST(SliderBitmaps, TheProgramsSliderArtLoads) {
  // Channels, and thumbs whose top-left pixel is their transparent colour.
  for (UINT id : {188u, 189u, 190u, 191u, 192u, 193u, 194u}) {
    QWidget parent;
    CImageSliderCtrl slider(&parent);
    EXPECT_TRUE(slider.SetChannelBitmaps(id, id, FALSE, 0, 0, 0)) << id;
    EXPECT_EQ(slider.size(), res::Bitmap(id).size()) << id;
  }
  // The thumbs of the pages and of the exposure pop-ups. Their key is
  // magenta; no colour they are drawn in is anything like it, so a pixel
  // with red and blue well above green is the key mixed into an edge, which
  // stays as a pink rim once the key is cleared.
  for (UINT id : {186u, 187u, 199u, 202u}) {
    const QImage thumb = res::Bitmap(id);
    ASSERT_FALSE(thumb.isNull()) << id;
    const QRgb key_colour = thumb.pixel(0, 0);
    const QImage mask = MakeMask(thumb, TransparentKey(thumb, kColorFromPixel, 0, 0));
    int key = 0;
    for (int y = 0; y < mask.height(); ++y)
      for (int x = 0; x < mask.width(); ++x) {
        key += mask.constScanLine(y)[x] != 0 ? 1 : 0;
        const QRgb p = thumb.pixel(x, y);
        if (p != key_colour) {
          EXPECT_LT(std::min(qRed(p), qBlue(p)) - qGreen(p), 64) << id << " at " << x << ", " << y;
        }
      }
    EXPECT_GT(key, 0) << id;
    EXPECT_LT(key, mask.width() * mask.height()) << id;
  }
}

TEST(SliderFocus, TabMovesOn) {
  QWidget dialog;
  CImageSliderCtrl slider(&dialog);
  QWidget next(&dialog);
  next.setFocusPolicy(Qt::StrongFocus);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  dialog.activateWindow();
  slider.setFocus();
  ASSERT_TRUE(ui::test::PumpUntil([&] { return slider.hasFocus(); }));
  QTest::keyClick(&slider, Qt::Key_Tab);
  EXPECT_TRUE(ui::test::PumpUntil([&] { return next.hasFocus(); }));
}

}  // namespace
}  // namespace ui
