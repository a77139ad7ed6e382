// Saving documents: lossless formats give the picture back, failures leave
// every existing file as it was and say why, and Save As proposes a name with
// one extension.
#include <unistd.h>

#include <QDir>
#include <QFileDevice>

#include "document_fixture.h"
#include "tests/imagekit/test_images.h"

namespace imaging::test {
namespace {

// These tests are about the files: the pictures are saved as a user who has
// switched the scale line off saves them, with nothing drawn in (saving with
// measurements has tests of its own).
class DocumentSaveTest : public DocumentTest {
 protected:
  // Tests call this in place of the fixture's own start. The base start runs first, and the
  // setting is then written through the reference that bShowScaleLine() returns, so it holds for
  // each save that follows in the test.
  void Start() {
    DocumentTest::Start();
    app->bShowScaleLine() = 0;
  }
};

// Compares what is seen, not how it is stored: colours are read through GetPixelColor, so two
// pictures of different bit depth or palette can still match. Alpha is left out of the reading and
// of the comparison.
bool SameColours(const CxImage& a, const CxImage& b) {
  // The sizes have to agree before the loops, which use the first picture's bounds to read from
  // both.
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
    return false;
  for (long y = 0; y < long(a.GetHeight()); ++y) {
    for (long x = 0; x < long(a.GetWidth()); ++x) {
      const RGBQUAD p = a.GetPixelColor(x, y, false);
      const RGBQUAD q = b.GetPixelColor(x, y, false);
      if (p.rgbRed != q.rgbRed || p.rgbGreen != q.rgbGreen || p.rgbBlue != q.rgbBlue)
        return false;
    }
  }
  return true;
}

TEST_F(DocumentSaveTest, LosslessFormatsGiveThePictureBack) {
  Start();
  const CxImage picture = imagekit_test::Pattern(37, 23, 24);
  CQvViewDoc* doc = OpenPicture(picture);
  // The capitals in "TGA" are deliberate input: the extension has to be recognised whatever its
  // case.
  for (const char* extension : {"bmp", "png", "tif", "TGA", "pcx", "ppm", "ras"}) {
    SCOPED_TRACE(extension);
    const QString path = Path(QStringLiteral("round.") + QLatin1String(extension));
    ASSERT_TRUE(doc->OnSaveDocument(path)) << MessageTexts().join('|').toStdString();
    // The second argument names no format, so the reader has to recognise the file for itself.
    const CxImage back(QFile::encodeName(path).constData(), 0);
    ASSERT_TRUE(back.IsValid()) << back.GetLastError();
    EXPECT_TRUE(SameColours(back, picture));
  }
  // Checked once after the loop: none of the seven saves may have put up a message, not even a
  // notice.
  EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join('|').toStdString();
  // The document's own picture is untouched by saving.
  EXPECT_EQ(Pixels(*doc->GetImage()), Pixels(picture));
}

TEST_F(DocumentSaveTest, AFailedSaveSaysWhyAndLeavesExistingFilesAlone) {
  Start();
  CQvViewDoc* doc = OpenPicture(imagekit_test::Pattern(8, 8, 24));
  const QByteArray kept("a file the user had before");
  // Each name is paired with the second line of the message it must give. A name without a dot has
  // an empty extension, so the quotes in its message are empty.
  const struct {
    const char* name;
    QString cause;
  } cases[] = {
      {"old.xyz", QStringLiteral("Orvex does not know the file type 'xyz'")},
      {"noextension", QStringLiteral("Orvex does not know the file type ''")},
      // Metafiles are read only: the kit refuses to encode one.
      {"old.wmf", QStringLiteral("Encode: format not supported")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = Path(QString::fromLatin1(c.name));
    // The file exists before the save, so a save that truncates it first and fails afterwards
    // would be caught by the comparison of its bytes below.
    ASSERT_TRUE(WriteBytes(path, kept));
    // Through Save As, whose dialog named the file.
    dialogs->AnswerFile(path);
    // The answer has to be queued before this command, which asks for the file name while it runs.
    frame()->ExecuteCommand(ui::res::ID_FILE_SAVE_AS);
    // The two-argument arg() fills both places in one pass, so a percent sign in the path cannot
    // be taken for a place marker.
    EXPECT_EQ(MessageTexts().back(), QStringLiteral("Cannot save %1:\n%2").arg(path, c.cause));
    EXPECT_EQ(ReadBytes(path), kept);
    // A failed Save As must not give the document the name that was chosen.
    EXPECT_EQ(doc->GetTitle(), QStringLiteral("Picture"));
  }
  // Places no file can be written to: the file and the system's reason, and
  // nothing written.
  ASSERT_TRUE(WriteBytes(Path(QStringLiteral("plain")), kept));
  // A folder with a picture's name: the extension is a known one, so the refusal has to come from
  // the file system and not from the choice of format.
  ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("taken.png")));
  const QString read_only = Path(QStringLiteral("read-only.png"));
  ASSERT_TRUE(WriteBytes(read_only, kept));
  // Only the file loses its write permission; its folder stays writable. Replacing a file by
  // renaming another over it needs permission on the folder alone, so a save done that way must
  // still respect the file's own mode.
  QFile::setPermissions(read_only, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
  const struct {
    QString path;
    QString cause;
  } places[] = {
      {Path(QStringLiteral("plain/x.png")), QStringLiteral("Not a directory")},
      {Path(QStringLiteral("missing/x.png")), QStringLiteral("No such file or directory")},
      {Path(QStringLiteral("taken.png")), QStringLiteral("Is a directory")},
      {read_only, QStringLiteral("Permission denied")},
      {QStringLiteral("/proc/orvex-test.png"), QStringLiteral("No such file or directory")},
  };
  for (const auto& place : places) {
    SCOPED_TRACE(place.path.toStdString());
    // These paths go straight to OnSaveDocument, without the dialog, so the message has to come
    // from the save itself.
    EXPECT_FALSE(doc->OnSaveDocument(place.path));
    EXPECT_EQ(MessageTexts().back(),
              QStringLiteral("Cannot save %1:\n%2").arg(place.path, place.cause));
  }
  // The folder must still be empty: nothing may be written inside it when its name is given as the
  // file.
  EXPECT_EQ(
      QDir(Path(QStringLiteral("taken.png"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
      QStringList());
  EXPECT_EQ(ReadBytes(read_only), kept);
  // Looks for leftovers with "tmp" in their name directly in the test's folder, after all the
  // failures so far.
  EXPECT_EQ(QDir(folder.path()).entryList(QStringList{QStringLiteral("*tmp*")}, QDir::AllEntries),
            QStringList());
  // Root is not held back by permission bits, so the locked folder would prove nothing there.
  if (geteuid() != 0) {
    const QString locked = Path(QStringLiteral("locked"));
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("locked")));
    // Read and execute let the folder be listed and entered, but without write no new entry can be
    // made in it.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(doc->OnSaveDocument(locked + QStringLiteral("/x.png")));
    EXPECT_EQ(MessageTexts().back(),
              QStringLiteral("Cannot save %1/x.png:\nPermission denied").arg(locked));
    EXPECT_TRUE(QDir(locked).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    // Write permission comes back so that the folder can be emptied at cleanup, even if a file did
    // land in it.
    QFile::setPermissions(locked,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
}

TEST_F(DocumentSaveTest, ATrueColourGifIsSavedAfterAWord) {
  Start();
  CQvViewDoc* doc = OpenPicture(imagekit_test::Pattern(9, 4, 24));
  const QString path = Path(QStringLiteral("colour.gif"));
  ASSERT_TRUE(doc->OnSaveDocument(path));
  ASSERT_FALSE(dialogs->shown().empty());
  // An OK button alone: the user is told, not asked, and the save goes ahead.
  EXPECT_EQ(dialogs->shown().back().type, ui::MB_OK | ui::MB_ICONINFORMATION);
  EXPECT_TRUE(MessageTexts().back().startsWith(
      QStringLiteral("The image will be saved as a true color GIF!\n")));
  const CxImage back(QFile::encodeName(path).constData(), 0);
  EXPECT_EQ(back.GetWidth(), 9u);
  // An 8-bit picture goes without a word.
  const int messages = int(MessageTexts().size());
  CQvViewDoc* palette = OpenPicture(imagekit_test::Pattern(9, 4, 8));
  ASSERT_TRUE(palette->OnSaveDocument(Path(QStringLiteral("palette.gif"))));
  // The count was taken after the first save, so an equal count means the 8-bit save added no
  // message.
  EXPECT_EQ(int(MessageTexts().size()), messages);
}

TEST_F(DocumentSaveTest, SaveAsProposesOneExtensionAndTakesTheNewName) {
  CxImage jpeg = imagekit_test::Smooth(16, 16);
  ASSERT_TRUE(SaveImage(jpeg, Path(QStringLiteral("a.jpg")), CXIMAGE_FORMAT_JPG));
  Start();
  OpenThroughTheMenu(Path(QStringLiteral("a.jpg")));
  // One document was there before the menu opened a.jpg, so a.jpg has index 1 and the three
  // pictures opened below get 2, 3 and 4, the indexes used in the table.
  ASSERT_EQ(documents().size(), 2u);
  CQvViewDoc* opened = LastDoc();

  CxImage bitmap = imagekit_test::Pattern(8, 8, 24);
  bitmap.SetType(CXIMAGE_FORMAT_BMP);
  OpenPicture(bitmap, QStringLiteral("Clipboard #1"));
  CxImage gif = imagekit_test::Pattern(8, 8, 8);
  gif.SetType(CXIMAGE_FORMAT_GIF);
  OpenPicture(gif, QStringLiteral("anim.gif (2)"));
  // No type is set here, unlike the two pictures above, so there is no extension to propose.
  CxImage unknown = imagekit_test::Pattern(8, 8, 8);
  OpenPicture(unknown, QStringLiteral("Captured Image 4"));

  // The extension follows the picture's type unless the name already ends in it: a.jpg stays as it
  // is, while "anim.gif (2)" ends in "(2)" and becomes "anim.gif (2).gif". The clipboard title is
  // replaced by UntitledImage.
  const struct {
    std::size_t document;
    QString proposed;
  } cases[] = {
      {1, Path(QStringLiteral("a.jpg"))},
      {2, QStringLiteral("UntitledImage.bmp")},
      {3, QStringLiteral("anim.gif (2).gif")},
      {4, QStringLiteral("Captured Image 4")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.proposed.toStdString());
    dialogs->CancelFile();
    // An empty path makes DoSave ask for a name. The cancelled dialog makes it return false, and
    // the request it recorded still shows the proposal.
    EXPECT_FALSE(Doc(c.document)->DoSave({}, true));
    EXPECT_EQ(dialogs->file_requests().back().file_name, c.proposed);
    EXPECT_FALSE(dialogs->file_requests().back().open);
  }

  // Saved under a new name, the document takes it.
  const QString copy = Path(QStringLiteral("copy.png"));
  dialogs->AnswerFile(copy);
  ASSERT_TRUE(opened->DoSave({}, true));
  EXPECT_EQ(opened->GetTitle(), QStringLiteral("copy.png"));
  EXPECT_EQ(opened->GetPathName(), QFileInfo(copy).absoluteFilePath());
  EXPECT_TRUE(QFile::exists(copy));
}

TEST_F(DocumentSaveTest, OnlySaveAsWritesAndOnlyWithAPicture) {
  Start();
  CQvViewDoc* start_page = Doc(0);
  // The fallback is the wrong answer on purpose: a command that nobody answers for yields true
  // here and fails the test, just as the false in the next check does.
  EXPECT_FALSE(start_page->QueryCommand(ui::res::ID_FILE_SAVE_AS).enabled().value_or(true));
  CQvViewDoc* doc = OpenPicture(imagekit_test::Pattern(8, 8, 24));
  EXPECT_TRUE(doc->QueryCommand(ui::res::ID_FILE_SAVE_AS).enabled().value_or(false));
  EXPECT_FALSE(doc->QueryCommand(ui::res::ID_FILE_SAVE).enabled().value_or(true));
  // Closing never asks about saving.
  doc->SetModifiedFlag(true);
  // The flag is set first because a document without changes could be closed without a question
  // anyway.
  EXPECT_TRUE(doc->SaveModified());
}

}  // namespace
}  // namespace imaging::test
