/*
 * Runs the program's commands as a user would and checks what comes out: documents and their
 * pixels, message boxes, and files read back with independent libraries. Most tests call Start
 * first, then send a command number to the main frame and look at the newest document or the last
 * message. Commands that write under a bare file name need a temporary current folder set up
 * beforehand. The single-instance tests start this same executable again with a switch, and where
 * this process has to answer the other one it keeps its event loop running while it waits. The
 * tests of the request format and of the lock need no main frame.
 */
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <atomic>
#include <optional>
#include <thread>

#include "app/running_instance.h"
#include "app/sample_images.h"
#include "app/single_instance.h"
#include "app_fixture.h"
#include "ui/framework/child_frame.h"
#include "ui/framework/local_request_server.h"
#include "ui/framework/view.h"
#include "ui/resources/resource_ids.h"
#include "ui/resources/string_table.h"

namespace app::test {
namespace {

using CommandsTest = AppTest;

// Runs the test with the current folder in a fresh temporary folder.
class InTemporaryFolder {
 public:
  // The members are set up in the order of their declaration, so the old folder is noted before
  // the current one changes.
  InTemporaryFolder() : previous_(QDir::currentPath()) { QDir::setCurrent(dir_.path()); }
  // This body runs before dir_ is destroyed, so the process has left the folder by the time it is
  // deleted.
  ~InTemporaryFolder() { QDir::setCurrent(previous_); }
  QString Path(const QString& name) const { return dir_.filePath(name); }

 private:
  QTemporaryDir dir_;
  QString previous_;
};

TEST_F(CommandsTest, TheTestPatternHoldsTheFormulasPixelsAndTitle) {
  Start();
  // A start value other than the usual one shows that the title takes the counter as it stands, 3,
  // and that the counter moves on to 4 afterwards.
  app->ImageTitleCounter = 3;
  ASSERT_TRUE(frame()->ExecuteCommand(32910));
  ASSERT_EQ(documents().size(), 2u);
  EXPECT_EQ(last_document()->GetTitle(), QStringLiteral("CreateFromArray Image 3"));
  EXPECT_EQ(app->ImageTitleCounter, 4);
  const CxImage* image = image_document(last_document())->GetImage();
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->GetWidth(), 256u);
  ASSERT_EQ(image->GetHeight(), 256u);
  ASSERT_TRUE(image->AlphaIsValid());
  // The buffer's row y is the kit's row y (no flip).
  for (int y : {0, 1, 2, 77, 128, 255}) {
    for (int x : {0, 1, 3, 100, 200, 255}) {
      // Halving rounds down, so the sampled points mix odd and even coordinates. At x = 3, y = 2
      // this gives b = 256 - 1 - 2 = 253 and c = 128 + 1 - 2 = 127, hence blue 2, green 128, red
      // 253 and alpha 127. At (0, 0) the first sum is 256 and wraps to 0.
      const int b = ((256 - (y + 1) / 2 - (x + 1) / 2) % 256 + 256) % 256;
      const int c = ((128 + y / 2 - (x + 1) / 2) % 256 + 256) % 256;
      const RGBQUAD pixel = image->GetPixelColor(x, y, false);
      SCOPED_TRACE(testing::Message() << x << "," << y);
      EXPECT_EQ(pixel.rgbBlue, 255 - b);
      EXPECT_EQ(pixel.rgbGreen, 255 - c);
      EXPECT_EQ(pixel.rgbRed, b);
      EXPECT_EQ(image->AlphaGet(x, y), c);
    }
  }
}

TEST_F(CommandsTest, EachSampleCommandOpensItsPictureUnderANumberedTitle) {
  Start();
  const struct {
    UINT command;
    const char* title;
    DWORD width;
  } cases[] = {
      {32773, "BITMAP Resource Image 1", 160}, {32780, "JPEG Resource Image 2", 320},
      {32781, "Icon Resource Image 3", 32},    {32782, "GIF Resource Image 4", 160},
      {32783, "PNG Resource Image 5", 128},    {32790, "TIF Resource Image 6", 200},
  };
  for (const auto& c : cases) {
    // The cases build on each other: all kinds of picture share one title counter, so the numbers
    // 1 to 6 hold only in this order and after a fresh start.
    ASSERT_TRUE(frame()->ExecuteCommand(c.command)) << c.command;
    EXPECT_EQ(last_document()->GetTitle(), QString::fromLatin1(c.title));
    const CxImage* image = image_document(last_document())->GetImage();
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->IsValid());
    EXPECT_EQ(image->GetWidth(), c.width);
  }
  // Six pictures and the start page.
  EXPECT_EQ(documents().size(), 7u);
  EXPECT_TRUE(MessageTexts().filter(QStringLiteral("Resource")).isEmpty());
}

