// The image view: layout and scroll sizes, what it paints (and from what while
// the document is busy), printing at physical size, and how it keeps the main
// frame and the rulers in step.
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest/QTest>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "document_fixture.h"
#include "fake_imaging_host.h"
#include "imagekit/qt/ximage_qt.h"
#include "imaging/core/zoom_steps.h"
#include "imaging/widgets/qvview_view.h"
#include "tests/imagekit/test_images.h"
#include "ui/framework/child_frame.h"
#include "ui/framework/command_bars.h"

namespace imaging::test {
namespace {

// qRgb sets the alpha byte to 255, which is also what pixel() returns for an RGB32 image, so whole
// values can be compared.
constexpr QRgb kGround = qRgb(191, 191, 191);

// The colour of a picture pixel counted from the top, as the screen shows it.
QRgb PixelOf(const CxImage& image, int x, int y) {
  // CxImage counts rows from the bottom, so the row is flipped: in a picture 80 high, y = 0 reads
  // row 79.
  const RGBQUAD c = image.GetPixelColor(x, long(image.GetHeight()) - 1 - y, false);
  return qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue);
}

// A document with one view of a given size, without the rest of the program.
class LoneView {
 public:
  // The view is attached, sized and initialised while the document is still empty; the picture
  // comes last, followed by the update that makes the view lay it out. The host is declared before
  // the document because members are built in that order and the document takes the host.
  LoneView(QSize size, const CxImage& picture,
           std::shared_ptr<const DocumentTables> tables = nullptr)
      : doc(host, std::move(tables)), view(new CQvViewView(host)) {
    doc.AddView(view);
    view->resize(size);
    view->OnInitialUpdate();
    doc.SetImage(std::make_unique<CxImage>(picture));
    doc.UpdateAllViews(nullptr, HINT_IMAGE_CHANGED);
  }
  // The view goes first, while the document and the host it works with still exist; the members
  // are destroyed only after this body.
  ~LoneView() { delete view; }
  LoneView(const LoneView&) = delete;
  LoneView& operator=(const LoneView&) = delete;

  // Setting the field does not tell the view by itself; the update makes it compute its rectangle
  // and scroll sizes again.
  void Zoom(float zoom) {
    doc.zoom = zoom;
    doc.UpdateAllViews(nullptr, HINT_IMAGE_CHANGED);
  }
  // Grabbing paints the widget at once, without waiting for a paint event, so a shot reflects the
  // document's state at the call.
  QImage Shot() const { return view->grab().toImage().convertToFormat(QImage::Format_RGB32); }

