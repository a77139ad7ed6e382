// The dialogs that list documents (Combine, FFT): every picture document of
// the program in order, without the start page and without a document whose
// worker is busy with its picture.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "imagekit/qt/ximage_qt.h"
#include "imaging/algorithms/preview_sampling.h"
#include "imaging/dialogs/combine_dlg.h"
#include "imaging/dialogs/document_list.h"
#include "imaging/dialogs/fft_dlg.h"
#include "imaging/dialogs/mix_dlg.h"
#include "tests/imagekit/test_images.h"
#include "tests/imaging/dialogs/dialog_test_util.h"
#include "tests/imaging/document_fixture.h"

namespace imaging::test {
namespace {

// Runs the Combine, FFT and Mix dialogs over pictures opened in a started program and checks which
// documents their lists offer and what the dialogs hold after OK. A test opens its pictures first,
// then passes Run a step that works the open dialog by control id and returns the button to close
// it with. The results are read from the dialog object once Run has returned. The last test goes
// without a dialog and asks ListableDocuments directly while a worker is held inside an operation.
class DocumentLists : public DocumentTest {
 protected:
  // Callers name Dialog, as in Run<CFftDlg>(...), because it cannot be deduced from a lambda
  // passed for a std::function parameter.
  template <class Dialog>
  int Run(Dialog& dialog, std::function<int(Dialog&)> step) {
    return RunDialog(*dialogs, dialog, std::move(step));
  }

  // Two pictures besides whatever the program opened itself.
  void OpenTwo() {
    // Start comes before the pictures, and the pictures keep this order: the lists are expected in
    // the order of opening.
    Start();
    first = OpenPicture(imagekit_test::Pattern(32, 24, 24), QStringLiteral("first"));
    second = OpenPicture(imagekit_test::Pattern(16, 12, 8), QStringLiteral("second"));
  }