TEST_F(CommandsTest, CloseAllLeavesOnlyTheStartPage) {
  Start();
  frame()->ExecuteCommand(32773);
  frame()->ExecuteCommand(32910);
  ASSERT_EQ(documents().size(), 3u);
  ASSERT_TRUE(frame()->ExecuteCommand(32791));
  Pump();
  ASSERT_EQ(documents().size(), 1u);
  EXPECT_TRUE(image_document(documents().front())->IsStartPage());
}

TEST_F(CommandsTest, TheStartPageStaysWhenTheUserClosesItButNotWhenTheProgramEnds) {
  Start();
  ui::Document* start_page = documents().front();
  ui::View* view = start_page->GetFirstView();
  ASSERT_NE(view, nullptr);
  // Closes the child frame itself, as its close button does, instead of sending a command. The
  // start page has to survive this and explain itself with string 1258.
  view->GetParentFrame()->close();
  Pump();
  ASSERT_EQ(documents().size(), 1u);
  EXPECT_EQ(MessageTexts().back(), ui::res::LoadString(1258));
  // The same document gives way once the main frame closes, so the refusal above must not keep the
  // program from ending.
  frame()->close();
  Pump();
  EXPECT_EQ(app->AppClosingFlag, 1);
  EXPECT_TRUE(documents().empty());
}

TEST_F(CommandsTest, ClosingADocumentBringsTheOneUsedLastForwardSoClosesRunInARow) {
  Start();
  ui::Document* start_page = documents().front();
  ASSERT_TRUE(frame()->ExecuteCommand(32773));
  ui::Document* first = last_document();
  ASSERT_TRUE(frame()->ExecuteCommand(32910));
  ui::Document* second = last_document();
  ASSERT_TRUE(frame()->ExecuteCommand(32910));
  ui::Document* third = last_document();
  Pump();
  // Used in the order: start page, second, first, third.
  for (ui::Document* doc : {second, first, third}) {
    // The order of use differs from the order of creation on purpose. After the third document
    // closes, creation order would bring the second forward, but order of use brings the first.
    frame()->MDIActivate(doc->GetFirstView()->GetParentFrame());
    Pump();
  }
  // Yields null when no child is active, so a wrong state shows up as a failed comparison and not
  // as a crash.
  const auto active = [this] {
    ui::ChildFrame* child = frame()->MDIGetActive();
    return child != nullptr ? child->GetActiveDocument() : nullptr;
  };
  ASSERT_EQ(active(), third);
  // Each File > Close closes the active document and brings forward the one
  // used before it, the start page last of all.
  for (ui::Document* next : {first, second, start_page}) {
    ASSERT_TRUE(frame()->ExecuteCommand(ui::res::ID_FILE_CLOSE));
    Pump();
    EXPECT_EQ(active(), next);
    // The frame's own idea of the active child and the current window of the MDI area are read
    // separately, because they could disagree after a close.
    auto* shown = dynamic_cast<ui::ChildFrame*>(frame()->MdiArea().currentSubWindow());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetActiveDocument(), next) << "the tab shown is the active one";
  }
  EXPECT_EQ(documents().size(), 1u);
  // The three closes used up the three pictures, so the start page was never asked to close and
  // its message must not appear.
  EXPECT_FALSE(MessageTexts().contains(ui::res::LoadString(1258)));
}

