// Opening pictures as documents: by extension or content, failures that open
// nothing, multi-page files, the EXIF record, and snapshots the camera library
// wrote from the simulated colour camera.
#include <tiffio.h>

#include <unistd.h>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "camera_api/qvvcamera.h"
#include "document_fixture.h"
#include "sim/simulated_bus.h"
#include "tests/drivers/sim_clock.h"
#include "tests/imagekit/test_images.h"

namespace imaging::test {
namespace {

// An EXIF block (APP1) whose first directory names the camera's maker.
QByteArray ExifSegment(const char* make) {
  QByteArray tiff("II\x2a\x00\x08\x00\x00\x00", 8);
  const QByteArray text = QByteArray(make) + '\0';
  auto u16 = [&](int v) { tiff.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
  auto u32 = [&](int v) {
    u16(v & 0xFFFF);
    u16((v >> 16) & 0xFFFF);
  };
  u16(1);                 // one entry
  u16(0x010F);            // Make
  u16(2);                 // ASCII
  u32(int(text.size()));  // count
  u32(8 + 2 + 12 + 4);    // the text follows the directory
  u32(0);                 // no next directory
  tiff.append(text);
  const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
  const int length = int(payload.size()) + 2;
  return QByteArray("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + payload;
}

struct TiffPage {
  int width;
  int bits;  // 8, or 12 (which the kit cannot read)
};

bool WriteTiffPages(const QString& path, const std::vector<TiffPage>& pages) {
  TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
  if (tiff == nullptr)
    return false;
  for (const TiffPage& page : pages) {
    const int height = 6;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, page.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, page.bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
    std::vector<unsigned char> row((page.width * page.bits + 7) / 8, 0x5A);
    for (int y = 0; y < height; ++y)
      TIFFWriteScanline(tiff, row.data(), y, 0);
    TIFFWriteDirectory(tiff);
  }
  TIFFClose(tiff);
  return true;
}

class DocumentOpenTest : public DocumentTest {
 protected:
  QByteArray Png() const {
    std::vector<BYTE> bytes;
    CxImage image = imagekit_test::Pattern(7, 5, 24);
    image.Encode(bytes, CXIMAGE_FORMAT_PNG);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
  }
  QByteArray JpegWithExif() const {
    std::vector<BYTE> bytes;
    CxImage image = imagekit_test::Smooth(40, 30);
    image.Encode(bytes, CXIMAGE_FORMAT_JPG);
    const QByteArray jpeg(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    return jpeg.left(2) + ExifSegment("Orvex") + jpeg.mid(2);
  }
  int Tabs() const { return int(frame()->MdiArea().subWindowList().size()); }
  CQvViewDoc* DocTitled(const QString& title) const {
    for (ui::Document* d : documents()) {
      if (d->GetTitle() == title)
        return dynamic_cast<CQvViewDoc*>(d);
    }
    return nullptr;
  }
  // Waits until the document of the file's first page has read the others.
  void WaitForPages(const QString& title) const {
    CQvViewDoc* doc = DocTitled(title);
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !doc->IsReadingPages() && !doc->IsBusy(); }));
    Pump();
  }
};

TEST_F(DocumentOpenTest, NamesAndContentsOpenOrSayWhyNot) {
  ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("dir.x")));
  const QString kit_text =
      QStringLiteral("Cannot open %1:\nit is not a PNG file").arg(Path(QStringLiteral("bad.png")));
  const struct {
    const char* name;
    QByteArray bytes;
    bool opens;
    DWORD type;
    QString message;
  } cases[] = {
      {"a.JPG", JpegWithExif(), true, CXIMAGE_FORMAT_JPG, {}},
      {"picture", Png(), true, CXIMAGE_FORMAT_PNG, {}},
      {"dir.x/file", Png(), true, CXIMAGE_FORMAT_PNG, {}},
      {"bad.png", QByteArray("this is no picture at all"), false, 0, kit_text},
  };
  Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = Path(QString::fromLatin1(c.name));
    ASSERT_TRUE(WriteBytes(path, c.bytes));
    const std::size_t documents_before = documents().size();
    const int tabs_before = Tabs();
    const int messages_before = int(MessageTexts().size());
    OpenThroughTheMenu(path);
    if (!c.opens) {
      EXPECT_EQ(documents().size(), documents_before);
      EXPECT_EQ(Tabs(), tabs_before);
      ASSERT_EQ(MessageTexts().size(), messages_before + 1);
      EXPECT_EQ(MessageTexts().back(), c.message);
      continue;
    }
    ASSERT_EQ(documents().size(), documents_before + 1);
    EXPECT_EQ(int(MessageTexts().size()), messages_before);
    CQvViewDoc* doc = LastDoc();
    ASSERT_NE(doc->GetImage(), nullptr);
    EXPECT_EQ(doc->GetImage()->GetType(), c.type);
    EXPECT_EQ(doc->GetTitle(), QFileInfo(path).fileName());
  }
  // The JPEG's EXIF record is kept for the options dialog.
  CQvViewDoc* jpeg = Doc(1);
  EXPECT_TRUE(jpeg->exif.m_exifinfo.IsExif);
  EXPECT_STREQ(jpeg->exif.m_exifinfo.CameraMake, "Orvex");
  EXPECT_FALSE(Doc(2)->exif.m_exifinfo.IsExif);
}