  // Null until OpenTwo has run; tests that open their own pictures leave both null.
  CQvViewDoc* first = nullptr;
  CQvViewDoc* second = nullptr;
};

TEST_F(DocumentLists, CombineListsThePicturesWithAlphaOnNone) {
  OpenTwo();
  CCombineDlg dialog;
  ASSERT_EQ(Run<CCombineDlg>(
                dialog,
                [](CCombineDlg& d) {
                  for (int id : {1010, 1011, 1012}) {
                    EXPECT_EQ(ListTexts(d, id), (QStringList{"first", "second"}));
                    EXPECT_EQ(List(d, id)->currentIndex(), 0);
                  }
                  // This list has (None) in front, so its indexes are one higher than in the other
                  // three: 1 is first, 2 is second.
                  EXPECT_EQ(ListTexts(d, 1013), (QStringList{"(None)", "first", "second"}));
                  EXPECT_EQ(List(d, 1013)->currentIndex(), 0);
                  EXPECT_EQ(ListTexts(d, 1014), (QStringList{"gray", "red", "green", "blue"}));
                  EXPECT_EQ(List(d, 1014)->currentIndex(), 1);
                  EXPECT_EQ(List(d, 1018)->currentIndex(), 2);
                  EXPECT_EQ(List(d, 1019)->currentIndex(), 3);
                  EXPECT_EQ(List(d, 1020)->currentIndex(), 0);
                  EXPECT_EQ(ListTexts(d, 1015), (QStringList{"RGB", "HSL", "YUV", "YIQ", "XYZ"}));
                  List(d, 1011)->setCurrentIndex(1);
                  List(d, 1013)->setCurrentIndex(2);
                  List(d, 1020)->setCurrentIndex(3);
                  List(d, 1015)->setCurrentIndex(2);
                  return ui::IDOK;
                }),
            ui::IDOK);
  // 1010 and 1012 stayed on index 0, hence first at places 0 and 2. Index 2 of the list with
  // (None) comes back as second.
  EXPECT_EQ(dialog.sources, (std::array<CQvViewDoc*, 4>{first, second, first, second}));
  EXPECT_EQ(dialog.channels, (std::array<int, 4>{1, 2, 3, 3}));
  EXPECT_EQ(dialog.colour_space, 2);
}

TEST_F(DocumentLists, FftIgnoresOkWithoutASourceAndReturnsTheChoice) {
  OpenTwo();
  CFftDlg dialog;
  ASSERT_EQ(
      Run<CFftDlg>(dialog,
                   [](CFftDlg& d) {
                     EXPECT_EQ(ListTexts(d, 1015), (QStringList{"(None)", "first", "second"}));
                     EXPECT_TRUE(Checked(d, 1004)) << "Force FFT on opening";
                     // Accepts by hand so that the step can see the dialog still open afterwards.
                     // The IDOK returned at the end succeeds because a source has been chosen by
                     // then.
                     d.accept();
                     EXPECT_TRUE(d.isVisible()) << "two (None): OK does nothing";
                     List(d, 1016)->setCurrentIndex(2);
                     Click(d, 1002);
                     Click(d, 1003);
                     return ui::IDOK;
                   }),
      ui::IDOK);
  EXPECT_TRUE(MessageTexts().isEmpty()) << "refused silently";
  // The real list stayed on (None), which comes back as null; one chosen source is enough for OK.
  EXPECT_EQ(dialog.real, nullptr);
  EXPECT_EQ(dialog.imaginary, second);
  EXPECT_EQ(dialog.direction, -1);
  EXPECT_TRUE(dialog.magnitude);
  EXPECT_TRUE(dialog.force_fft);
}

TEST_F(DocumentLists, MixWithOneDocumentTakesItAsBothAndPreviewsItsOperation) {
  Start();
  CQvViewDoc* only = OpenPicture(imagekit_test::Pattern(40, 30, 24), QStringLiteral("only"));
  CMixDlg dialog;
  ASSERT_EQ(Run<CMixDlg>(dialog,
                         [](CMixDlg& d) {
                           EXPECT_EQ(ListTexts(d, 1027), QStringList{"only"});
                           EXPECT_EQ(List(d, 1027)->currentIndex(), 0);
                           EXPECT_EQ(List(d, 1028)->currentIndex(), 0);
                           EXPECT_EQ(
                               ListTexts(d, 1029),
                               (QStringList{"OpAdd", "OpAnd", "OpXor", "OpOr", "OpScreen", "OpMask",
                                            "OpSrcCopy", "OpDstCopy", "OpSub", "OpSrcBlend"}));
                           EXPECT_EQ(List(d, 1029)->currentIndex(), 1) << "OpAnd";
                           // The item's data holds the operation's value, which need not be its
                           // row: OpScreen is in row 4 and has the value 9.
                           EXPECT_EQ(List(d, 1029)->itemData(4).toInt(), 9) << "OpScreen";
                           // A small picture is previewed at its own size, not enlarged.
                           EXPECT_EQ(d.PreviewPicture().size(), QSize(40, 30));
                           List(d, 1029)->setCurrentIndex(2);  // a picture xor itself: black
                           EXPECT_EQ(d.PreviewPicture().pixel(5, 5), qRgb(0, 0, 0));
                           return ui::IDOK;
                         }),
            ui::IDOK);
  EXPECT_EQ(dialog.source, only);
  EXPECT_EQ(dialog.destination, only);
  EXPECT_EQ(dialog.operation, OpXor);
}

TEST_F(DocumentLists, MixPreviewsTheReducedPicturesWithTheOffsetsScaled) {
  Start();
  CQvViewDoc* big = OpenPicture(imagekit_test::Pattern(800, 600, 24), QStringLiteral("big"));
  CQvViewDoc* small = OpenPicture(imagekit_test::Pattern(300, 100, 8), QStringLiteral("small"));
  // Scale 200 / 800: the source 75 x 25 at (25, 10) in the 200 x 150 preview,
  // both reduced by the previews' box filter.
  CxImage expected = imaging::Reduced(*big->GetImage(), 200, 150);
  CxImage source = imaging::Reduced(*small->GetImage(), 75, 25);
  // The offsets 100 and 43 typed below are divided by 4 like the sizes: 25, and 10.75 cut to 10.
  // Rounding to 11 would move the source by a row and fail the comparison.
  ASSERT_TRUE(expected.Mix(source, OpSub, 25, 10, false));
  const QImage reference = cximage_qt::ToQImage(expected);

  CMixDlg dialog;
  ASSERT_EQ(Run<CMixDlg>(dialog,
                         [&](CMixDlg& d) {
                           EXPECT_EQ(List(d, 1027)->currentIndex(), 1) << "Dst: the second";
                           EXPECT_EQ(List(d, 1028)->currentIndex(), 0) << "Src: the first";
                           List(d, 1027)->setCurrentIndex(0);
                           List(d, 1028)->setCurrentIndex(1);
                           List(d, 1029)->setCurrentIndex(8);
                           Put(d, 1000, QStringLiteral("100"));
                           Put(d, 1001, QStringLiteral("43"));
                           Click(d, 1030);
                           // QImage treats images of different formats as unequal, so both sides
                           // are brought to one format first.
                           EXPECT_EQ(d.PreviewPicture().convertToFormat(QImage::Format_RGB32),
                                     reference.convertToFormat(QImage::Format_RGB32));
                           // Clicked only after the comparison, because the reference was mixed
                           // with false as its last argument.
                           Click(d, 1002);
                           return ui::IDOK;
                         }),
            ui::IDOK);
  EXPECT_EQ(dialog.destination, big);
  EXPECT_EQ(dialog.source, small);
  EXPECT_EQ(dialog.operation, OpSub);
  EXPECT_EQ(dialog.x_offset, 100);
  EXPECT_EQ(dialog.y_offset, 43);
  EXPECT_TRUE(dialog.mix_alpha);
}

TEST_F(DocumentLists, TheStartPageAndBusyDocumentsAreNotListed) {
  constexpr UINT kHold = 40002;
  std::mutex mutex;
  std::condition_variable cv;
  bool running = false;
  bool released = false;
  // Holds the worker until released is set, which keeps first busy for as long as the test needs.
  // It uses locals of the test by reference, so it has to finish before the test returns.
  tables->AddOperation(kHold, [&](CxImage&, const ImageOpRequest&) {
    std::unique_lock lock(mutex);
    running = true;
    cv.notify_all();
    // The wait gives up the mutex while it sleeps, so the test thread can take it to set released.
    cv.wait(lock, [&] { return released; });
    return true;
  });
  OpenTwo();
  // Makes sure there is a start page to leave out; otherwise the comparison below would say
  // nothing about it.
  bool has_start_page = false;
  for (ui::Document* document : documents())
    has_start_page = has_start_page || AsImageDocument(document)->IsStartPage();
  EXPECT_TRUE(has_start_page) << "the program opens its start page";
  EXPECT_EQ(ListableDocuments(), (std::vector<CQvViewDoc*>{first, second}));

  ASSERT_TRUE(first->StartOperation(kHold));
  {
    std::unique_lock lock(mutex);
    // The predicate covers a worker that got there first: if running is already true, its
    // notification is not missed.
    cv.wait(lock, [&] { return running; });
  }
  // An EXPECT and not an ASSERT, since returning here would leave the worker waiting on locals
  // that are gone.
  EXPECT_EQ(ListableDocuments(), (std::vector<CQvViewDoc*>{second}));
  {
    std::lock_guard lock(mutex);
    released = true;
  }
  cv.notify_all();
  // The list is read again only once the document is no longer busy; first then returns to its old
  // place ahead of second.
  ASSERT_TRUE(PumpUntil([&] { return !first->IsBusy(); }));
  EXPECT_EQ(ListableDocuments(), (std::vector<CQvViewDoc*>{first, second}));
}

}  // namespace
}  // namespace imaging::test