  FakeImagingHost host;
  CQvViewDoc doc;
  CQvViewView* view;
};

// The total size is the zoomed picture, not the window: 100 x 80 at 1:1, and 800 x 640 at zoom 8,
// where it outgrows the window on both axes and the rectangle starts at the corner.
TEST(ImageView, LaysThePictureOutAndSizesTheScrollBars) {
  LoneView lone(QSize(600, 400), imagekit_test::Pattern(100, 80, 24));
  EXPECT_EQ(lone.view->ImageRect(), (ImageRect{250, 160, 350, 240}));
  EXPECT_EQ(lone.view->GetTotalSize(), QSize(100, 80));
  lone.Zoom(8.0f);
  EXPECT_EQ(lone.view->ImageRect(), (ImageRect{0, 0, 800, 640}));
  EXPECT_EQ(lone.view->GetTotalSize(), QSize(800, 640));

  LoneView odd(QSize(600, 400), imagekit_test::Pattern(101, 80, 24));
  EXPECT_EQ(odd.view->ImageRect().left, 249);

  // Stretched, the picture fills the window and nothing scrolls.
  lone.doc.stretch = true;
  // Both kinds of update are tried, since either one could bring back a scroll range computed from
  // the zoom.
  lone.doc.UpdateAllViews(nullptr, HINT_IMAGE_CHANGED);
  EXPECT_EQ(lone.view->GetTotalSize(), QSize(0, 0));
  lone.doc.UpdateAllViews(nullptr, 0);
  EXPECT_EQ(lone.view->GetTotalSize(), QSize(0, 0));
  EXPECT_EQ(lone.view->WindowToImage(QPoint(599, 399)), QPoint(99, 79));
}

// The picture pixel at the left edge has to stay put: 160000 / 16 and 80000 / 8 are both 10000.
// The product 160000 * 160000 exceeds 32 bits, so a narrow intermediate would show here. Few rows
// at 8 bits keep so wide a picture small in memory.
TEST(ImageView, AZoomChangeKeepsAWidePicturesScrollPosition) {
  LoneView lone(QSize(600, 400), imagekit_test::Pattern(20000, 10, 8));
  lone.Zoom(16.0f);
  ASSERT_EQ(lone.view->GetTotalSize(), QSize(320000, 160));
  lone.view->ScrollToPosition(QPoint(160000, 0));
  ASSERT_EQ(lone.view->GetScrollPosition().x(), 160000);
  lone.Zoom(8.0f);
  EXPECT_EQ(lone.view->GetScrollPosition().x(), 80000);
  EXPECT_EQ(lone.view->WindowToImage(QPoint(0, 0)).x(), 10000);
}

TEST(ImageView, PaintsThePictureCentredOnGreyAndSharpAtOneToOne) {
  const CxImage picture = imagekit_test::Pattern(100, 80, 8);
  LoneView lone(QSize(600, 400), picture);
  lone.doc.smooth = true;  // ignored at exactly 1:1
  const QImage shot = lone.Shot();
  // The rectangle is half open, 250 to 350 across and 160 to 240 down, so columns 249 and 350 are
  // the nearest ones outside it. The samples below include the first and last row and column,
  // where a flip or a shift by one would show.
  EXPECT_EQ(shot.pixel(249, 160), kGround);
  EXPECT_EQ(shot.pixel(350, 239), kGround);
  for (int y : {0, 1, 40, 79}) {
    for (int x : {0, 1, 2, 57, 99})
      EXPECT_EQ(shot.pixel(250 + x, 160 + y), PixelOf(picture, x, y)) << x << "," << y;
  }

  // At 2:1 each pixel is a 2 x 2 block without smoothing, and blends with its
  // neighbour with it.
  lone.doc.smooth = false;
  lone.Zoom(2.0f);
  const ImageRect at2 = lone.view->ImageRect();
  const QImage sharp = lone.Shot();
  // Pixel (3, 2) covers offsets 6 and 7 across and 4 and 5 down; the loop tests two opposite
  // corners of that block.
  for (int d : {0, 1})
    EXPECT_EQ(sharp.pixel(at2.left + 6 + d, at2.top + 4 + d), PixelOf(picture, 3, 2));
  lone.doc.smooth = true;
  lone.doc.UpdateAllViews(nullptr, 0);
  const QImage smooth = lone.Shot();
  // Offset (7, 5) is the corner of the block nearest to the pixels on its right and below, so
  // interpolation has to mix them in here.
  const QRgb blended = smooth.pixel(at2.left + 7, at2.top + 5);
  EXPECT_NE(blended, PixelOf(picture, 3, 2));
  EXPECT_NE(blended, PixelOf(picture, 4, 2));
}

TEST(ImageView, TransparentPartsShowTheGround) {
  CxImage picture = imagekit_test::Pattern(10, 10, 24);
  picture.AlphaCreate();
  // Row 9 counted from the bottom is the top row of a picture 10 high.
  picture.AlphaSet(3, 9, 0);  // (3, 0) from the top
  LoneView lone(QSize(100, 100), picture);
  const ImageRect r = lone.view->ImageRect();
  const QImage shot = lone.Shot();
  EXPECT_EQ(shot.pixel(r.left + 3, r.top), kGround);
  EXPECT_EQ(shot.pixel(r.left + 4, r.top), PixelOf(picture, 4, 0));
}

TEST(ImageView, StretchedThePictureFillsTheWindow) {
  const CxImage picture = imagekit_test::Pattern(100, 80, 24);
  LoneView lone(QSize(600, 400), picture);
  lone.doc.stretch = true;
  lone.doc.UpdateAllViews(nullptr, 0);
  const QImage shot = lone.Shot();
  EXPECT_EQ(shot.pixel(0, 0), PixelOf(picture, 0, 0));
  EXPECT_EQ(shot.pixel(599, 399), PixelOf(picture, 99, 79));
  // The window shows each picture pixel as a 6 x 5 block. Pixel (50, 40) covers 300 to 305 across
  // and 200 to 204 down, so this probe lies inside the block, clear of its edges.
  EXPECT_EQ(shot.pixel(303, 203), PixelOf(picture, 50, 40));
}

// The operation reports that it runs and then blocks on another thread, which gives the test a
// fixed moment at which the document is busy. The order matters: wait for running, take the shot,
// release, then pump until the document is free again.
TEST(ImageView, WhileBusyItPaintsWhatItHadAndAfterwardsTheResult) {
  std::mutex mutex;
  std::condition_variable cv;
  bool running = false, released = false;
  auto tables = std::make_shared<DocumentTables>();
  // The lambda captures the mutex, the condition and the flags by reference, so they are declared
  // before the document that runs it and outlive it.
  tables->AddOperation(1, [&](CxImage& image, const ImageOpRequest&) {
    {
      std::lock_guard lock(mutex);
      running = true;
    }
    cv.notify_all();
    {
      std::unique_lock lock(mutex);
      // The predicate covers a release that comes before this wait as well as spurious wake-ups.
      cv.wait(lock, [&] { return released; });
    }
    return image.Negative();
  });
  const CxImage picture = imagekit_test::Pattern(40, 30, 24);
  LoneView lone(QSize(200, 200), picture, tables);
  const ImageRect r = lone.view->ImageRect();
  ASSERT_EQ(lone.Shot().pixel(r.left + 5, r.top + 5), PixelOf(picture, 5, 5));

  ASSERT_TRUE(lone.doc.StartOperation(1));
  {
    std::unique_lock lock(mutex);
    // The time limit turns an operation that fails to start into a test failure instead of a hang.
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return running; }));
  }
  // An image update in the middle of the operation is the hard case: the view is told of a change
  // while the result is not ready, and must go on showing the old picture in the same place.
  lone.doc.UpdateAllViews(nullptr, HINT_IMAGE_CHANGED);
  EXPECT_EQ(lone.Shot().pixel(r.left + 5, r.top + 5), PixelOf(picture, 5, 5));
  {
    std::lock_guard lock(mutex);
    released = true;
  }
  cv.notify_all();
  ASSERT_TRUE(app::test::PumpUntil([&] { return lone.doc.CanStartOperation(); }));
  // The expected colour comes from a separate copy, negated here, so it does not depend on what
  // the document holds.
  CxImage negative(picture);
  negative.Negative();
  EXPECT_EQ(lone.Shot().pixel(r.left + 5, r.top + 5), PixelOf(negative, 5, 5));
}