// Every file that cannot be opened says which file and why: the system's
// reason, or what the file is instead of the picture its name promises.
TEST_F(DocumentOpenTest, EveryFailureNamesTheFileAndTheCause) {
  ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("x.png")));
  const QByteArray png = Png();
  const struct {
    const char* name;
    std::optional<QByteArray> bytes;  // none: no file is made
    QString cause;
  } cases[] = {
      {"absent.png", std::nullopt, QStringLiteral("No such file or directory")},
      {"x.png", std::nullopt, QStringLiteral("it is a folder")},
      {"empty.jpg", QByteArray(), QStringLiteral("the file is empty")},
      {"text.png", QByteArray("this is no picture at all"), QStringLiteral("it is not a PNG file")},
      {"text.tif", QByteArray(200, 'x'), QStringLiteral("it is not a TIFF file")},
      {"notes.dat", QByteArray(200, 'x'), QStringLiteral("it is not a picture of a known format")},
      {"cut.png", png.left(png.size() / 2), QStringLiteral("PNG: ")},
  };
  Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = Path(QString::fromLatin1(c.name));
    if (c.bytes) {
      ASSERT_TRUE(WriteBytes(path, *c.bytes));
    }
    const std::size_t documents_before = documents().size();
    const qsizetype messages_before = MessageTexts().size();
    EXPECT_EQ(app->OpenDocumentFile(path), nullptr);
    EXPECT_EQ(documents().size(), documents_before);
    ASSERT_EQ(MessageTexts().size(), messages_before + 1);
    const QString expected = QStringLiteral("Cannot open %1:\n%2").arg(path, c.cause);
    EXPECT_TRUE(MessageTexts().back().startsWith(expected)) << MessageTexts().back().toStdString();
  }
  if (geteuid() != 0) {
    const QString locked = Path(QStringLiteral("locked.png"));
    ASSERT_TRUE(WriteBytes(locked, png));
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    EXPECT_EQ(app->OpenDocumentFile(locked), nullptr);
    EXPECT_EQ(MessageTexts().back(),
              QStringLiteral("Cannot open %1:\nPermission denied").arg(locked));
  }
}

