// Saving a document with measurements: the overlay is burnt into the file
// from the picture itself, over the view's grey where the picture is
// transparent, the picture's own fields kept; the document keeps its clean
// picture; with nothing to draw the file is what a plain save writes.
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <tuple>

#include "document_fixture.h"
#include "measure/qv_measure.h"
#include "tests/imagekit/test_images.h"
#include "tests/measure/measure_fixture.h"

namespace imaging::test {
namespace {

// Each test opens a picture as a document, may draw a measurement on it, saves it and reads the
// written file back, so the checks fall on bytes and pixels on disk. OpenMeasured prepares the
// document, and Take copies the state of its picture before and after a save to show that the
// overlay reached the file alone. Tool and calibrations live in the measuring library and outlast
// a document, so SetUp puts them back before each test.
const QString kTrueColourGif = QStringLiteral(
    "The image will be saved as a true color GIF!\n"
    "This is ok for Orvex, but not for many other programs.\n"
    "For better compatibility, please use DecreaseBpp to 8 bits or less.");
const QString kNoMemory =
    QStringLiteral("Not enough memory to draw the measurements into the picture.");

class MeasureBurnInTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    // After the base SetUp, so that a calibration or tool left by an earlier test can't change
    // what is drawn here.
    measure_test::ForgetCalibrations();
    measure_test::BackToSelect();
  }

  // The scale line is switched explicitly both ways, because it is an overlay of its own: with
  // both flags false there is nothing to burn in. The two clicks go straight to the measuring
  // object in picture pixels, so the line runs along row 40 from x 2 to x 60 whatever the view's
  // zoom.
  CQvViewDoc* OpenMeasured(const CxImage& picture, bool with_line, bool scale_line) {
    CQvViewDoc* doc = OpenPicture(picture);
    Pump();
    CQvMeasure* measure = doc->GetMeasure();
    measure->ScaleLine(scale_line ? 1 : 0);
    if (with_line) {
      CQvMeasure::MenuItemEvent(kMeasureLine, measure);
      for (QPoint p : {QPoint(2, 40), QPoint(60, 40)}) {
        measure->OnLButtonDown(p);
        measure->OnLButtonUp(p);
      }
    }
    return doc;
  }

  // The kit's own state of a picture that saving must not touch.
  struct Snapshot {
    std::vector<BYTE> pixels;
    std::vector<BYTE> alpha;
    WORD bpp;
    long trans_index;
    // Compares all four fields. As alpha stays empty for a picture without an alpha channel,
    // gaining or losing the channel counts as a change too.
    bool operator==(const Snapshot&) const = default;
  };
  static Snapshot Take(const CxImage& image) {
    Snapshot s{Pixels(image), {}, image.GetBpp(), image.GetTransIndex()};
    if (image.AlphaIsValid()) {
      for (long y = 0; y < long(image.GetHeight()); ++y)
        for (long x = 0; x < long(image.GetWidth()); ++x)
          s.alpha.push_back(image.AlphaGet(x, y));
    }
    return s;
  }
};

CxImage GreyPicture() {
  CxImage image(64, 48, 8);
  image.SetGrayPalette();
  // The 64 columns give the indices 0 to 252 in steps of 4, which still fit in a BYTE.
  for (long y = 0; y < 48; ++y)
    for (long x = 0; x < 64; ++x)
      image.SetPixelIndex(x, y, static_cast<BYTE>(x * 4));
  return image;
}

// The top-left quarter is fully transparent (rows count from the bottom).
CxImage PictureWithAlpha() {
  CxImage image = imagekit_test::Pattern(64, 48, 24);
  image.AlphaCreate();
  // Rows 24 to 47 from the bottom are rows 0 to 23 from the top, so the sampled point (4, 4),
  // which is row 43 here, lies in the transparent part.
  for (long y = 24; y < 48; ++y)
    for (long x = 0; x < 32; ++x)
      image.AlphaSet(x, y, 0);
  return image;
}

CxImage GifWithTransparentIndex() {
  CxImage image = imagekit_test::Pattern(64, 48, 8);
  image.SetTransIndex(5);
  return image;
}