// A smooth reduction draws from halvings of the picture the view keeps: an
// operation and its undo show at once, not the halvings of the picture before.
TEST(ImageView, AnEditAndItsUndoShowInASmoothReduction) {
  auto tables = std::make_shared<DocumentTables>();
  tables->AddOperation(1, [](CxImage& image, const ImageOpRequest&) { return image.Negative(); });
  const CxImage picture = imagekit_test::Pattern(402, 301, 24);
  LoneView lone(QSize(300, 200), picture, tables);
  lone.doc.smooth = true;
  lone.Zoom(0.25f);
  const ImageRect r = lone.view->ImageRect();
  // At a quarter the picture is 100 x 75, as 100.5 and 75.25 are truncated, so the probe is near
  // its middle and away from the blending at the edges.
  const QPoint probe(r.left + 50, r.top + 37);
  const QRgb before = lone.Shot().pixel(probe);
  // A reduction to a quarter takes two halvings. Without this check the test could pass on a view
  // that keeps none and so has nothing to go stale.
  ASSERT_EQ(lone.view->Cache().HalvingsMade(), 2);

  ASSERT_TRUE(lone.doc.StartOperation(1));
  ASSERT_TRUE(app::test::PumpUntil([&] { return lone.doc.CanStartOperation(); }));
  const QRgb after = lone.Shot().pixel(probe);
  // The mean of the negatives is the negative of the mean, give or take the
  // halvings' rounding.
  for (int shift : {0, 8, 16}) {
    // The shifts pick blue, green and red; alpha is left out because it stays 255 and is not
    // negated.
    EXPECT_NEAR((after >> shift) & 0xFF, 255 - ((before >> shift) & 0xFF), 2)
        << std::hex << before << " " << after;
  }

  lone.doc.OnEditUndo();
  // Undo has to match exactly, with no tolerance, because the same picture goes through the same
  // halvings again.
  EXPECT_EQ(lone.Shot().pixel(probe), before);
}