// A JPEG or GIF cut short opens with the rows it holds, and says that the
// picture is not whole.
TEST_F(DocumentOpenTest, APictureReadOnlyInPartSaysSo) {
  std::vector<BYTE> gif;
  CxImage pattern = imagekit_test::Pattern(60, 40, 8);
  ASSERT_TRUE(pattern.Encode(gif, CXIMAGE_FORMAT_GIF));
  std::vector<BYTE> big_jpeg;
  CxImage smooth = imagekit_test::Smooth(300, 200);
  ASSERT_TRUE(smooth.Encode(big_jpeg, CXIMAGE_FORMAT_JPG));
  const QByteArray jpeg(reinterpret_cast<const char*>(big_jpeg.data()), qsizetype(big_jpeg.size()));
  const struct {
    const char* name;
    QByteArray bytes;
    const char* format;
  } cases[] = {
      {"cut.jpg", jpeg.left(jpeg.size() * 2 / 3), "JPEG"},
      {"cut.gif", QByteArray(reinterpret_cast<const char*>(gif.data()), qsizetype(gif.size() / 2)),
       "GIF"},
  };
  Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = Path(QString::fromLatin1(c.name));
    ASSERT_TRUE(WriteBytes(path, c.bytes));
    const qsizetype messages_before = MessageTexts().size();
    OpenThroughTheMenu(path);
    ASSERT_EQ(MessageTexts().size(), messages_before + 1);
    EXPECT_EQ(MessageTexts().back(),
              QStringLiteral("%1 opened only in part:\n%2: the file is truncated: only the first "
                             "part of the picture could be read")
                  .arg(path, QLatin1String(c.format)));
    EXPECT_EQ(LastDoc()->GetTitle(), QString::fromLatin1(c.name));
  }
  // A whole file says nothing.
  const QString whole = Path(QStringLiteral("whole.jpg"));
  ASSERT_TRUE(WriteBytes(whole, jpeg));
  const qsizetype messages_before = MessageTexts().size();
  OpenThroughTheMenu(whole);
  EXPECT_EQ(MessageTexts().size(), messages_before);
}

TEST_F(DocumentOpenTest, TheStatusBarShowsSizeFormatAndTime) {
  const QString path = Path(QStringLiteral("a.JPG"));
  ASSERT_TRUE(WriteBytes(path, JpegWithExif()));
  Start();
  OpenThroughTheMenu(path);
  ASSERT_EQ(documents().size(), 2u);
  EXPECT_EQ(frame()->GetPaneText(4), QStringLiteral("(40x30x24)"));
  EXPECT_EQ(frame()->GetPaneText(3), QStringLiteral("JPG"));
  EXPECT_TRUE(frame()->GetPaneText(2).startsWith(QStringLiteral("Time (s): 0.")))
      << frame()->GetPaneText(2).toStdString();
  // Without a counter on the machine the time is -1.
  LastDoc()->SetTickCounter({[] { return std::int64_t{5}; }, 0});
  LastDoc()->TimeOperation(0);
  LastDoc()->TimeOperation(1);
  LastDoc()->UpdateStatusBar();
  EXPECT_EQ(frame()->GetPaneText(2), QStringLiteral("Time (s): -1.000"));
}

TEST_F(DocumentOpenTest, EveryPageOfAFileOpensWhenTheUserSaysSo) {
  const QString path = Path(QStringLiteral("pages.tif"));
  ASSERT_TRUE(WriteTiffPages(path, {{10, 8}, {20, 8}, {30, 8}}));
  Start();
  dialogs->AnswerMessageBox(ui::IDOK);
  OpenThroughTheMenu(path);
  EXPECT_EQ(MessageTexts().back(), QStringLiteral("File with 3 images. Read all?"));
  WaitForPages(QStringLiteral("pages.tif"));
  ASSERT_EQ(documents().size(), 4u);
  EXPECT_EQ(frame()->GetPaneText(0), QStringLiteral("Ready"));
  const struct {
    const char* title;
    DWORD width;
  } expected[] = {{"pages.tif", 10}, {"pages.tif (2)", 20}, {"pages.tif (3)", 30}};
  const std::vector<ui::Document*> open = documents();
  for (const auto& e : expected) {
    SCOPED_TRACE(e.title);
    auto it = std::find_if(open.begin(), open.end(), [&](ui::Document* d) {
      return d->GetTitle() == QLatin1String(e.title);
    });
    ASSERT_NE(it, open.end());
    EXPECT_EQ(image_document(*it)->GetImage()->GetWidth(), e.width);
  }

  // Cancel keeps the first page only (a second file: an open one is not
  // opened again).
  const QString copy = Path(QStringLiteral("copy.tif"));
  ASSERT_TRUE(QFile::copy(path, copy));
  dialogs->AnswerMessageBox(ui::IDCANCEL);
  OpenThroughTheMenu(copy);
  EXPECT_EQ(documents().size(), 5u);
  EXPECT_EQ(last_document()->GetTitle(), QStringLiteral("copy.tif"));
}

