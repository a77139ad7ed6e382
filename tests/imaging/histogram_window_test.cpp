// The histogram window in the running program: made by the Histogram command,
// its toggles and "log", the grid and curves it paints by client size, the
// paint that counts a never-counted document and the one after that draws it,
// a busy document that is never counted, and no message when it goes. And the
// magnifier made by the Magnifier command over a real view.
#include <QCheckBox>
#include <QImage>
#include <QMouseEvent>
#include <QPointer>
#include <QtTest/QTest>
#include <condition_variable>
#include <mutex>

#include "app/image_windows.h"
#include "document_fixture.h"
#include "imaging/core/command_ids.h"
#include "imaging/widgets/histogram_dlg.h"
#include "imaging/widgets/magnifier_dlg.h"
#include "imaging/widgets/qvview_view.h"
#include "platform/clock.h"
#include "tests/imagekit/test_images.h"
#include "ui/controls/hover_icon_button.h"
#include "ui/controls/sys_colors.h"

namespace imaging::test {
namespace {

constexpr UINT kHistogram = 32876;
const QRgb kRed = qRgb(222, 0, 0);
const QRgb kGreen = qRgb(0, 222, 0);
const QRgb kBlue = qRgb(0, 0, 222);
const QRgb kGrey = qRgb(64, 64, 64);

// 800 pixels of (200, 100, 50) and 200 of (20, 240, 130): every level curve
// has a peak of its own, red a second one at level 20.
CxImage TwoColours() {
  CxImage image(40, 25, 24);
  for (long y = 0; y < 25; ++y) {
    for (long x = 0; x < 40; ++x) {
      const bool second = y < 5;
      image.SetPixelColor(x, y, second ? RGB(20, 240, 130) : RGB(200, 100, 50));
    }
  }
  return image;
}

int CountOf(const QImage& image, QRgb colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      n += image.pixel(x, y) == colour ? 1 : 0;
  return n;
}

// The topmost row of a colour in a column; -1 when absent.
int TopOf(const QImage& image, int x, QRgb colour) {
  for (int y = 0; y < image.height(); ++y)
    if (image.pixel(x, y) == colour)
      return y;
  return -1;
}

class HistogramWindowTest : public DocumentTest {
 protected:
  void ConfigureWindows(ProgramWindows& windows) override { app::ProvideImageWindows(windows); }

  // Starts, opens the picture and shows the window at the client size.
  void Show(const CxImage& picture, QSize client = QSize(360, 170)) {
    Start();
    doc = OpenPicture(picture);
    Pump();
    ASSERT_TRUE(frame()->QueryCommand(kHistogram).enabled().value_or(false));
    ASSERT_TRUE(frame()->ExecuteCommand(kHistogram));
    window = dynamic_cast<CHistogramDlg*>(frame()->HistogramWindow());
    ASSERT_NE(window, nullptr);
    window->setFixedSize(client);
    Pump();
  }
  QImage Paint() const { return window->grab().toImage().convertToFormat(QImage::Format_RGB32); }
  QRgb GridColour() const { return ui::SysColor(window->palette(), ui::COLOR_APPWORKSPACE).rgb(); }
  void Click(QWidget* control) {
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->rect().center());
  }

  CQvViewDoc* doc = nullptr;
  CHistogramDlg* window = nullptr;
};

TEST_F(HistogramWindowTest, TheCommandMakesTheWindowWithFourPressedTogglesAndLogTicked) {
  Show(TwoColours());
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->windowTitle().isEmpty());
  EXPECT_TRUE(window->windowFlags() & Qt::Tool);
  const struct {
    CHistogramDlg::Curve curve;
    const char* caption;
    QRect rect;
    UINT icon;  // a swatch of the channel's curve, not a dialog button's sign
  } toggles[] = {
      {CHistogramDlg::kRed, "R", QRect(10, 8, 52, 27), 158},
      {CHistogramDlg::kGreen, "G", QRect(63, 8, 52, 27), 159},
      {CHistogramDlg::kBlue, "B", QRect(116, 8, 52, 27), 160},
      {CHistogramDlg::kGrey, "gray", QRect(169, 8, 52, 27), 157},
  };
  for (const auto& t : toggles) {
    ui::CHoverIconButton* button = window->Toggle(t.curve);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QString::fromLatin1(t.caption));
    EXPECT_EQ(button->geometry(), t.rect);
    EXPECT_EQ(button->GetCheck(), 1);
    EXPECT_TRUE(button->IsFlat() && button->IsPushLike() && button->HasIcon());
    EXPECT_EQ(button->IconId(), t.icon);
    EXPECT_TRUE(window->Showing(t.curve));
  }
  ASSERT_NE(window->LogCheck(), nullptr);
  EXPECT_EQ(window->LogCheck()->text(), QStringLiteral("log"));
  EXPECT_TRUE(window->LogCheck()->isChecked());
  EXPECT_TRUE(window->LogScale());
  // A second command only shows it again.
  window->hide();
  ASSERT_TRUE(frame()->ExecuteCommand(kHistogram));
  EXPECT_EQ(frame()->HistogramWindow(), window);
  EXPECT_TRUE(window->isVisible());
}