// At 600 dpi the 960 x 10 picture covers 960 * 600 / 96 = 6000 by 62 dots, 62.5 being truncated.
// The paper is a little larger and red, so red marks dots that the printing did not touch and the
// checks find the exact last column and row.
TEST(ImageView, PrintsAtPhysicalSizeWithTransparencyWhite) {
  CxImage picture = imagekit_test::Pattern(960, 10, 8);
  picture.SetTransIndex(picture.GetPixelIndex(5, 9));  // the index at (5, 0) from the top
  LoneView lone(QSize(300, 200), picture);
  QImage paper(6100, 70, QImage::Format_RGB32);
  const int dots_per_metre = 23622;  // 600 dpi
  paper.setDotsPerMeterX(dots_per_metre);
  paper.setDotsPerMeterY(dots_per_metre);
  paper.fill(Qt::red);
  {
    QPainter painter(&paper);
    // The inner scope ends the painter before the paper is read.
    lone.view->DrawForPrinting(painter);
  }
  EXPECT_NE(paper.pixel(5999, 0), qRgb(255, 0, 0));
  EXPECT_EQ(paper.pixel(6000, 0), qRgb(255, 0, 0));
  EXPECT_NE(paper.pixel(0, 61), qRgb(255, 0, 0));
  EXPECT_EQ(paper.pixel(0, 62), qRgb(255, 0, 0));
  // Picture pixel 5 covers 31.25 .. 37.5 on paper.
  EXPECT_EQ(paper.pixel(34, 0), qRgb(255, 255, 255));
  // Picture pixel 6 covers 37.5 to 43.75 on paper, so column 40 is well inside it.
  EXPECT_EQ(paper.pixel(40, 0), PixelOf(picture, 6, 0));
  // The document keeps its transparency.
  EXPECT_EQ(lone.doc.GetImage()->GetTransIndex(), picture.GetTransIndex());
}

// Runs pdfimages; its standard output, nothing when it failed.
std::optional<QString> RunPdfImages(const QStringList& arguments) {
  // A program that does not start or runs out of time, a crash and a non-zero exit code all give
  // nullopt. Empty output is a different result: a successful extraction may print nothing, and
  // callers must be able to tell it from a failure.
  QProcess process;
  process.start(QStringLiteral("/usr/bin/pdfimages"), arguments);
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0)
    return std::nullopt;
  return QString::fromUtf8(process.readAllStandardOutput());
}

