// Undo and Redo of a document, and what a document refuses while an
// operation runs on its worker.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "document_fixture.h"
#include "tests/imagekit/test_images.h"

namespace imaging::test {
namespace {

using DocumentUndoTest = DocumentTest;

constexpr UINT kUndo = ui::res::ID_EDIT_UNDO;
constexpr UINT kRedo = ui::res::ID_EDIT_REDO;

// Everything undo must bring back: pixels, palette, alpha, selection and
// transparency.
struct State {
  // The whole block from GetDIB(), GetSize() bytes long, so header and palette are compared along
  // with the pixels.
  std::vector<BYTE> pixels;
  std::vector<BYTE> alpha;
  std::vector<BYTE> selection;
  long trans_index;
  // Compares member by member. A missing alpha or selection is an empty vector, so gaining or
  // losing one counts as a difference too.
  bool operator==(const State&) const = default;
};

// Copies the bytes, so a state stays valid after the picture changes. Alpha and selection hold one
// byte per pixel without padding, while DIB rows are padded to four bytes: at 7x5 in 24 bits a
// plane has 35 bytes and a pixel row 24.
State StateOf(CxImage& image) {
  const std::size_t n = std::size_t(image.GetWidth()) * image.GetHeight();
  State s{{image.GetDIB(), image.GetDIB() + image.GetSize()}, {}, {}, image.GetTransIndex()};
  if (image.AlphaIsValid())
    s.alpha.assign(image.AlphaGetPointer(), image.AlphaGetPointer() + n);
  if (image.SelectionIsValid())
    s.selection.assign(image.SelectionGetPointer(), image.SelectionGetPointer() + n);
  return s;
}

// A command that nobody answers for counts as disabled.
bool Enabled(ui::CommandTarget& target, UINT id) {
  return target.QueryCommand(id).enabled().value_or(false);
}

// PushUndo stores the picture as it is before the change, so the nine pushes hold the original and
// then the values 1 to 8. With room for eight the original is dropped, and eight undos end at 1.
TEST_F(DocumentUndoTest, NineStepsKeepEightAndANewStepDropsRedo) {
  Start();
  CQvViewDoc* doc = OpenPicture(imagekit_test::Pattern(6, 6, 8));
  for (BYTE step = 1; step <= 9; ++step) {
    doc->PushUndo();
    doc->GetImage()->SetPixelIndex(0, 0, step);
  }
  EXPECT_EQ(doc->QueryCommand(kUndo).text(), QStringLiteral("Undo (8)\tCtrl+Z"));
  for (int i = 8; i >= 1; --i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(Enabled(*doc, kUndo));
    ASSERT_TRUE(doc->ExecuteCommand(kUndo));
  }
  EXPECT_FALSE(Enabled(*doc, kUndo));
  EXPECT_EQ(doc->QueryCommand(kUndo).text(), QStringLiteral("Undo (0)\tCtrl+Z"));
  EXPECT_EQ(doc->GetImage()->GetPixelIndex(0, 0), 1);

  ASSERT_TRUE(doc->ExecuteCommand(kRedo));
  ASSERT_TRUE(doc->ExecuteCommand(kRedo));
  // Two redos go from 1 through 2 to 3 and leave two undo steps, so the push below makes three.
  EXPECT_EQ(doc->GetImage()->GetPixelIndex(0, 0), 3);
  EXPECT_TRUE(Enabled(*doc, kRedo));
  doc->PushUndo();
  EXPECT_FALSE(Enabled(*doc, kRedo));
  EXPECT_EQ(doc->QueryCommand(kUndo).text(), QStringLiteral("Undo (3)\tCtrl+Z"));
}

TEST_F(DocumentUndoTest, UndoAndRedoRestoreEverythingByteForByte) {
  constexpr UINT kChangeAll = 40001;
  // Touches each part that State records, so an undo that forgets one of them shows up as a
  // difference.
  tables->AddOperation(kChangeAll, [](CxImage& image, const ImageOpRequest&) {
    image.Negative();
    image.AlphaInvert();
    image.SelectionClear();
    image.SelectionAddRect({0, 2, 1, 0});
    image.SetTransIndex(-1);
    return true;
  });
  Start();
  CxImage picture = imagekit_test::Pattern(7, 5, 24);
  picture.AlphaCreate();
  picture.AlphaSet(2, 3, 9);
  picture.SelectionCreate();
  picture.SelectionAddRect({3, 4, 5, 1});
  picture.SetTransIndex(0);
  picture.SetTransColor({1, 2, 3, 0});
  CQvViewDoc* doc = OpenPicture(picture);
  const State before = StateOf(*doc->GetImage());

  ASSERT_TRUE(Enabled(*doc, kChangeAll));
  ASSERT_TRUE(doc->ExecuteCommand(kChangeAll));
  // The operation runs on a worker, so the picture may only be read once the document is ready
  // again.
  ASSERT_TRUE(app::test::PumpUntil([&] { return doc->CanStartOperation(); }));
  const State after = StateOf(*doc->GetImage());
  // Without a real change, the undo and redo checks below would pass while proving nothing.
  ASSERT_NE(after, before);

  ASSERT_TRUE(doc->ExecuteCommand(kUndo));
  EXPECT_EQ(StateOf(*doc->GetImage()), before);
  ASSERT_TRUE(doc->ExecuteCommand(kRedo));
  EXPECT_EQ(StateOf(*doc->GetImage()), after);
}

// An operation that holds the document busy until the test lets it go.
class DocumentBusyTest : public DocumentTest {
 protected:
  static constexpr UINT kHold = 40002;
  static constexpr UINT kUntilEscape = 40003;