TEST_F(DocumentOpenTest, APageThatCannotBeReadOpensNoDocument) {
  const QString path = Path(QStringLiteral("broken.tif"));
  ASSERT_TRUE(WriteTiffPages(path, {{10, 8}, {20, 12}, {30, 8}}));
  Start();
  dialogs->AnswerMessageBox(ui::IDOK);
  OpenThroughTheMenu(path);
  WaitForPages(QStringLiteral("broken.tif"));
  QStringList titles;
  for (ui::Document* d : documents())
    titles << d->GetTitle();
  EXPECT_EQ(titles, (QStringList{QStringLiteral("Start Page"), QStringLiteral("broken.tif"),
                                 QStringLiteral("broken.tif (3)")}));
  for (ui::Document* d : documents()) {
    if (!image_document(d)->IsStartPage()) {
      EXPECT_TRUE(image_document(d)->GetImage()->IsValid());
    }
  }
}

// Page i of these files is 2 x 1 pixels whose grey level is i % 256, in an
// order no reader would make up.
QString NumberedPages(const QString& path, long count) {
  std::vector<CxImage> pages;
  pages.reserve(static_cast<std::size_t>(count));
  std::vector<CxImage*> pointers;
  for (long i = 0; i < count; ++i) {
    pages.emplace_back(2, 1, 8);
    pages.back().SetPixelIndex(0, 0, static_cast<BYTE>(i));
    pages.back().SetPixelIndex(1, 0, static_cast<BYTE>(i));
    pointers.push_back(&pages.back());
  }
  std::string error;
  CxImage::Save(QFile::encodeName(path).constData(), pointers, CXIMAGE_FORMAT_TIF, &error);
  return QString::fromStdString(error);
}

// The pages are read on the first page's document's worker; Escape stops the
// reading, and the pages read so far stay open, each with its own pixels.
TEST_F(DocumentOpenTest, EscapeStopsReadingPagesAndKeepsThoseRead) {
  const QString path = Path(QStringLiteral("stack.tif"));
  const long count = 400;
  ASSERT_EQ(NumberedPages(path, count), QString());
  Start();
  dialogs->AnswerMessageBox(ui::IDOK);
  OpenThroughTheMenu(path);
  EXPECT_EQ(MessageTexts().back(), QStringLiteral("File with 400 images. Read all?"));
  CQvViewDoc* first = DocTitled(QStringLiteral("stack.tif"));
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return documents().size() >= 6; }));
  ASSERT_TRUE(first->IsReadingPages());
  EXPECT_TRUE(first->IsBusy());
  EXPECT_TRUE(
      frame()->GetPaneText(0).startsWith(QStringLiteral("Reading the pages of stack.tif: ")))
      << frame()->GetPaneText(0).toStdString();
  const std::size_t at_escape = documents().size();
  QTest::keyClick(frame(), Qt::Key_Escape);
  WaitForPages(QStringLiteral("stack.tif"));
  // Only the few pages read ahead still open: with hundreds of tabs each
  // takes about a tenth of a second.
  EXPECT_LE(documents().size() - at_escape, 2u);
  const std::size_t opened = documents().size() - 2;  // the start page and the first page
  EXPECT_GE(opened, 4u);
  EXPECT_LT(opened, std::size_t(count - 1));
  EXPECT_EQ(frame()->GetPaneText(0),
            QStringLiteral("Stopped: %1 of 399 further pages of stack.tif opened").arg(opened));
  // Pages 2, 3 ... in order, none missing, each its own.
  for (std::size_t k = 0; k < opened; ++k) {
    ui::Document* d = documents()[k + 2];
    const long page = long(k) + 2;
    EXPECT_EQ(d->GetTitle(), QStringLiteral("stack.tif (%1)").arg(page));
    EXPECT_EQ(image_document(d)->GetImage()->GetPixelIndex(1, 0), BYTE(page - 1));
  }
  // Nothing more comes, and the first document works again.
  Pump();
  EXPECT_EQ(documents().size(), opened + 2);
  EXPECT_FALSE(first->IsBusy());
  EXPECT_TRUE(first->CanStartOperation());
}