TEST_F(HistogramWindowTest, ANeverCountedDocumentIsCountedInOnePaintAndDrawnInTheNext) {
  Show(TwoColours());
  doc->histogram.largest = 0;
  const QImage first = Paint();
  EXPECT_EQ(doc->histogram.largest, 800);
  EXPECT_EQ(doc->histogram.red[200], 800);
  EXPECT_EQ(CountOf(first, kRed), 0);
  const QImage second = Paint();
  EXPECT_GT(CountOf(second, kRed), 0);
}

TEST_F(HistogramWindowTest, At360By170TheGridRowsAre13ApartAndTheCurvesTopAt40) {
  Show(TwoColours());
  Paint();
  const QImage painted = Paint();
  const QRgb grid = GridColour();
  // The first row lies under the level axis but for its first pixel.
  EXPECT_EQ(painted.pixel(8, 161), grid);
  for (int y = 148; y >= 44; y -= 13) {
    EXPECT_EQ(painted.pixel(8, y), grid) << y;
    EXPECT_EQ(painted.pixel(12, y), grid) << y;
    EXPECT_NE(painted.pixel(12, y + 1), grid) << y;
  }
  EXPECT_NE(painted.pixel(12, 31), grid);
  // Red's peak at level 200 is the largest count: it reaches y = 40 and no
  // curve goes higher.
  EXPECT_EQ(TopOf(painted, 210, kRed), 40);
  for (int x = 10; x <= 265; ++x) {
    for (QRgb colour : {kRed, kGreen, kBlue, kGrey}) {
      if (const int top = TopOf(painted, x, colour); top >= 0) {
        EXPECT_GE(top, 40) << x;
      }
    }
  }
}

TEST_F(HistogramWindowTest, LogAndLinearScales) {
  Show(TwoColours());
  Paint();
  // Red's 200 pixels at level 20: 160 - log10(201) x 120 / log10(801) in the
  // log scale, 160 - 200 x 120 / 800 in the linear one.
  EXPECT_EQ(TopOf(Paint(), 30, kRed), 64);
  Click(window->LogCheck());
  EXPECT_FALSE(window->LogScale());
  EXPECT_EQ(TopOf(Paint(), 30, kRed), 130);
  Click(window->LogCheck());
  EXPECT_TRUE(window->LogScale());
  EXPECT_EQ(TopOf(Paint(), 30, kRed), 64);
}

TEST_F(HistogramWindowTest, ReleasingGAndGrayLeavesTheRedAndBlueCurves) {
  Show(TwoColours());
  Paint();
  const QImage all = Paint();
  for (QRgb colour : {kRed, kGreen, kBlue, kGrey})
    EXPECT_GT(CountOf(all, colour), 0) << std::hex << colour;
  Click(window->Toggle(CHistogramDlg::kGreen));
  Click(window->Toggle(CHistogramDlg::kGrey));
  EXPECT_FALSE(window->Showing(CHistogramDlg::kGreen));
  EXPECT_FALSE(window->Showing(CHistogramDlg::kGrey));
  EXPECT_TRUE(window->Showing(CHistogramDlg::kRed));
  const QImage two = Paint();
  EXPECT_GT(CountOf(two, kRed), 0);
  EXPECT_GT(CountOf(two, kBlue), 0);
  EXPECT_EQ(CountOf(two, kGreen), 0);
  EXPECT_EQ(CountOf(two, kGrey), 0);
}

TEST_F(HistogramWindowTest, LowClientsDrawTheOneGridLineOrNone) {
  // 45 high: the grid step is 0 and the one line at y = 36 is drawn; 30
  // high: no rows at all. Neither paint may hang.
  Show(TwoColours(), QSize(300, 45));
  const QImage low = Paint();
  EXPECT_EQ(low.pixel(8, 36), GridColour());
  EXPECT_NE(low.pixel(8, 34), GridColour());
  EXPECT_NE(low.pixel(8, 35), GridColour());
  window->setFixedSize(300, 30);
  const QImage lower = Paint();
  EXPECT_NE(lower.pixel(8, 21), GridColour());
  EXPECT_EQ(lower.pixel(9, 21), ui::SysColor(window->palette(), ui::COLOR_BTNSHADOW).rgb());
}

