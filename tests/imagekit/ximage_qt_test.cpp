// The Qt bridge: conversions, drawing with transparency, the clipboard and
// text drawn into the pixels.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>

#include "imagekit/qt/ximage_qt.h"
#include "test_images.h"

namespace {

using namespace imagekit_test;

TEST(ImageKitQt, ConversionsKeepPixelsAndRowOrder) {
  for (DWORD bpp : {1u, 4u, 8u, 24u}) {
    CxImage image = Pattern(13, 6, bpp);
    const QImage q = cximage_qt::ToQImage(image);
    ASSERT_EQ(q.width(), 13);
    // QImage row 0 is the top: the kit's last row.
    const RGBQUAD top = image.GetPixelColor(2, 5);
    EXPECT_EQ(QColor(q.pixel(2, 0)), QColor(top.rgbRed, top.rgbGreen, top.rgbBlue)) << bpp;
    CxImage back;
    ASSERT_TRUE(cximage_qt::FromQImage(q, back));
    EXPECT_EQ(MaxDifference(image, back), 0) << bpp;
  }
  // Monochrome, indexed and grey QImages keep their depth.
  QImage mono(10, 3, QImage::Format_Mono);
  mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  mono.fill(0);
  mono.setPixel(9, 0, 1);
  CxImage from_mono;
  ASSERT_TRUE(cximage_qt::FromQImage(mono, from_mono));
  EXPECT_EQ(from_mono.GetBpp(), 1);
  EXPECT_EQ(from_mono.GetPixelIndex(9, 2), 1);
  QImage grey(4, 4, QImage::Format_Grayscale8);
  grey.fill(77);
  CxImage from_grey;
  ASSERT_TRUE(cximage_qt::FromQImage(grey, from_grey));
  EXPECT_EQ(from_grey.GetBpp(), 8);
  EXPECT_TRUE(from_grey.IsGrayScale());
  EXPECT_EQ(from_grey.GetPixelColor(1, 1).rgbRed, 77);
  QImage argb(3, 3, QImage::Format_ARGB32);
  argb.fill(qRgba(10, 20, 30, 40));
  CxImage from_argb;
  ASSERT_TRUE(cximage_qt::FromQImage(argb, from_argb));
  EXPECT_TRUE(from_argb.AlphaIsValid());
  EXPECT_EQ(from_argb.AlphaGet(0, 0), 40);
  EXPECT_FALSE(cximage_qt::FromQImage(QImage(), from_argb));
  EXPECT_TRUE(from_argb.IsValid());  // a failure keeps the picture
}

TEST(ImageKitQt, TransparencyAsQtSeesIt) {
  CxImage image(2, 1, 24);
  image.SetPixelColor(0, 0, RGB(200, 0, 0));
  image.SetPixelColor(1, 0, RGB(0, 200, 0));
  image.AlphaCreate();
  image.AlphaSet(0, 0, 128);
  image.AlphaSetMax(128);
  QImage q = cximage_qt::ToQImage(image);
  EXPECT_EQ(qAlpha(q.pixel(0, 0)), 64);  // 128 scaled by the maximum 128/255
  EXPECT_EQ(qAlpha(q.pixel(1, 0)), 128);
  EXPECT_FALSE(cximage_qt::ToQImage(image, false).hasAlphaChannel());

  CxImage palette(2, 1, 8);
  palette.SetPixelIndex(1, 0, 9);
  palette.SetTransIndex(9);
  q = cximage_qt::ToQImage(palette);
  EXPECT_EQ(qAlpha(q.pixel(1, 0)), 0);
  EXPECT_EQ(qAlpha(q.pixel(0, 0)), 255);

  // A 24-bit picture with a transparent index uses its transparent colour.
  CxImage keyed(2, 1, 24);
  keyed.SetPixelColor(0, 0, RGB(1, 2, 3));
  keyed.SetTransIndex(0);
  keyed.SetTransColor({3, 2, 1, 0});
  q = cximage_qt::ToQImage(keyed);
  EXPECT_EQ(qAlpha(q.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(q.pixel(1, 0)), 255);
}

TEST(ImageKitQt, DrawBlendsAndStretchCopies) {
  CxImage image(1, 1, 24);
  image.SetPixelColor(0, 0, RGB(0, 0, 0));
  image.AlphaSet(BYTE{128});
  QImage target(4, 4, QImage::Format_RGB32);
  target.fill(Qt::white);
  {
    QPainter painter(&target);
    cximage_qt::Draw(image, painter, QRect(0, 0, 2, 2));
    cximage_qt::Stretch(image, painter, QRect(2, 2, 2, 2));
  }
  EXPECT_NEAR(qRed(target.pixel(1, 1)), 127, 2);  // half black over white
  EXPECT_EQ(qRed(target.pixel(3, 3)), 0);         // copied, alpha ignored
  EXPECT_EQ(qRed(target.pixel(3, 0)), 255);       // untouched
}

TEST(ImageKitQt, ClipboardCarriesTheBitmapBothWays) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  ASSERT_NE(clipboard, nullptr);
  CxImage image = Pattern(7, 5, 8);
  cximage_qt::CopyToClipboard(image, *clipboard);
  ASSERT_TRUE(cximage_qt::ClipboardHasImage(*clipboard));
  CxImage pasted;
  ASSERT_TRUE(cximage_qt::PasteFromClipboard(*clipboard, pasted));
  EXPECT_EQ(pasted.GetBpp(), 8);  // the exact bitmap, not a converted image
  EXPECT_EQ(MaxDifference(image, pasted), 0);

  // Another program's plain image.
  QImage other(3, 2, QImage::Format_RGB32);
  other.fill(qRgb(9, 8, 7));
  clipboard->setImage(other);
  CxImage from_other;
  ASSERT_TRUE(cximage_qt::PasteFromClipboard(*clipboard, from_other));
  EXPECT_EQ(from_other.GetPixelColor(2, 1).rgbRed, 9);
  clipboard->clear();
  EXPECT_FALSE(cximage_qt::PasteFromClipboard(*clipboard, from_other));
}

TEST(ImageKitQt, DrawStringExWritesTextIntoThePixels) {
  CxImage image(120, 60, 24);
  image.Clear(0);
  CXTEXTINFO text;
  image.InitTextInfo(&text);
  std::strcpy(text.text, "Hi\nthere");
  text.lfont.lfHeight = -16;
  text.fcolor = RGB(255, 255, 255);
  text.opaque = 0;
  ASSERT_TRUE(cximage_qt::DrawStringEx(image, 10, 5, text, true));
  // Something white near the top-left block (picture rows count from the top
  // here), nothing far right or at the bottom.
  int lit = 0;
  for (long y = 0; y < 60; ++y) {
    for (long x = 0; x < 120; ++x) {
      if (image.GetPixelColor(x, 59 - y).rgbRed > 128) {
        ++lit;
        EXPECT_GE(x, 9);
        EXPECT_GE(y, 4);
        EXPECT_LT(y, 50);
      }
    }
  }
  EXPECT_GT(lit, 20);
  ASSERT_TRUE(image.AlphaIsValid());

  // A background box at full opacity fills its rectangle.
  CxImage boxed(80, 40, 24);
  boxed.Clear(0);
  text.opaque = 1;
  text.b_opacity = 1.0f;
  text.bcolor = RGB(0, 0, 255);
  text.b_round = 0;
  std::strcpy(text.text, "A");
  ASSERT_TRUE(cximage_qt::DrawStringEx(boxed, 20, 10, text));
  EXPECT_EQ(boxed.GetPixelColor(20, 39 - 10).rgbBlue, 255);
  EXPECT_EQ(boxed.GetPixelColor(79, 0).rgbBlue, 0);

  // Palette pictures keep every untouched index.
  CxImage palette = Pattern(60, 30, 8);
  const CxImage before(palette);
  text.opaque = 0;
  ASSERT_TRUE(cximage_qt::DrawStringEx(palette, 0, 0, text));
  EXPECT_EQ(palette.GetPixelIndex(59, 0), before.GetPixelIndex(59, 0));
  text.text[0] = '\0';
  EXPECT_FALSE(cximage_qt::DrawStringEx(palette, 0, 0, text));
}

TEST(ImageKitQt, LogFontAndQFontCarryTheSameFace) {
  LOGFONT base{};
  base.lfCharSet = 238;
  base.lfPitchAndFamily = 34;
  std::strcpy(base.lfFaceName, "Arial");
  base.lfHeight = -20;
  base.lfWeight = 700;
  base.lfItalic = 1;
  base.lfQuality = 3;
  const QFont font = cximage_qt::FontFromLogFont(base);
  EXPECT_EQ(font.family(), QStringLiteral("Arial"));
  EXPECT_EQ(font.pixelSize(), 20);
  EXPECT_EQ(font.weight(), QFont::Bold);
  EXPECT_TRUE(font.italic());
  EXPECT_FALSE(font.underline());
  EXPECT_TRUE(font.styleStrategy() & QFont::NoAntialias);

  // Back: the record's other fields stay, the font's replace theirs.
  const LOGFONT back = cximage_qt::LogFontFromFont(font, base);
  EXPECT_EQ(std::memcmp(&back, &base, sizeof(LOGFONT)), 0);

  // A size in points (as font dialogs give) becomes pixels at 96 dpi; a face
  // too long for the record is cut on a character boundary.
  QFont points(QStringLiteral("Sans"));
  points.setPointSize(12);
  points.setFamily(QString(16, QChar(0x00E9)));  // 2 bytes each: 32 of 31
  points.setUnderline(true);
  const LOGFONT from_points = cximage_qt::LogFontFromFont(points, base);
  EXPECT_EQ(from_points.lfHeight, -16);
  EXPECT_EQ(from_points.lfWeight, 400);
  EXPECT_EQ(from_points.lfUnderline, 1);
  EXPECT_EQ(from_points.lfQuality, 0);
  EXPECT_EQ(from_points.lfCharSet, 238);
  EXPECT_EQ(std::strlen(from_points.lfFaceName), 30u);
  EXPECT_EQ(cximage_qt::FontFromLogFont(from_points).family(), QString(15, QChar(0x00E9)));
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