// More pages than tabs can usefully show: the question says how many, and
// offers the first kMaxFrameDocuments.
TEST_F(DocumentOpenTest, AFileOfVeryManyPagesOffersItsFirstPages) {
  const QString path = Path(QStringLiteral("many.tif"));
  ASSERT_EQ(NumberedPages(path, 1234), QString());
  Start();
  // While the question is up, the first page shows behind it under its name.
  QString tab_behind;
  dialogs->AnswerMessageBox([&] {
    tab_behind = frame()->MdiArea().subWindowList().back()->windowTitle();
    return ui::IDCANCEL;
  });
  OpenThroughTheMenu(path);
  EXPECT_EQ(MessageTexts().back(), QStringLiteral("File with 1234 images. Read the first 1000?"));
  EXPECT_EQ(tab_behind, QStringLiteral("many.tif"));
  EXPECT_EQ(documents().size(), 2u);
  EXPECT_EQ(LastDoc()->GetImage()->GetNumFrames(), 1234);
}

// The simulated colour camera's frame, saved by the camera library as the
// camera window saves snapshots, then opened with File > Open.
TEST_F(DocumentOpenTest, SnapshotsOfTheSimulatedColourCameraOpen) {
  testing_support::SimClock clock;
  platform::ScopedClock scoped_clock(clock);
  sim::SimulatedBus::Instance().Select(sim::ParseModelName("xav"));
  ASSERT_EQ(QvVCamera_ReflashCamera(), 1);
  ASSERT_EQ(QvVCameraInit(0, nullptr, nullptr), 1);
  int width = 0, height = 0;
  ASSERT_EQ(QvVCameraGetImageSize(&width, &height), 1);
  std::vector<unsigned char> raw(std::size_t(width) * height * 2 + 512);
  std::vector<unsigned char> rgb(std::size_t(width) * height * 6);
  clock.Advance(1600);
  int grabbed = 0;
  for (int i = 0; i < 20 && grabbed != 1; ++i)
    grabbed = QvVCameraGrabFrame(raw.data());
  ASSERT_EQ(grabbed, 1);
  ASSERT_EQ(QvVCameraDecode(raw.data(), rgb.data(), width, height), 1);
  const QByteArray bmp = QFile::encodeName(Path(QStringLiteral("snap.bmp")));
  const QByteArray jpg = QFile::encodeName(Path(QStringLiteral("snap.jpg")));
  ASSERT_EQ(QvVCameraSave(2, bmp.constData(), rgb.data(), width, height), 1);
  ASSERT_EQ(QvVCameraSave(1, jpg.constData(), rgb.data(), width, height), 1);
  QvVCameraUnInit();
  QvVCamera_SetCamera(-1);
  sim::SimulatedBus::Instance().Select(sim::CameraModel::kNone);

  Start();
  OpenThroughTheMenu(QFile::decodeName(bmp));
  OpenThroughTheMenu(QFile::decodeName(jpg));
  ASSERT_EQ(documents().size(), 3u);
  const std::size_t frame_bytes = std::size_t(width) * height * 3;
  // The bitmap holds the frame as it is: rows bottom-up, blue first.
  const CxImage* exact = Doc(1)->GetImage();
  ASSERT_EQ(exact->GetWidth(), DWORD(width));
  ASSERT_EQ(exact->GetHeight(), DWORD(height));
  ASSERT_EQ(exact->GetBpp(), 24);
  EXPECT_TRUE(
      std::equal(rgb.begin(), rgb.begin() + std::ptrdiff_t(frame_bytes), exact->GetBits(0)));
  // The JPEG is the same picture within its compression.
  const CxImage* lossy = Doc(2)->GetImage();
  ASSERT_EQ(lossy->GetWidth(), DWORD(width));
  ASSERT_EQ(lossy->GetHeight(), DWORD(height));
  double difference = 0;
  for (std::size_t i = 0; i < frame_bytes; ++i)
    difference += std::abs(int(rgb[i]) - int(lossy->GetBits(0)[i]));
  EXPECT_LT(difference / double(frame_bytes), 4.0);
  EXPECT_EQ(frame()->GetPaneText(4), QStringLiteral("(2592x1944x24)"));
}

}  // namespace
}  // namespace imaging::test