// The resolution in the file is 96 / zoom, so zoom 2 gives 48 and zoom 1/2 gives 192: the zoom
// changes the printed size, not the number of embedded pixels. The cases run from 24 bits down to
// two colours, since each depth may be embedded in its own way.
TEST(ImageView, APdfPrintEmbedsEveryPixelAtNinetySixPixelsAnInchPerZoom) {
  if (!QFileInfo::exists(QStringLiteral("/usr/bin/pdfimages")))
    GTEST_SKIP() << "poppler's pdfimages is not installed";
  CxImage grey = imagekit_test::Pattern(120, 90, 24);
  grey.GrayScale();
  const struct {
    const char* name;
    CxImage picture;
    float zoom;
    int ppi;
  } cases[] = {
      {"colour", imagekit_test::Pattern(256, 256, 24), 1.0f, 96},
      {"colour at zoom 2", imagekit_test::Pattern(256, 256, 24), 2.0f, 48},
      {"colour at zoom 1/2", imagekit_test::Pattern(150, 100, 24), 0.5f, 192},
      {"grey", grey, 1.0f, 96},
      {"palette", imagekit_test::Pattern(130, 70, 8), 1.0f, 96},
      {"16 colours", imagekit_test::Pattern(64, 48, 4), 1.0f, 96},
      {"two colours", imagekit_test::Pattern(64, 48, 1), 1.0f, 96},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoneView lone(QSize(300, 200), c.picture);
    lone.Zoom(c.zoom);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    {
      // The PDF is complete only when the painter has ended, so this scope must close before
      // pdfimages opens the file.
      QPainter painter(&printer);
      lone.view->DrawForPrinting(painter);
    }
    // One picture, not JPEG, at the printed scale: page num type width height
    // color comp bpc enc interp object ID x-ppi y-ppi ...
    const QStringList rows = RunPdfImages({QStringLiteral("-list"), pdf})
                                 .value_or(QString())
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Two heading lines and one picture make three rows. A fourth would mean that the picture was
    // split or came with a separate mask.
    ASSERT_EQ(rows.size(), 3) << rows.join(QLatin1Char('\n')).toStdString();
    // Collapsing the column padding makes the split yield one field per column, so the indices
    // below follow the column names: 3 and 4 are the size, 8 the encoding, 12 and 13 the
    // resolutions.
    const QStringList fields = rows[2].simplified().split(QLatin1Char(' '));
    ASSERT_GE(fields.size(), 14);
    EXPECT_EQ(fields[3].toInt(), int(c.picture.GetWidth()));
    EXPECT_EQ(fields[4].toInt(), int(c.picture.GetHeight()));
    EXPECT_NE(fields[8], QStringLiteral("jpeg"));
    EXPECT_EQ(fields[12].toInt(), c.ppi);
    EXPECT_EQ(fields[13].toInt(), c.ppi);

    ASSERT_TRUE(RunPdfImages({QStringLiteral("-all"), pdf, dir.filePath(QStringLiteral("img"))}));
    const QStringList written = QDir(dir.path()).entryList({QStringLiteral("img-*")});
    ASSERT_EQ(written.size(), 1) << written.join(QLatin1Char(' ')).toStdString();
    const QImage embedded = QImage(dir.filePath(written[0])).convertToFormat(QImage::Format_RGB32);
    // Both sides are converted to RGB32, so a palette or grey picture is compared by colour and
    // not by how the file stores it.
    const QImage expected =
        cximage_qt::ToQImage(c.picture, false).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(embedded.size(), expected.size());
    // Differences are counted and checked once, so a bad picture gives one number instead of
    // thousands of failures.
    int changed = 0;
    for (int y = 0; y < expected.height(); ++y) {
      for (int x = 0; x < expected.width(); ++x)
        changed += embedded.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
    }
    EXPECT_EQ(changed, 0);
  }
}

// ----- in the program -----

// A child frame with rulers that records what the view tells them.
class RulerFrame : public ui::ChildFrame, public RulerHost {
 public:
  // One call to UpdateRulers. The ruler test expects part 0 for layout, 1 for vertical and 2 for
  // horizontal scrolling, and 3 for the mouse.
  struct Report {
    int part;
    QPoint scroll;
    QPoint mouse;
    ImageRect rect;
    float zoom;
  };
  void UpdateRulers(int part, int sx, int sy, int mx, int my, int l, int t, int r, int b,
                    float zoom) override {
    reports.push_back({part, {sx, sy}, {mx, my}, {l, t, r, b}, zoom});
  }
  void ShowRulers() override { ++shown; }
  std::vector<Report> reports;
  int shown = 0;
};

class ImageViewInProgramTest : public DocumentTest {
 protected:
  // The result is null when the first view is of another class, so callers check it before use.
  CQvViewView* ViewOf(CQvViewDoc* doc) const {
    return dynamic_cast<CQvViewView*>(doc->GetFirstView());
  }
  // Visibility is listed in toolbar order, so one comparison covers every control and a change in
  // their order or number fails too.
  std::vector<bool> StandardControls() const {
    std::vector<bool> shown;
    for (QAction* action : frame()->Bars().ToolBarControls(ui::res::IDR_MAINFRAME))
      shown.push_back(action->isVisible());
    return shown;
  }
};