TEST_F(CommandsTest, TheMultiPageTiffHoldsThreePagesAndAFailedWriteIsReported) {
  // Declared before Start because the command writes to the bare name "multipage.tif", which lands
  // in whatever folder is current.
  InTemporaryFolder folder;
  Start();
  ASSERT_TRUE(frame()->ExecuteCommand(32857));
  EXPECT_EQ(MessageTexts().back(), QStringLiteral("file 'multipage.tif' saved to disk"));
  TIFF* tiff = TIFFOpen(QFile::encodeName(folder.Path("multipage.tif")).constData(), "r");
  ASSERT_NE(tiff, nullptr);
  EXPECT_EQ(TIFFNumberOfDirectories(tiff), 3);
  const uint32_t widths[] = {200, 160, 320};
  const uint16_t bits[] = {8, 8, 8};
  const uint16_t samples[] = {3, 1, 1};
  for (int page = 0; page < 3; ++page) {
    // Tags are read from the current directory only, so each page has to be selected before its
    // fields are fetched.
    ASSERT_TRUE(TIFFSetDirectory(tiff, static_cast<tdir_t>(page)));
    uint32_t width = 0;
    uint16_t bits_per_sample = 0;
    uint16_t samples_per_pixel = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    // The defaulted getter supplies the TIFF default when a tag is absent, where the plain one
    // would leave the 0 set above.
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits_per_sample);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples_per_pixel);
    EXPECT_EQ(width, widths[page]) << page;
    EXPECT_EQ(bits_per_sample, bits[page]) << page;
    EXPECT_EQ(samples_per_pixel, samples[page]) << page;
  }
  TIFFClose(tiff);

  // A folder in the way of the file: the write fails and says so.
  QFile::remove(folder.Path("multipage.tif"));
  // mkdir fails while a file has the same name, hence the removal first. A folder blocks the write
  // even for a privileged user, whom a read-only file would not stop.
  ASSERT_TRUE(QDir(folder.Path({})).mkdir(QStringLiteral("multipage.tif")));
  frame()->ExecuteCommand(32857);
  EXPECT_TRUE(MessageTexts().back().startsWith(QStringLiteral("file 'multipage.tif' not saved")))
      << MessageTexts().back().toStdString();
}