TEST_F(MeasureBurnInTest, TheOverlayGoesIntoTheFileAndNeverIntoTheDocument) {
  Start();
  const struct {
    const char* what;
    CxImage picture;
    const char* extension;
    QPoint transparent;  // a pixel the picture shows through (-1: none), top-down
  } cases[] = {
      {"1-bit", imagekit_test::Pattern(64, 48, 1), "bmp", {-1, -1}},
      {"4-bit palette", imagekit_test::Pattern(64, 48, 4), "bmp", {-1, -1}},
      {"8-bit grey", GreyPicture(), "png", {-1, -1}},
      {"24-bit with alpha", PictureWithAlpha(), "png", {4, 4}},
      {"GIF with a transparent index", GifWithTransparentIndex(), "gif", {-1, -1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Nothing to draw: byte for byte what the kit writes of the picture.
    {
      // The message list grows over all the cases, so a case looks at what was added since this
      // count and not at whether the list is empty.
      const std::size_t messages = MessageTexts().size();
      CQvViewDoc* doc = OpenMeasured(c.picture, false, false);
      const QString saved = Path(QStringLiteral("plain_doc.") + QLatin1String(c.extension));
      const QString plain = Path(QStringLiteral("plain_kit.") + QLatin1String(c.extension));
      ASSERT_TRUE(doc->OnSaveDocument(saved));
      // The reference is written from the document's own picture in the format of the same
      // extension, so a differing byte can only come from the document's way of saving.
      ASSERT_TRUE(SaveImage(*doc->GetImage(), plain,
                            CQvViewDoc::FormatFromExtension(QLatin1String(c.extension))));
      EXPECT_EQ(ReadBytes(saved), ReadBytes(plain));
      EXPECT_EQ(MessageTexts().size(), messages) << "an 8-bit GIF is no true-colour GIF";
    }
    // A line: 24 bits with the overlay, the ground where it was transparent.
    const std::size_t messages = MessageTexts().size();
    CQvViewDoc* doc = OpenMeasured(c.picture, true, false);
    const Snapshot before = Take(*doc->GetImage());
    const QString path = Path(QStringLiteral("burnt.") + QLatin1String(c.extension));
    ASSERT_TRUE(doc->OnSaveDocument(path));
    EXPECT_EQ(Take(*doc->GetImage()), before);
    const bool gif = QLatin1String(c.extension) == QLatin1String("gif");
    // Takes just the messages of this save: the GIF must bring the true-colour notice once, the
    // other formats nothing.
    EXPECT_EQ(MessageTexts().mid(static_cast<int>(messages)),
              gif ? QStringList{kTrueColourGif} : QStringList{});
    if (gif)
      continue;  // the kit reads a true-colour GIF back frame by frame
    const CxImage back(QFile::encodeName(path).constData(), 0);
    ASSERT_TRUE(back.IsValid()) << back.GetLastError();
    EXPECT_EQ(back.GetBpp(), 24);
    // The kit counts rows from the bottom of the 48, so row 40 from the top is 47 - 40 = 7. Column
    // 30 is well inside the line's 2 to 60.
    EXPECT_FALSE(back.AlphaIsValid());
    // The line's centre row, in the kit's rows from the bottom.
    const RGBQUAD on_line = back.GetPixelColor(30, 47 - 40, false);
    EXPECT_EQ(std::tuple(on_line.rgbRed, on_line.rgbGreen, on_line.rgbBlue),
              std::tuple(BYTE(255), BYTE(220), BYTE(0)));
    // Point (4, 4) is far above the line in row 40, so what is read there is the ground alone and
    // no part of the overlay.
    if (c.transparent.x() >= 0) {
      const RGBQUAD ground = back.GetPixelColor(c.transparent.x(), 47 - c.transparent.y(), false);
      EXPECT_EQ(std::tuple(ground.rgbRed, ground.rgbGreen, ground.rgbBlue),
                std::tuple(BYTE(191), BYTE(191), BYTE(191)));
    }
  }
}

// The JPEG quantisation table's first value: 40 at quality 20, 3 at 90.
int FirstQuantValue(const QByteArray& jpeg) {
  // The length 2 is given explicitly for the marker's bytes. After the marker come two length
  // bytes and one byte for precision and table number, so the first value is at offset 5; -1 means
  // no table was found.
  const int dqt = jpeg.indexOf(QByteArray("\xFF\xDB", 2));
  return dqt < 0 ? -1 : static_cast<unsigned char>(jpeg.at(dqt + 5));
}

TEST_F(MeasureBurnInTest, TheBurntFileKeepsQualityResolutionAndComment) {
  Start();
  CQvViewDoc* doc = OpenMeasured(imagekit_test::Smooth(64, 48), true, true);
  doc->GetImage()->SetJpegQuality(20);
  // The two resolutions differ, so swapping them or copying one into both would show.
  doc->GetImage()->SetXDPI(300);
  doc->GetImage()->SetYDPI(150);
  doc->GetImage()->SetComment("slide 7");
  const QString jpeg = Path(QStringLiteral("burnt.jpg"));
  ASSERT_TRUE(doc->OnSaveDocument(jpeg));
  EXPECT_EQ(FirstQuantValue(ReadBytes(jpeg)), 40);
  const CxImage back(QFile::encodeName(jpeg).constData(), 0);
  ASSERT_TRUE(back.IsValid());
  EXPECT_EQ(back.GetXDPI(), 300);
  EXPECT_EQ(back.GetYDPI(), 150);
  EXPECT_STREQ(back.GetComment(), "slide 7");
}

TEST_F(MeasureBurnInTest, LabelsGrowForPicturesShownSmallerThanOneToOne) {
  Start();
  CxImage white(400, 300, 24);
  white.Clear(255);
  // Neither line nor scale line, so every pixel that isn't white in the saved file belongs to the
  // remark.
  CQvViewDoc* doc = OpenMeasured(white, false, false);
  CQvMeasure::MenuItemEvent(kMeasureRemark, doc->GetMeasure());
  // The answer must be ready before the click, because the click opens the dialog that asks for
  // the text.
  dialogs->AnswerModal([](QDialog& dialog) {
    dialog.findChild<QLineEdit*>(QStringLiteral("text"))->setText(QStringLiteral("Growth"));
    return ui::IDOK;
  });
  doc->GetMeasure()->OnLButtonDown(QPoint(20, 20));
  ASSERT_EQ(doc->GetMeasure()->Items().size(), 1u);

  // Saves at the given zoom and returns the height of the rows that hold ink. A file without ink
  // gives -1 - 300 + 1 = -300 each time, a ratio of 1, which the last check rejects.
  const auto drawn_height = [&](float zoom) {
    doc->zoom = zoom;
    const QString path = Path(QStringLiteral("zoom.png"));
    EXPECT_TRUE(doc->OnSaveDocument(path));
    const QImage back(path);
    int top = back.height(), bottom = -1;
    for (int y = 0; y < back.height(); ++y)
      for (int x = 0; x < back.width(); ++x)
        if (back.pixel(x, y) != qRgb(255, 255, 255)) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    return bottom - top + 1;
  };
  const int at_half = drawn_height(0.5f);
  const int at_one = drawn_height(1.0f);
  const int at_two = drawn_height(2.0f);
  EXPECT_EQ(at_two, at_one);
  // At half size the text must be about 1.8 times as high; the margin leaves room for whole-pixel
  // font heights. With 20 rows at zoom 2, 34 to 38 rows pass.
  EXPECT_NEAR(static_cast<double>(at_half) / at_two, 1.8, 0.15);
}

TEST_F(MeasureBurnInTest, NoMemoryToDrawSaysSoAndWritesNothing) {
  Start();
  CQvViewDoc* doc = OpenMeasured(imagekit_test::Pattern(64, 48, 24), true, true);
  const Snapshot before = Take(*doc->GetImage());
  // A null QImage is what Qt returns when it can't allocate a picture, so this plays the failure
  // without using up memory.
  doc->SetBurnCanvasMaker([](int, int) { return QImage(); });
  const QString path = Path(QStringLiteral("never.png"));
  EXPECT_FALSE(doc->OnSaveDocument(path));
  EXPECT_EQ(MessageTexts(), QStringList{kNoMemory});
  // The save must fail before the file is created; not even an empty one may be left behind.
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_EQ(Take(*doc->GetImage()), before);
}

}  // namespace
}  // namespace imaging::test