// The two layouts are near opposites: positions 2 to 9 show only for a picture, 10 and 11 only on
// the start page, while 0 stays hidden and 1 and 12 stay visible. Going back and forth checks that
// each activation sets the frame up again, not just the first.
TEST_F(ImageViewInProgramTest, TheStartPageAndPictureViewsSetUpTheFrameTheirWay) {
  Start();
  ASSERT_TRUE(Doc(0)->IsStartPage());
  EXPECT_EQ(Doc(0)->GetMeasure(), nullptr);
  const std::vector<bool> start_page{false, true,  false, false, false, false, false,
                                     false, false, false, true,  true,  true};
  EXPECT_EQ(StandardControls(), start_page);
  EXPECT_FALSE(frame()->FolderPane()->isHidden());
  EXPECT_FALSE(frame()->statusBar()->isVisible());

  CQvViewDoc* doc = OpenPicture(imagekit_test::Pattern(30, 20, 24));
  Pump();
  EXPECT_NE(doc->GetMeasure(), nullptr);
  const std::vector<bool> picture{false, true, true, true,  true,  true, true,
                                  true,  true, true, false, false, true};
  EXPECT_EQ(StandardControls(), picture);
  EXPECT_TRUE(frame()->FolderPane()->isHidden());
  EXPECT_TRUE(frame()->statusBar()->isVisible());

  // Back on the start page, and again on the picture at 150 %.
  frame()->MDIActivate(Doc(0)->GetFirstView()->GetParentFrame());
  Pump();
  EXPECT_EQ(StandardControls(), start_page);
  EXPECT_FALSE(frame()->FolderPane()->isHidden());
  // No update follows this change, so the zoom box can show 150% only if activating the view
  // refreshes it.
  doc->zoom = 1.5f;
  frame()->MDIActivate(doc->GetFirstView()->GetParentFrame());
  Pump();
  auto* zoom =
      qobject_cast<QComboBox*>(frame()->Bars().ToolBarWidget(ui::res::IDR_MAINFRAME, 32993));
  ASSERT_NE(zoom, nullptr);
  EXPECT_EQ(zoom->currentText(), QStringLiteral("150%"));
}

TEST_F(ImageViewInProgramTest, TheZoomKeysWorkOnTheKeypadTheMainKeyboardAndWithCtrl) {
  Start();
  CQvViewDoc* doc = OpenPicture(imagekit_test::Pattern(30, 20, 24));
  Pump();
  CQvViewView* view = ViewOf(doc);
  ASSERT_NE(view, nullptr);
  view->setFocus();
  // The expected values come from the zoom steps themselves, so the test stays valid if the steps
  // change, as long as 1.0 has a neighbour on each side.
  const float in = *ZoomInStep(1.0f);
  const float out = *ZoomOutStep(1.0f);
  const struct {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    float from;
    float to;
  } cases[] = {
      {"keypad +", Qt::Key_Plus, Qt::KeypadModifier, 1.0f, in},
      {"keypad -", Qt::Key_Minus, Qt::KeypadModifier, 1.0f, out},
      {"keypad /", Qt::Key_Slash, Qt::KeypadModifier, 2.0f, 1.0f},
      {"+", Qt::Key_Plus, Qt::NoModifier, 1.0f, in},
      {"-", Qt::Key_Minus, Qt::NoModifier, 1.0f, out},
      {"/", Qt::Key_Slash, Qt::NoModifier, 2.0f, 1.0f},
      {"Ctrl++", Qt::Key_Plus, Qt::ControlModifier, 1.0f, in},
      {"Ctrl+-", Qt::Key_Minus, Qt::ControlModifier, 1.0f, out},
      {"Ctrl and the keypad's +", Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, 1.0f, in},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case sets its own starting zoom, so none depends on where the one before it ended. The
    // slash cases start at 2, because from 1 a key that did nothing would pass as well.
    doc->zoom = c.from;
    doc->UpdateAllViews(nullptr, HINT_IMAGE_CHANGED);
    QTest::keyClick(view, c.key, c.modifiers);
    Pump();
    EXPECT_FLOAT_EQ(doc->zoom, c.to);
    // The zoom box and the status bar say so.
    EXPECT_EQ(frame()->GetPaneText(2), QString::fromStdString(ZoomStepText(c.to)));
  }
}