TEST_F(CommandsTest, TheAnimatedGifHasSevenFramesWithTheirDelaysLoopsAndComment) {
  InTemporaryFolder folder;
  Start();
  ASSERT_TRUE(frame()->ExecuteCommand(32861));
  EXPECT_EQ(MessageTexts().back(), QStringLiteral("file 'ani.gif' saved to disk"));
  int error = 0;
  GifFileType* gif =
      DGifOpenFileName(QFile::encodeName(folder.Path("ani.gif")).constData(), &error);
  ASSERT_NE(gif, nullptr);
  // Reads the whole file into memory, which fills SavedImages and the extension lists used below.
  ASSERT_EQ(DGifSlurp(gif), GIF_OK);
  ASSERT_EQ(gif->ImageCount, 7);
  // In hundredths of a second. The frames run there and back, 0 1 2 3 2 1 0, and the turning point
  // in the middle is held twice as long, 0.44 s.
  const int delays[] = {22, 22, 22, 44, 22, 22, 22};
  for (int i = 0; i < gif->ImageCount; ++i) {
    SCOPED_TRACE(i);
    GraphicsControlBlock control;
    // Fails for a frame without a graphics control block, so this also proves that each frame
    // brings its own.
    ASSERT_EQ(DGifSavedExtensionToGCB(gif, i, &control), GIF_OK);
    EXPECT_EQ(control.DelayTime, delays[i]);
    // Disposal 2 restores the background before the next frame, so with transparent pixels no
    // remains of the previous picture show through.
    EXPECT_EQ(control.DisposalMode, 2);
    EXPECT_NE(control.TransparentColor, NO_TRANSPARENT_COLOR);
    // Without a local colour map each frame uses the global palette. That is what makes comparing
    // raw palette indices between frames meaningful below.
    EXPECT_EQ(gif->SavedImages[i].ImageDesc.ColorMap, nullptr);
    EXPECT_EQ(gif->SavedImages[i].ImageDesc.Width, 160);
  }
  // Frames 0 and 6, 1 and 5, 2 and 4 are the same picture.
  const int size = 160 * 120;
  // Compares the first 160 * 120 = 19200 palette indices of two frames.
  auto same = [&](int a, int b) {
    return std::equal(gif->SavedImages[a].RasterBits, gif->SavedImages[a].RasterBits + size,
                      gif->SavedImages[b].RasterBits);
  };
  EXPECT_TRUE(same(0, 6));
  EXPECT_TRUE(same(1, 5));
  EXPECT_TRUE(same(2, 4));
  EXPECT_FALSE(same(0, 3));
  // The loop count and the comment travel in extension blocks.
  int loops = -1;
  std::string comment;
  auto scan = [&](const ExtensionBlock* blocks, int count) {
    for (int i = 0; i < count; ++i) {
      const ExtensionBlock& block = blocks[i];
      if (block.Function == COMMENT_EXT_FUNC_CODE)
        comment.assign(reinterpret_cast<const char*>(block.Bytes), block.ByteCount);
      if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
          std::string_view(reinterpret_cast<const char*>(block.Bytes), 11) == "NETSCAPE2.0" &&
          i + 1 < count && blocks[i + 1].ByteCount >= 3) {
        // The block after the "NETSCAPE2.0" name carries the data: one leading byte, then the loop
        // count with its low byte first. A count of 3 is stored as 3, 0 and read as 3 | (0 << 8).
        // If no such pair is found, loops stays -1 and the check fails.
        loops = blocks[i + 1].Bytes[1] | (blocks[i + 1].Bytes[2] << 8);
      }
    }
  };
  scan(gif->ExtensionBlocks, gif->ExtensionBlockCount);
  // giflib attaches an extension block to the image that follows it and leaves only those after
  // the last image on the file itself, so both places are searched.
  for (int i = 0; i < gif->ImageCount; ++i)
    scan(gif->SavedImages[i].ExtensionBlocks, gif->SavedImages[i].ExtensionBlockCount);
  EXPECT_EQ(loops, 3);
  EXPECT_EQ(comment, "Orvex");
  DGifCloseFile(gif, &error);
}

TEST_F(CommandsTest, AFileOnTheCommandLineOpensAfterTheStartPage) {
  InTemporaryFolder folder;
  QFile file(folder.Path("slide.png"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(SampleResource(QStringLiteral("137")));
  // Closed before Start so that the bytes are on disk when the program opens the file.
  file.close();
  Start({folder.Path("slide.png")});
  ASSERT_EQ(documents().size(), 2u);
  EXPECT_TRUE(image_document(documents()[0])->IsStartPage());
  EXPECT_EQ(documents()[1]->GetTitle(), QStringLiteral("slide.png"));
  EXPECT_EQ(frame()->GetActiveDocument(), documents()[1]);
}

// Takes what Help hands to the desktop instead of starting a viewer.
class OpenedUrls : public QObject {
  Q_OBJECT

 public:
  // The handler holds for the whole process and finds the slot by its name, so renaming Open means
  // changing this string too.
  OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
  // Without this, Qt would keep pointing to a destroyed object for later file URLs.
  ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
  QList<QUrl> urls;

 public slots:
  void Open(const QUrl& url) { urls << url; }
};

TEST_F(CommandsTest, TheManualIsBuiltBesideTheProgramAsAPdfOfManyPages) {
  QFile manual(QDir(QStringLiteral(ORVEX_PROGRAM_FOLDER)).filePath(QStringLiteral("Orvex7.pdf")));
  ASSERT_TRUE(manual.open(QIODevice::ReadOnly)) << manual.fileName().toStdString();
  const QByteArray pdf = manual.readAll();
  EXPECT_TRUE(pdf.startsWith("%PDF-"));
  EXPECT_TRUE(pdf.trimmed().endsWith("%%EOF"));
  // Counts page objects but not the page tree: "/Type /Page /Parent" matches, while "/Type /Pages"
  // is ruled out by the last character class.
  static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
  EXPECT_GE(QString::fromLatin1(pdf).count(page), 5);
}

TEST_F(CommandsTest, HelpOpensTheManualBesideTheProgramOrWhereItIsInstalled) {
  QTemporaryDir installed;
  ASSERT_TRUE(QDir(installed.path()).mkpath(QStringLiteral("bin")));
  ASSERT_TRUE(QDir(installed.path()).mkpath(QStringLiteral("share/doc/orvex")));
  const QString installed_manual = installed.filePath(QStringLiteral("share/doc/orvex/Orvex7.pdf"));
  // QFile::copy creates no folders, so the target path is made first. The layout has the manual in
  // share/doc/orvex next to bin, and the second case passes only bin.
  ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEX_PROGRAM_FOLDER "/Orvex7.pdf"), installed_manual));
  QTemporaryDir nowhere;
  const struct {
    QString program_folder;
    QString opens;  // empty: the box says that it failed
  } cases[] = {
      {QStringLiteral(ORVEX_PROGRAM_FOLDER),
       QFileInfo(QStringLiteral(ORVEX_PROGRAM_FOLDER "/Orvex7.pdf")).absoluteFilePath()},
      {installed.filePath(QStringLiteral("bin")), installed_manual},
      {nowhere.path(), {}},
  };
  Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program_folder.toStdString());
    OpenedUrls opened;
    // Messages pile up over the cases, so each case compares with the count before its own call.
    const qsizetype messages = MessageTexts().size();
    app->OpenHelpFrom(c.program_folder);
    if (c.opens.isEmpty()) {
      EXPECT_TRUE(opened.urls.isEmpty());
      ASSERT_EQ(MessageTexts().size(), messages + 1);
      EXPECT_EQ(MessageTexts().back(), QStringLiteral("Open the file of help failed!"));
    } else {
      EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(c.opens)});
      EXPECT_EQ(MessageTexts().size(), messages);
    }
  }
}