TEST_F(HistogramWindowTest, WithoutAPictureOnlyTheGridAndAxes) {
  Start();
  ASSERT_TRUE(frame()->ExecuteCommand(kHistogram));
  window = dynamic_cast<CHistogramDlg*>(frame()->HistogramWindow());
  ASSERT_NE(window, nullptr);
  window->setFixedSize(360, 170);
  // The start page is active: a document without a picture.
  Paint();
  const QImage painted = Paint();
  EXPECT_EQ(painted.pixel(8, 161), GridColour());
  EXPECT_EQ(painted.pixel(9, 100), ui::SysColor(window->palette(), ui::COLOR_BTNSHADOW).rgb());
  for (QRgb colour : {kRed, kGreen, kBlue, kGrey})
    EXPECT_EQ(CountOf(painted, colour), 0);
}

TEST_F(HistogramWindowTest, LeavingTheProgramAfterUsingTheWindowShowsNoMessage) {
  Show(TwoColours());
  const QPointer<CHistogramDlg> shown = window;
  frame()->close();
  Pump();
  EXPECT_TRUE(shown.isNull()) << "the window goes with the main frame";
  EXPECT_EQ(MessageTexts(), QStringList());
}

// A document held busy by an operation until the test lets go.
class BusyHistogramTest : public HistogramWindowTest {
 protected:
  BusyHistogramTest() {
    tables->AddOperation(kHold, [this](CxImage& image, const ImageOpRequest&) {
      std::unique_lock lock(mutex);
      running = true;
      cv.notify_all();
      cv.wait(lock, [this] { return released; });
      image.Negative();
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
  static constexpr UINT kHold = 41003;
  std::mutex mutex;
  std::condition_variable cv;
  bool running = false;
  bool released = false;
};

TEST_F(BusyHistogramTest, ABusyDocumentIsNotCountedAndTheViewsRefreshItAfterTheWorker) {
  Show(TwoColours());
  ASSERT_TRUE(doc->ExecuteCommand(kHold));
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [this] { return running; }));
  }
  doc->histogram.largest = 0;
  const QImage busy = Paint();
  EXPECT_EQ(doc->histogram.largest, 0);
  EXPECT_EQ(CountOf(busy, kRed), 0);
  EXPECT_EQ(busy.pixel(8, 161), GridColour());
  LetGo();
  // The worker's end makes the views count the negative picture.
  ASSERT_TRUE(PumpUntil([this] { return !doc->IsBusy() && doc->histogram.largest != 0; }));
  EXPECT_EQ(doc->histogram.red[255 - 200], 800);
  EXPECT_GT(CountOf(Paint(), kRed), 0);
}

// The Magnifier command makes the window through the program's maker; the
// view's mouse moves feed it, and it shows the active view enlarged.
TEST_F(HistogramWindowTest, TheMagnifierCommandMakesTheWindowThatEnlargesTheActiveView) {
  platform::ManualClock clock(10'000);
  platform::ScopedClock scoped(clock);
  Start();
  doc = OpenPicture(imagekit_test::Pattern(100, 80, 24));
  Pump();
  auto* view = dynamic_cast<CQvViewView*>(doc->GetFirstView());
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(doc->QueryCommand(command::kMagnifier).enabled().value_or(false));
  ASSERT_TRUE(doc->ExecuteCommand(command::kMagnifier));
  auto* magnifier = dynamic_cast<CMagnifierDlg*>(frame()->Magnifier());
  ASSERT_NE(magnifier, nullptr);
  EXPECT_TRUE(magnifier->isVisible());
  EXPECT_EQ(magnifier->windowTitle(), QStringLiteral("Magnifier-400%"));
  ASSERT_TRUE(doc->ExecuteCommand(command::kMagnifier));
  EXPECT_EQ(frame()->Magnifier(), magnifier);
  magnifier->setFixedSize(240, 160);
  Pump();

  const QPoint at = view->ImageToWindow(QPoint(40, 30));
  QMouseEvent move(QEvent::MouseMove, QPointF(at), view->mapToGlobal(QPointF(at)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view, &move);
  EXPECT_EQ(magnifier->SourceRect().left, at.x() - 30);
  const QImage shown = magnifier->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QImage seen = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // Client pixel (i, j) is view pixel (x - 30 + i / 4, y - 20 + j / 4).
  for (const QPoint client : {QPoint(0, 0), QPoint(100, 60), QPoint(130, 90), QPoint(239, 159)})
    EXPECT_EQ(shown.pixel(client),
              seen.pixel(at.x() - 30 + client.x() / 4, at.y() - 20 + client.y() / 4))
        << client.x() << ", " << client.y();
  EXPECT_EQ(shown.pixel(120, 80), qRgb(255, 0, 0));
}

}  // namespace
}  // namespace imaging::test