TEST_F(ImageViewInProgramTest, ProgressAndTheEndOfAnOperationReachTheStatusBar) {
  // The operation leaves a text and returns false, which is how a failure with a reason reaches
  // the user: the same text is expected in the message box below.
  tables->AddOperation(41001, [](CxImage& image, const ImageOpRequest&) {
    image.SetLastError("Resample: the size is 0");
    return false;
  });
  Start();
  CQvViewDoc* doc = OpenPicture(imagekit_test::Pattern(30, 20, 24));
  CQvViewView* view = ViewOf(doc);
  SendMessage(view->GetSafeHwnd(), WM_PROCESS_PROGRESS, 40, 0);
  EXPECT_EQ(frame()->GetPaneText(2), QStringLiteral("40 %"));

  ASSERT_TRUE(doc->ExecuteCommand(41001));
  // Both conditions are needed: the message may appear before the document is free, and the panes
  // are read only when the operation has ended completely.
  ASSERT_TRUE(
      app::test::PumpUntil([&] { return !MessageTexts().isEmpty() && doc->CanStartOperation(); }));
  EXPECT_EQ(MessageTexts().back(), QStringLiteral("Resample: the size is 0"));
  EXPECT_EQ(frame()->GetPaneText(4), QStringLiteral("(30x20x24)"));
  // The elapsed time replaces the 40 % in the same pane, even though the operation failed.
  EXPECT_TRUE(frame()->GetPaneText(2).startsWith(QStringLiteral("Time (s): ")));
}

class RulerTest : public ImageViewInProgramTest {
 protected:
  // Only the frame factory is replaced and the other classes stay as the base fixture supplies
  // them. The start page gets a RulerFrame too, which lets the test check that it receives no
  // reports.
  CQvViewApp::DocumentClasses DocumentClasses() override {
    CQvViewApp::DocumentClasses classes = DocumentTest::DocumentClasses();
    classes.make_frame = [] { return std::make_unique<RulerFrame>(); };
    return classes;
  }
};

TEST_F(RulerTest, TheRulersHearOfLayoutScrollingAndTheMouse) {
  Start();
  auto* start_frame = dynamic_cast<RulerFrame*>(Doc(0)->GetFirstView()->GetParentFrame());
  ASSERT_NE(start_frame, nullptr);
  // The picture is large in both directions so that both scroll bars have room to move by a step.
  CQvViewDoc* doc = OpenPicture(imagekit_test::Pattern(3000, 2000, 8));
  Pump();
  // The start page has no picture to measure.
  EXPECT_TRUE(start_frame->reports.empty());
  CQvViewView* view = ViewOf(doc);
  auto* rulers = dynamic_cast<RulerFrame*>(view->GetParentFrame());
  ASSERT_NE(rulers, nullptr);
  ASSERT_FALSE(rulers->reports.empty());
  EXPECT_EQ(rulers->reports.back().part, 0);
  EXPECT_EQ(rulers->reports.back().rect, view->ImageRect());
  EXPECT_EQ(rulers->reports.back().zoom, 1.0f);
  EXPECT_GT(rulers->shown, 0);

  for (QScrollBar* bar : view->findChildren<QScrollBar*>()) {
    // Clearing first makes front() the first report this bar's step causes. That report carries
    // the position from before the scroll, so it is read before the action.
    rulers->reports.clear();
    const QPoint before = view->GetScrollPosition();
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    ASSERT_FALSE(rulers->reports.empty());
    EXPECT_EQ(rulers->reports.front().part, bar->orientation() == Qt::Horizontal ? 2 : 1);
    EXPECT_EQ(rulers->reports.front().scroll, before);
  }
  rulers->reports.clear();
  QMouseEvent move(QEvent::MouseMove, QPointF(17, 23), view->mapToGlobal(QPointF(17, 23)),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  // sendEvent delivers the move before it returns, so no pumping is needed. The point is reported
  // in the view's own coordinates, with no scroll offset added.
  QCoreApplication::sendEvent(view, &move);
  ASSERT_FALSE(rulers->reports.empty());
  EXPECT_EQ(rulers->reports.back().part, 3);
  EXPECT_EQ(rulers->reports.back().mouse, QPoint(17, 23));
}

}  // namespace
}  // namespace imaging::test