TEST_F(CommandsTest, AboutShowsItsBox) {
  Start();
  frame()->ExecuteCommand(ui::res::ID_APP_ABOUT);
  EXPECT_EQ(dialogs->shown().back().text, QStringLiteral("About Orvex"));
}

// Runs the test program as a second Orvex with these arguments, in that
// folder, while this process, the first Orvex, answers; its output.
QString RunSecondOrvex(const QStringList& arguments, const QString& folder = {}) {
  QProcess second;
  second.setWorkingDirectory(folder.isEmpty() ? QDir::currentPath() : folder);
  second.start(QCoreApplication::applicationFilePath(),
               QStringList{QStringLiteral("--second-instance")} + arguments);
  EXPECT_TRUE(second.waitForStarted(60000));
  // The second process waits for an answer from this one, so the event loop has to run here. A
  // blocking waitForFinished would leave the request unanswered.
  EXPECT_TRUE(PumpUntil([&] { return second.state() == QProcess::NotRunning; }, 60000));
  // The second process exits with 1 if it started, so this catches an Orvex that came up beside
  // the first.
  EXPECT_EQ(second.exitCode(), 0);
  return QString::fromUtf8(second.readAllStandardOutput());
}

TEST_F(CommandsTest, ASecondStartHandsItsFilesToTheFirstWhichBringsItsWindowToTheFront) {
  QTemporaryDir dir;
  for (const char* name : {"slide.png", "other slide.png"}) {
    QFile file(dir.filePath(QLatin1String(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(SampleResource(QStringLiteral("137")));
  }
  Start();
  // Minimised first, so that the checks below can tell whether the request really brought the
  // window back.
  frame()->showMinimized();
  // Names relative to the second start's folder reach the first one whole.
  const QString output =
      RunSecondOrvex({QStringLiteral("slide.png"), QStringLiteral("other slide.png")}, dir.path());
  EXPECT_TRUE(output.contains(QStringLiteral("started: 0"))) << output.toStdString();
  EXPECT_TRUE(output.contains(QStringLiteral("handed over: 1"))) << output.toStdString();
  EXPECT_FALSE(output.contains(QStringLiteral("message:"))) << output.toStdString();
  // The second process may end before this one has opened the files, so the test waits for the
  // start page and two pictures instead of checking at once.
  ASSERT_TRUE(PumpUntil([&] { return documents().size() == 3u; }));
  EXPECT_EQ(documents()[1]->GetPathName(), dir.filePath(QStringLiteral("slide.png")));
  EXPECT_EQ(documents()[2]->GetPathName(), dir.filePath(QStringLiteral("other slide.png")));
  EXPECT_FALSE(frame()->isMinimized());
  EXPECT_TRUE(frame()->isVisible());

  // Without files a second start only brings the first to the front.
  frame()->showMinimized();
  const QString bare = RunSecondOrvex({});
  EXPECT_TRUE(bare.contains(QStringLiteral("handed over: 1"))) << bare.toStdString();
  EXPECT_TRUE(PumpUntil([&] { return !frame()->isMinimized(); }));
  EXPECT_EQ(documents().size(), 3u);
  EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join('|').toStdString();
}

// A later start that arrives while this one is still starting (a question
// at start runs the event loop) waits until the start is done.
TEST_F(CommandsTest, FilesHandedOverWhileStartingOpenOnceTheStartIsDone) {
  QTemporaryDir dir;
  const QString picture = dir.filePath(QStringLiteral("early.png"));
  QFile file(picture);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(SampleResource(QStringLiteral("137")));
  file.close();
  // Put together step by step instead of through Start, because the files have to arrive between
  // construction and InitInstance.
  app = std::make_unique<CQvViewApp>();
  app->SetDocumentClasses(DocumentClasses());
  app->SetCameraLibrary(std::make_unique<FakeCameraLibrary>(cameras));
  // No start page exists yet, so the path has to be kept until InitInstance is done. The order
  // checked below, start page first, would break if it were opened right away.
  app->OnFilesHandedOver({picture});
  ASSERT_TRUE(app->InitInstance({QStringLiteral("/nosplash")}));
  ASSERT_EQ(documents().size(), 2u);
  EXPECT_TRUE(image_document(documents()[0])->IsStartPage());
  EXPECT_EQ(documents()[1]->GetPathName(), picture);
}

TEST_F(CommandsTest, TheRunningInstanceListensForTheUserAloneAndTakesOnlyWellFormedRequests) {
  QTemporaryDir dir;
  QFile file(dir.filePath(QStringLiteral("slide.png")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(SampleResource(QStringLiteral("137")));
  file.close();
  Start();
  const QString socket = app::RunningInstanceSocketPath();
  const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                    QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
  // Only the bits of the group and of others have to be clear; what the owner may do is left open.
  EXPECT_EQ(QFileInfo(socket).permissions() & others, QFile::Permissions());

  const QByteArray encoded = file.fileName().toUtf8().toPercentEncoding();
  QByteArray too_long = "open";
  // Grows by whole encoded names and stops at the first length above the limit, so the line keeps
  // the form of a proper request and is not refused for bad encoding.
  while (too_long.size() <= app::kMaxOpenRequestBytes)
    too_long += ' ' + encoded;
  // Several of these spoil a good request in one respect only: the capital letters, the doubled
  // space that leaves an empty name, and the verb "close". "open x%2" ends in the middle of an
  // escape.
  const QByteArray refused[] = {
      "open " + file.fileName().toUtf8(),  // not encoded
      "OPEN " + encoded,
      "open  " + encoded,
      "open x%2",
      "open slide.png",  // not absolute
      "close " + encoded,
      too_long,
  };
  for (const QByteArray& request : refused) {
    SCOPED_TRACE(request.left(40).toStdString());
    std::optional<QByteArray> answer;
    std::atomic<bool> done = false;
    // SendLocalRequest blocks until it has an answer or 30 seconds have passed, and the server
    // answers from this thread's event loop, so the client needs a thread of its own.
    std::thread client([&] {
      answer = ui::SendLocalRequest(socket, request, 30000);
      done = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return done.load(); }, 60000));
    // Joined before the answer is read, so the client thread has finished with the variable.
    client.join();
    // The answer to a line too long may be lost as the server hangs up.
    if (request.size() < app::kMaxOpenRequestBytes)
      EXPECT_EQ(answer, QByteArray("0"));
    else
      EXPECT_NE(answer, QByteArray("1"));
  }
  // Gives any file opening that was put off a chance to run before the documents are counted.
  Pump();
  EXPECT_EQ(documents().size(), 1u);
}

TEST(RunningInstance, RequestsCarryAnyPathAndOnlyWellFormedOnesAreRead) {
  const QStringList paths{QStringLiteral("/data/a b/slide.png"), QStringLiteral("/x/\u00e4%20.tif"),
                          QStringLiteral("/line\nbreak.png")};
  const QByteArray request = app::OpenFilesRequest(paths);
  EXPECT_FALSE(request.contains('\n'));
  // One space before each of the three paths. The space inside "a b" is encoded and does not
  // count, and a literal "%20" in a name has its percent sign encoded, so it does not come back as
  // a space.
  EXPECT_EQ(request.count(' '), 3);
  EXPECT_EQ(app::ParseOpenFilesRequest(request), paths);
  // A request without files is valid and gives an empty list, which differs from the nullopt of a
  // malformed line: a second start without files sends just this.
  EXPECT_EQ(app::ParseOpenFilesRequest("open"), QStringList());

  QByteArray too_many = "open";
  // Runs one step past kMaxFiles, so the line holds exactly one path too many.
  for (qsizetype i = 0; i <= app::kMaxFiles; ++i)
    too_many += " %2Fa";
  for (const QByteArray& line :
       {QByteArray("open %2Fa%00b"), QByteArray("open %2F%FF"), QByteArray("open %2"),
        QByteArray("open a"), QByteArray(""), QByteArray("open %2Fa "), too_many}) {
    // In order: an encoded null character, a byte that is not UTF-8, a cut escape, a relative
    // path, no verb, an empty name after the trailing space, and too many files.
    EXPECT_EQ(app::ParseOpenFilesRequest(line), std::nullopt) << line.left(40).toStdString();
  }
}

TEST(RunningInstance, AnOrvexThatCannotBeReachedIsSaidToRun) {
  // The holder has the lock but listens nowhere; a socket file that nobody
  // serves is left where the running Orvex would listen.
  QProcess holder;
  holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-lock")});
  // The holder prints its line only after trying for the lock, so once output arrives the outcome
  // is settled and the second start cannot get ahead of it.
  ASSERT_TRUE(holder.waitForReadyRead(60000));
  ASSERT_TRUE(holder.readAllStandardOutput().contains("held: 1"));
  QFile stale(app::RunningInstanceSocketPath());
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  stale.close();
  {
    // This test has no fixture, so it brings its own scripted dialogs; the message box would
    // otherwise wait for a user.
    ui::ScopedScriptedDialogs dialogs;
    CQvViewApp second;
    // Refused although the files could not be passed on: the lock alone decides that another Orvex
    // runs, and the failed hand-over turns into the message below.
    EXPECT_FALSE(second.InitInstance({QStringLiteral("slide.png")}));
    EXPECT_FALSE(second.HandedToRunningInstance());
    EXPECT_EQ(dialogs->MessageTexts(), QStringList{QStringLiteral("Orvex is running!")});
  }
  stale.remove();
  holder.kill();
  // Waits for the process to be gone, so that its lock does not disturb the tests that follow.
  ASSERT_TRUE(holder.waitForFinished(60000));
}

TEST(SingleInstance, TheLockOfAProcessThatDiedDoesNotBlockTheNextStart) {
  QProcess holder;
  holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-lock")});
  ASSERT_TRUE(holder.waitForReadyRead(60000));
  ASSERT_TRUE(holder.readAllStandardOutput().contains("held: 1"));
  {
    SingleInstance blocked;
    // While the holder lives its lock counts, which shows that the success at the end comes from
    // its death.
    EXPECT_FALSE(blocked.Acquire());
  }
  holder.kill();
  ASSERT_TRUE(holder.waitForFinished(60000));
  // A killed process runs no clean-up, so the lock file is still there. Without this check the
  // last step could pass merely because there was nothing to overcome.
  ASSERT_TRUE(QFile::exists(SingleInstance::LockPath()));
  SingleInstance next;
  EXPECT_TRUE(next.Acquire());
}

}  // namespace
}  // namespace app::test

#include "commands_test.moc"