  DocumentBusyTest() {
    // Runs on the worker: it reports that it has started, then waits for the test. The wait's
    // result is ignored, so after ten seconds it goes on by itself. Fifty negatives are an even
    // number and leave the picture as it was.
    tables->AddOperation(kHold, [this](CxImage& image, const ImageOpRequest&) {
      Signal(running);
      Await(released);
      // Changes the picture right up to the end, so that a reader on the
      // user-interface thread would race with it.
      for (int i = 0; i < 50; ++i)
        image.Negative();
      return true;
    });
    // Ends only when the picture's escape value is set. It has no time limit, so a close that
    // fails to set the value hangs the test.
    tables->AddOperation(kUntilEscape, [this](CxImage& image, const ImageOpRequest&) {
      Signal(running);
      while (image.GetEscape() == 0)
        std::this_thread::yield();
      saw_escape = true;
      return false;
    });
  }
  // The flag changes under the mutex, so a waiter cannot miss it between testing the flag and
  // going to sleep.
  void Signal(bool& flag) {
    {
      std::lock_guard lock(mutex);
      flag = true;
    }
    cv.notify_all();
  }
  // Returns at once if the flag is already set, and false after ten seconds, so that a broken test
  // fails instead of hanging.
  bool Await(bool& flag) {
    std::unique_lock lock(mutex);
    return cv.wait_for(lock, std::chrono::seconds(10), [&] { return flag; });
  }

  std::mutex mutex;
  std::condition_variable cv;
  bool running = false;
  bool released = false;
  // Atomic because the worker writes it and the test reads it without taking the mutex.
  std::atomic<bool> saw_escape{false};
};

TEST_F(DocumentBusyTest, ABusyDocumentRefusesWhatWouldTouchItsPicture) {
  Start();
  CQvViewDoc* doc = OpenPicture(imagekit_test::Pattern(64, 48, 24));
  doc->PushUndo();
  doc->GetImage()->Negative();
  doc->PushUndo();
  ASSERT_TRUE(doc->ExecuteCommand(kUndo));  // one undo and one redo step
  doc->UpdateStatusBar();

  ASSERT_TRUE(doc->ExecuteCommand(kHold));
  // From here on the worker is surely inside the operation, so the refusals below are not a matter
  // of timing.
  ASSERT_TRUE(Await(running));
  EXPECT_TRUE(doc->IsBusy());
  for (UINT id : {kUndo, kRedo, UINT(ui::res::ID_FILE_SAVE_AS), kHold}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(Enabled(*doc, id));
    EXPECT_FALSE(doc->ExecuteCommand(id));
  }
  // Handlers reached without the update pass refuse as well.
  doc->OnEditUndo();
  doc->OnEditRedo();
  EXPECT_FALSE(doc->DoSave(Path(QStringLiteral("busy.png")), true));
  EXPECT_FALSE(doc->OnSaveDocument(Path(QStringLiteral("busy.png"))));
  EXPECT_FALSE(QFile::exists(Path(QStringLiteral("busy.png"))));
  EXPECT_FALSE(doc->StartOperation(kHold));
  CxImage* image = doc->GetImage();
  doc->SetImage(std::make_unique<CxImage>(imagekit_test::Pattern(2, 2, 8)));
  // The same pointer as before: SetImage must drop the new picture, since the worker is still
  // using the old one.
  EXPECT_EQ(doc->GetImage(), image);
  // The status bar keeps what it knew; the undo label its last count.
  doc->UpdateStatusBar();
  EXPECT_EQ(frame()->GetPaneText(4), QStringLiteral("(64x48x24)"));
  // One undo step was left before the operation. The step the operation adds for itself shows only
  // after it ends, when the label goes to 2.
  EXPECT_EQ(doc->QueryCommand(kUndo).text(), QStringLiteral("Undo (1)\tCtrl+Z"));

  Signal(released);
  ASSERT_TRUE(app::test::PumpUntil([&] { return doc->CanStartOperation(); }));
  EXPECT_FALSE(doc->IsBusy());
  EXPECT_TRUE(Enabled(*doc, kUndo));
  EXPECT_EQ(doc->QueryCommand(kUndo).text(), QStringLiteral("Undo (2)\tCtrl+Z"));
  // The operation's own step dropped the redo step.
  EXPECT_FALSE(Enabled(*doc, kRedo));
}

TEST_F(DocumentBusyTest, ClosingDuringALongOperationReturnsOnceItStopped) {
  Start();
  CQvViewDoc* doc = OpenPicture(imagekit_test::Pattern(64, 48, 24));
  ASSERT_TRUE(doc->ExecuteCommand(kUntilEscape));
  ASSERT_TRUE(Await(running));
  const std::size_t open = documents().size();
  doc->OnCloseDocument();
  // Checked without pumping messages in between: the worker sets this just before it returns, so
  // OnCloseDocument must have waited for it.
  EXPECT_TRUE(saw_escape);
  EXPECT_EQ(documents().size(), open - 1);
  // Lets messages still queued by the close run before the fixture is taken down.
  app::test::Pump();
}

}  // namespace
}  // namespace imaging::test
