// The image document's commands through the program: which are enabled on
// which pictures, undo after each of them, the view and tool commands, and
// the commands that make new documents. Dialogs are scripted through the
// tables' hooks; the worker's waits run on a clock that does not wait.
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

#include "document_fixture.h"
#include "imaging/core/algorithm_commands.h"
#include "imaging/core/command_ids.h"
#include "imaging/core/direct_operations.h"
#include "imaging/core/worker_commands.h"
#include "imaging/widgets/register_commands.h"
#include "platform/clock.h"
#include "tests/imagekit/test_images.h"
#include "ui/framework/command_bars.h"
#include "ui/framework/framework_ids.h"
#include "ui/framework/message_window.h"
#include "ui/framework/window_messages.h"

namespace imaging::test {
namespace {

namespace id = command;

// The worker's wait before the end passes at once; a progress poll lasts
// until the worker's next change or 10 real milliseconds, so that the
// watcher's messages about a held operation do not outrun the painting they
// cause.
class InstantClock : public platform::Clock {
 public:
  // The time is atomic because the worker and the test's thread may both use the clock without
  // sharing a lock.
  std::uint64_t NowMs() const override { return now_.load(); }
  // Sleeping only moves the clock forward by the time asked for and returns at once.
  void SleepMs(std::uint64_t ms) override { now_ += ms; }
  bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                 std::uint64_t deadline_ms, const std::function<bool()>& done) override {
    // Really waits only if the condition is still open and the deadline is at least one progress
    // poll ahead. Shorter waits pass straight through.
    if (!done() && deadline_ms - now_.load() >= ImageWorker::kProgressPollMs)
      cv.wait_for(lock, std::chrono::milliseconds(10));
    // The clock jumps to the deadline even if the condition came true sooner, so a caller that
    // compares the time with its deadline sees it reached. It is not set back.
    if (now_.load() < deadline_ms)
      now_ = deadline_ms;
    // The condition is asked again after the wait, with the lock held, so a change made during the
    // wait counts.
    return done();
  }

 private:
  std::atomic<std::uint64_t> now_{0};
};

// Everything undo must bring back.
struct State {
  std::vector<BYTE> pixels;  // header, palette and rows
  std::vector<BYTE> alpha;
  std::vector<BYTE> selection;
  long trans_index = -1;
  bool alpha_palette = true;
  BYTE alpha_max = 255;
  // Compares each member, including the lengths of the vectors. An alpha plane that is absent is
  // empty and so differs from one that is present but all zero.
  bool operator==(const State&) const = default;
};

// Copies the image's bytes out, so that the result stays the same when a command later changes or
// replaces the picture.
State StateOf(CxImage& image) {
  // The alpha and selection planes have one byte for each pixel and no row padding, unlike the
  // rows within the DIB.
  const std::size_t n = std::size_t(image.GetWidth()) * image.GetHeight();
  State s{{image.GetDIB(), image.GetDIB() + image.GetSize()},
          {},
          {},
          image.GetTransIndex(),
          image.AlphaPaletteIsEnabled(),
          image.AlphaGetMax()};
  // A plane is read only if the image says it has one; otherwise its vector stays empty.
  if (image.AlphaIsValid())
    s.alpha.assign(image.AlphaGetPointer(), image.AlphaGetPointer() + n);
  if (image.SelectionIsValid())
    s.selection.assign(image.SelectionGetPointer(), image.SelectionGetPointer() + n);
  return s;
}

// The start page's list with a window that records its commands.
class RecordingList : public StandInStartPageList, public ui::MessageWindow {
 public:
  // Commands meant for the start page's list are sent to this window, which is how they end up in
  // the record below.
  HWND CommandWindow() const override { return GetSafeHwnd(); }
  LRESULT WindowProc(const platform::Message& message) override {
    // Other messages are swallowed without being recorded, so tests can compare the whole list of
    // commands exactly.
    if (message.msg == ui::WM_COMMAND)
      commands.push_back(static_cast<UINT>(message.wParam));
    return 0;
  }
  std::vector<UINT> commands;
};

class DocumentCommandsTest : public DocumentTest {
 protected:
  DocumentCommandsTest() {
    // The real commands have to be registered first, because the loop below fills in only the
    // operations that are still absent.
    RegisterDocumentCommands(*tables);
    // Any command still without an operation gets a stand-in, so that the
    // rules are what is tested.
    for (const WorkerCommand& worker : WorkerCommands()) {
      if (tables->Operation(worker.id) == nullptr)
        tables->AddOperation(
            worker.id, [](CxImage& image, const ImageOpRequest&) { return image.Negative(); });
      // Dialogs are replaced even where a real one is registered, since a real one would wait for
      // a user. The id is captured by value because the loop's variable is gone when the dialog
      // runs.
      if (worker.needs_dialog) {
        tables->AddDialog(worker.id, [this, command = worker.id](QWidget*, CQvViewDoc&) {
          ++dialogs_run[command];
          // No entry in params means Cancel. The contains check has to come first: operator[]
          // alone would insert an empty entry and turn each Cancel into an OK.
          return params.contains(command) ? std::optional(params[command]) : std::nullopt;
        });
      }
    }
    // An operation that reports its start and then parks the worker until LetGo, which keeps a
    // document busy for as long as a test needs.
    tables->AddOperation(kHold, [this](CxImage&, const ImageOpRequest&) {
      std::unique_lock lock(mutex);
      holding = true;
      cv.notify_all();
      // The released flag is not reset, so after one LetGo a further hold in the same test would
      // run straight through.
      cv.wait(lock, [this] { return released; });
      return true;
    });
    CommandDialogs& hooks = tables->command_dialogs;
    // The hooks follow one pattern: note what the dialog was opened with, then hand back the
    // test's optional answer. An empty optional stands for Cancel.
    hooks.opacity = [this](QWidget*, BYTE level) {
      opacity_start = level;
      return opacity;
    };
    hooks.repair = [this](QWidget*, const RepairValues&) { return repair; };
    hooks.palette = [this](QWidget*, const PaletteEdit& start) {
      palette_start = start.entries;
      return palette;
    };
    hooks.options = [this](QWidget*, const ImageOptions& start, const CxImageJPG&) {
      options_start = start;
      return options;
    };
    // This dialog edits the caller's text record in place, so on Cancel it has to return before
    // touching it.
    hooks.place_text = [this](QWidget*, CXTEXTINFO& text) {
      if (!text_ok)
        return false;
      std::strcpy(text.text, "placed");
      return true;
    };
    hooks.combine = [this](QWidget*, CQvViewDoc&) { return combine; };
    hooks.fft = [this](QWidget*, CQvViewDoc&) { return fft; };
    hooks.mix = [this](QWidget*, CQvViewDoc&) { return mix; };
    hooks.jpeg_compression = [this](QWidget*, int quality) {
      jpeg_start = quality;
      return jpeg;
    };
  }

  void ConfigureWindows(ProgramWindows& windows) override {
    windows.make_magnifier = [this](QWidget*) {
      ++magnifiers_made;
      return std::make_unique<QWidget>();
    };
    auto made = std::make_unique<RecordingList>();
    // The program takes ownership of the list in the next line; the raw pointer stays usable for
    // the test only while the program keeps it.
    list = made.get();
    app->SetStartPageList(std::move(made));
  }

  CQvViewApp::DocumentClasses DocumentClasses() override {
    CQvViewApp::DocumentClasses classes = app::ImageDocumentClasses(app->DocumentHost(), tables);
    // The lambda holds a copy of the original factory, taken before the assignment replaces it.
    // Calling classes.make_document from inside would lead back to this same lambda.
    classes.make_document = [this,
                             make = classes.make_document]() -> std::unique_ptr<ui::Document> {
      // The flag is read at each call, so a test can open its pictures first and refuse documents
      // afterwards.
      if (refuse_documents)
        return nullptr;
      return make();
    };
    return classes;
  }

  bool Enabled(ui::CommandTarget& target, UINT command) {
    // A command that nobody answers for has no enabled state and counts as disabled.
    return target.QueryCommand(command).enabled().value_or(false);
  }
  int Checked(ui::CommandTarget& target, UINT command) {
    // -1 means that no check state was given at all, which is different from 0 for unchecked.
    return target.QueryCommand(command).checked().value_or(-1);
  }
  // Runs the command as a key would, and waits for its worker to end.
  void Execute(CQvViewDoc* doc, UINT command) {
    doc->ExecuteCommand(command);
    // A command that starts no worker satisfies this at once. The extra Pump afterwards handles
    // messages that are still queued when the worker has ended. A failed ASSERT leaves only this
    // function, not the calling test.
    ASSERT_TRUE(app::test::PumpUntil([&] { return doc->CanStartOperation(); }));
    Pump();
  }
  void Hold(CQvViewDoc* doc) {
    ASSERT_TRUE(doc->ExecuteCommand(kHold));
    // Waits until the worker is really inside the operation, not just started, so what follows
    // tests a busy document. The limit is ten real seconds, as the instant clock plays no part in
    // this wait.
    std::unique_lock lock(mutex);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [this] { return holding; }));
  }
  void LetGo(CQvViewDoc* doc) {
    {
      // The flag changes under the mutex. Otherwise the worker could test it, find it false and
      // miss the notification before it goes to sleep.
      std::lock_guard lock(mutex);
      released = true;
    }
    cv.notify_all();
    // The document is busy until the end of the operation has been handled on this thread, so
    // messages are pumped until it can start another.
    ASSERT_TRUE(app::test::PumpUntil([&] { return doc->CanStartOperation(); }));
  }
  // Titles come in the order of opening. The start page is 0 and the first picture 1, which is why
  // tests skip two entries with mid(2).
  QStringList Titles() const {
    QStringList titles;
    for (ui::Document* d : documents())
      titles << d->GetTitle();
    return titles;
  }
  QComboBox* ZoomBox() const {
    return qobject_cast<QComboBox*>(
        frame()->Bars().ToolBarWidget(ui::res::IDR_MAINFRAME, id::kZoomBox));
  }

  static constexpr UINT kHold = 40010;
  // Declared before its scope object, so that the scope is undone first and the program never
  // points at a destroyed clock through it.
  InstantClock clock;
  platform::ScopedClock clock_scope{clock};
  // Answers for the worker commands' dialogs by command id; erasing an entry makes that dialog
  // cancel.
  std::map<UINT, OperationParams> params;
  std::map<UINT, int> dialogs_run;
  std::optional<BYTE> opacity;
  BYTE opacity_start = 0;
  std::optional<RepairValues> repair;
  std::optional<PaletteEdit> palette;
  std::vector<RGBQUAD> palette_start;
  std::optional<ImageOptions> options;
  ImageOptions options_start;
  bool text_ok = false;
  std::optional<CombineChoice> combine;
  std::optional<FftChoice> fft;
  std::optional<MixChoice> mix;
  std::optional<JpegCompressionChoice> jpeg;
  int jpeg_start = 0;
  int magnifiers_made = 0;
  RecordingList* list = nullptr;
  bool refuse_documents = false;
  // Guards holding and released, which the test's thread and the worker both use; the condition
  // variable signals changes in either direction.
  std::mutex mutex;
  std::condition_variable cv;
  bool holding = false;
  bool released = false;
};

// ----- pictures -----

CxImage WithAlpha() {
  CxImage picture = imagekit_test::Pattern(12, 10, 24);
  picture.AlphaCreate();
  // One pixel gets an alpha of its own, so a command that loses or moves the plane is noticed. The
  // alpha split test reads this 40 back at the same place.
  picture.AlphaSet(3, 4, 40);
  return picture;
}
CxImage WithTransparentIndex() {
  CxImage picture = imagekit_test::Pattern(12, 10, 8);
  picture.SetTransIndex(2);
  return picture;
}
CxImage WithPaletteAlpha() {
  CxImage picture = imagekit_test::Pattern(12, 10, 8);
  // Alpha 128 on a single palette entry is enough to make the palette alpha commands apply,
  // without any alpha plane.
  picture.SetPaletteColor(5, 10, 20, 30, 128);
  return picture;
}

// The five corners of a rectangle, and the mask they make.
void SelectRectangle(CQvViewDoc* doc, LONG left, LONG top, LONG right, LONG bottom) {
  // Fills both halves of a selection: the points the document keeps and the mask within the image.
  // Commands may look at either, so they have to describe the same area.
  SelectionPolygon& s = doc->selection;
  s.Clear();
  // The first corner is repeated at the end to close the outline, hence five points for four
  // corners.
  const POINT corners[] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
  for (const POINT& p : corners)
    s.points[static_cast<std::size_t>(s.count++)] = p;
  s.rectangle = true;
  CxImage& image = *doc->GetImage();
  const auto h = static_cast<LONG>(image.GetHeight());
  image.SelectionCreate();
  // The document counts rows from the top and the kit from the bottom, so y becomes h - 1 - y. In
  // a picture 10 high, top 2 turns into 7 and bottom 5 into 4.
  image.SelectionAddRect(RECT{left, h - 1 - top, right, h - 1 - bottom});
}

// ----- which command is enabled where -----

TEST_F(DocumentCommandsTest, EveryCommandIsEnabledWhereItsRuleSays) {
  Start();
  CQvViewDoc* start_page = Doc(0);
  ASSERT_TRUE(start_page->IsStartPage());
  // The order of these pictures is the order of the columns in the table below; a picture added in
  // between shifts every row's string.
  std::vector<CQvViewDoc*> docs{OpenPicture(imagekit_test::Pattern(12, 10, 1)),
                                OpenPicture(imagekit_test::Pattern(12, 10, 4)),
                                OpenPicture(imagekit_test::Pattern(12, 10, 8)),
                                OpenPicture(imagekit_test::Pattern(12, 10, 24)),
                                OpenPicture(WithAlpha()),
                                OpenPicture(WithTransparentIndex()),
                                OpenPicture(WithPaletteAlpha()),
                                OpenPicture(imagekit_test::Pattern(12, 10, 24)),
                                OpenPicture(imagekit_test::Pattern(12, 10, 24))};
  // The last two of the 24 bit pictures differ only in state: one gets a selection, the other a
  // running operation.
  SelectRectangle(docs[7], 2, 2, 6, 5);
  Hold(docs[8]);
  // Added last, so that the start page is column 9 although it was the first document opened.
  docs.push_back(start_page);

  // Columns: 1, 4, 8, 24 bits; alpha plane; transparent index; palette
  // alpha; selection; busy; start page.
  std::vector<UINT> worker;
  for (const WorkerCommand& w : WorkerCommands())
    worker.push_back(w.id);
  const std::vector<UINT> image_only{id::kPseudoColors,
                                     id::kEllipse,
                                     id::kSetTransparency,
                                     id::kOpacity,
                                     id::kCreateFromLightness,
                                     id::kRepair,
                                     id::kOptions,
                                     id::kCopy,
                                     id::kSplitRgb,
                                     id::kSplitYuv,
                                     id::kSplitHsl,
                                     id::kSplitYiq,
                                     id::kSplitXyz,
                                     id::kSplitCmyk,
                                     id::kDuplicate,
                                     id::kCombine,
                                     id::kFft,
                                     id::kMix,
                                     id::kJpegCompression};
  // These change only the view or the tool, not the pixels, so they stay enabled while an
  // operation runs.
  const std::vector<UINT> live{id::kStretchMode, id::kSmooth,   id::kMagnifier, id::kToolMove,
                               id::kToolSelect,  id::kToolZoom, id::kToolText,  id::kToolTracker,
                               id::kZoomBox,     id::kZoomIn,   id::kZoomOut};
  // Each character stands for one column and 1 means enabled. For instance, Crop has its only 1 in
  // column 7, the picture with a selection. Normal viewing has none because every picture opens at
  // zoom 1.
  const struct {
    std::vector<UINT> ids;
    const char* enabled;
  } rows[] = {
      {worker, "11111111--"},
      {image_only, "11111111--"},
      {{id::kCrop}, "-------1--"},
      {{id::kRemoveTransparency}, "-----1----"},
      {{id::kAlphaRemove, id::kAlphaInvert, id::kAlphaSplit}, "----1-----"},
      {{id::kToggleAlphaPalette}, "------1---"},
      {{id::kAlphaStrip}, "----1-1---"},
      {{id::kPalette}, "111--11---"},
      {live, "111111111-"},
      {{id::kNormalViewing}, "----------"},
      {{id::kDel}, "1111111111"},
  };
  std::size_t covered = 0;
  for (const auto& row : rows) {
    covered += row.ids.size();
    for (UINT command : row.ids) {
      for (std::size_t column = 0; column < docs.size(); ++column) {
        EXPECT_EQ(Enabled(*docs[column], command), row.enabled[column] == '1')
            << command << " in column " << column;
      }
    }
  }
  // Guards the table itself: 45 worker commands and 40 others. A command added to the worker table
  // changes the sum and makes someone decide on its rule.
  EXPECT_EQ(covered, 45u + 14 + 14 + 12);
  // The held worker waits without a time limit, so it has to be released before the fixture is
  // torn down.
  LetGo(docs[8]);
}

TEST_F(DocumentCommandsTest, ACommandWithoutItsDialogOrOperationStaysDisabled) {
  // The dialog and hooks are taken away before the program starts, so the commands find them
  // absent from the beginning.
  tables->AddDialog(id::kRotate, nullptr);
  tables->command_dialogs.repair = nullptr;
  tables->command_dialogs.fft = nullptr;
  Start();
  CQvViewDoc* doc = OpenPicture(imagekit_test::Pattern(12, 10, 24));
  for (UINT command : {id::kRotate, id::kRepair, id::kFft}) {
    EXPECT_FALSE(Enabled(*doc, command)) << command;
    // A key reaches the handler all the same: nothing runs.
    doc->ExecuteCommand(command);
    // Both ways to the handler are tried, since the disabled state alone does not keep a command
    // from arriving.
    doc->RouteCommand(command, nullptr);
  }
  // An idle document with an empty undo store shows that neither a worker nor an undo copy was
  // started.
  EXPECT_TRUE(doc->CanStartOperation());
  EXPECT_EQ(doc->UndoStore().Count(), 0);
}

TEST_F(DocumentCommandsTest, HandlersAskTheirRuleAgainWhenKeysReachThem) {
  Start();
  CQvViewDoc* doc = OpenPicture(imagekit_test::Pattern(12, 10, 24));
  Hold(doc);
  for (UINT command : {id::kMirror, id::kPseudoColors, id::kOptions, id::kDuplicate, id::kCopy}) {
    doc->RouteCommand(command, nullptr);
  }
  // Only the start page and the picture: Duplicate made no document while its source was busy.
  EXPECT_EQ(documents().size(), 2u);
  EXPECT_EQ(doc->UndoStore().Count(), 1);  // the held operation's own
  // The view commands stay live.
  doc->RouteCommand(id::kZoomIn, nullptr);
  // From zoom 1 the next step up is 1.5, and it works although the operation is still held.
  EXPECT_EQ(doc->zoom, 1.5f);
  LetGo(doc);
}

// ----- undo -----

TEST_F(DocumentCommandsTest, UndoAfterEveryCommandRestoresThePictureByteForByte) {
  // Every enabled worker command with a dialog needs an entry here. Without one its dialog
  // cancels, no undo copy is made and the count of 1 below fails.
  params[id::kRotate] = RotateParams::FromDialog(30.0f, 1, 1, false).ToRequest();
  params[id::kResample] = {7, 5, 2, 0, 0};
  params[id::kSkew] = {100, 50, 0, 0, 1};
  params[id::kDecreaseBpp] = {4, 1, 1, 16, 0};
  params[id::kIncreaseBpp] = {24, 0, 0, 0, 0};
  params[id::kDither] = {2, 0, 0, 0, 0};
  params[id::kThreshold] = {100, 0, 0, 0, 0};
  params[id::kColorize] = {1, 12, 50, 50, 0};
  params[id::kLightContrastGamma] = {10, 20, 1500, 0, 0};
  opacity = 99;
  repair = RepairValues{0.5f, 1, 0};
  // The palette has to be marked as modified, because an unmodified one is not applied and would
  // leave nothing to undo.
  palette = PaletteEdit{std::vector<RGBQUAD>(256, RGBQUAD{1, 2, 3, 0}), 2, true};
  Start();
  std::vector<UINT> commands;
  for (const WorkerCommand& w : WorkerCommands())
    commands.push_back(w.id);
  for (UINT direct : {id::kCrop, id::kPseudoColors, id::kEllipse, id::kRemoveTransparency,
                      id::kAlphaRemove, id::kOpacity, id::kAlphaInvert, id::kToggleAlphaPalette,
                      id::kAlphaStrip, id::kCreateFromLightness, id::kPalette, id::kRepair}) {
    commands.push_back(direct);
  }
  // One picture with alpha, a selection and a transparent colour; one with a
  // palette, palette alpha and a transparent index.
  const std::function<CxImage()> pictures[] = {[] {
                                                 CxImage p = WithAlpha();
                                                 p.SetTransIndex(0);
                                                 p.SetTransColor(RGBQUAD{1, 2, 3, 0});
                                                 return p;
                                               },
                                               [] {
                                                 CxImage p = WithPaletteAlpha();
                                                 p.SetTransIndex(4);
                                                 return p;
                                               }};
  int ran = 0;
  for (const auto& picture : pictures) {
    // Each command starts from the same picture: the one before was undone.
    CQvViewDoc* doc = OpenPicture(picture());
    for (UINT command : commands) {
      // Selected anew for each command, so that Crop is enabled and all commands start alike. The
      // state is taken after this, so the selection mask is part of what undo must restore.
      SelectRectangle(doc, 2, 1, 8, 6);
      const State before = StateOf(*doc->GetImage());
      // The rules decide what runs on which picture; the plane commands, for example, are skipped
      // on the palette picture.
      if (!Enabled(*doc, command))
        continue;
      SCOPED_TRACE(command);
      Execute(doc, command);
      // Exactly one, because the copy of the command before was used up by its undo. Two would
      // mean that a command saved twice.
      ASSERT_EQ(doc->UndoStore().Count(), 1);
      ASSERT_TRUE(doc->ExecuteCommand(ui::res::ID_EDIT_UNDO));
      // Stops at the first difference, as all later commands would start from a damaged picture.
      ASSERT_EQ(StateOf(*doc->GetImage()), before);
      ++ran;
    }
  }
  // A lower bound over both pictures: without it, rules that disabled everything would skip every
  // command and the test would still pass.
  EXPECT_GE(ran, 45 + 12);
  // A kit failure shows a message, so an empty list means that the operations did their work and
  // were not merely undone after failing.
  EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join(" | ").toStdString();
}

// ----- worker commands -----

TEST_F(DocumentCommandsTest, AWorkerCommandRunsItsDialogThenItsOperation) {
  params[id::kResample] = {36, 18, 1, 0, 0};
  Start();
  CQvViewDoc* doc = OpenPicture(imagekit_test::Pattern(24, 12, 24));
  CxImage expected(*doc->GetImage());
  // The request's third value 1 has to give the same pixels as the kit's Resample in mode 0; the
  // two numberings are not the same.
  expected.Resample(36, 18, 0);
  Execute(doc, id::kResample);
  EXPECT_EQ(dialogs_run[id::kResample], 1);
  EXPECT_EQ(doc->Request().param, params[id::kResample]);
  EXPECT_EQ(Pixels(*doc->GetImage()), Pixels(expected));
  EXPECT_EQ(frame()->GetPaneText(4), QStringLiteral("(36x18x24)"));
  // The end brings the bars up to date at once: Undo's key works now.
  QAction* undo = frame()->Bars().FindAction(ui::ID_EDIT_UNDO);
  ASSERT_NE(undo, nullptr);
  EXPECT_TRUE(undo->isEnabled());

  // Cancel: nothing starts.
  params.erase(id::kResample);
  Execute(doc, id::kResample);
  EXPECT_EQ(dialogs_run[id::kResample], 2);
  EXPECT_EQ(doc->UndoStore().Count(), 1);
}

TEST_F(DocumentCommandsTest, AKitFailureShowsTheKitsTextAtTheEnd) {
  // The zero factor leads to a size the kit refuses, so the operation fails inside the worker and
  // not in the dialog.
  params[id::kResample] = ResampleParams::FromDialog(1, 0.0f, 0, 0, 2, 12, 10).ToRequest();
  Start();
  CQvViewDoc* doc = OpenPicture(imagekit_test::Pattern(12, 10, 24));
  const std::vector<BYTE> before = Pixels(*doc->GetImage());
  Execute(doc, id::kResample);
  // The text is shown only after the worker has ended, so being able to start again is not yet
  // enough to wait for.
  ASSERT_TRUE(app::test::PumpUntil([&] { return !MessageTexts().isEmpty(); }));
  EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("CxImage::Resample: bad size")});
  // A failed operation has to leave the pixels as they were.
  EXPECT_EQ(Pixels(*doc->GetImage()), before);
}

// ----- direct commands -----

TEST_F(DocumentCommandsTest, CropCutsTheSelectionAndForgetsItsPoints) {
  Start();
  CQvViewDoc* doc = OpenPicture(imagekit_test::Pattern(20, 100, 24));
  // Here the mask and the points are set separately, on a tall picture where a mix-up of the row
  // directions would cut a clearly different part.
  doc->GetImage()->SelectionCreate();
  // Kit rows 5 to 14: rows 85 to 94 from the top.
  doc->GetImage()->SelectionAddRect(RECT{2, 14, 7, 5});
  // The same area counted from the top: kit row 14 is 99 - 14 = 85 and kit row 5 is 99 - 5 = 94.
  // Close adds the way back to the first point.
  doc->selection.AddDrawnPoint({2, 85});
  doc->selection.AddDrawnPoint({7, 85});
  doc->selection.AddDrawnPoint({7, 94});
  ASSERT_TRUE(doc->selection.Close());
  CxImage expected(*doc->GetImage());
  // Crop's right and bottom lie one past the selection: columns 2 to 7 give a width of 8 - 2 = 6,
  // rows 85 to 94 a height of 95 - 85 = 10.
  expected.Crop(2, 85, 8, 95);
  Execute(doc, id::kCrop);
  EXPECT_EQ(doc->GetImage()->GetHeight(), 10u);
  EXPECT_EQ(Pixels(*doc->GetImage()), Pixels(expected));
  // The old points refer to the uncropped picture and would mark a wrong place in the new one.
  EXPECT_EQ(doc->selection.count, 0);
  EXPECT_EQ(frame()->GetPaneText(4), QStringLiteral("(6x10x24)"));
}

TEST_F(DocumentCommandsTest, OpacityCreatesAlphaOnOkAndNothingOnCancel) {
  Start();
  CQvViewDoc* doc = OpenPicture(imagekit_test::Pattern(12, 10, 24));
  // No answer is set yet, so this run is the Cancel. The dialog is still offered 255, the level
  // for a picture without alpha.
  Execute(doc, id::kOpacity);
  EXPECT_EQ(opacity_start, 255);
  EXPECT_FALSE(doc->GetImage()->AlphaIsValid());
  EXPECT_EQ(doc->UndoStore().Count(), 0);
  opacity = 60;
  Execute(doc, id::kOpacity);
  EXPECT_TRUE(doc->GetImage()->AlphaIsValid());
  // The chosen level becomes the image's overall maximum, beside the plane that was created.
  EXPECT_EQ(doc->GetImage()->AlphaGetMax(), 60);
  EXPECT_EQ(doc->UndoStore().Count(), 1);
}

TEST_F(DocumentCommandsTest, PaletteAppliesOnlyAChangeByItsMode) {
  Start();
  CQvViewDoc* doc = OpenPicture(imagekit_test::Pattern(12, 10, 4));
  const State before = StateOf(*doc->GetImage());
  // The entries are all black and clearly differ from the picture's, so the unchanged state proves
  // that the modified flag decides, not a comparison of colours.
  palette = PaletteEdit{std::vector<RGBQUAD>(16, RGBQUAD{0, 0, 0, 0}), 2, false};
  Execute(doc, id::kPalette);
  // The dialog is given as many entries as the depth allows, 16 for 4 bits.
  EXPECT_EQ(palette_start.size(), 16u);
  EXPECT_EQ(StateOf(*doc->GetImage()), before);
  palette->modified = true;
  palette->entries[7] = RGBQUAD{200, 200, 200, 0};
  Execute(doc, id::kPalette);
  EXPECT_EQ(doc->GetImage()->GetBpp(), 4);
  EXPECT_EQ(doc->UndoStore().Count(), 1);
}

TEST_F(DocumentCommandsTest, OptionsGoBackIntoThePictureAndTheProgramsQuality) {
  Start();
  CQvViewDoc* doc = OpenPicture(imagekit_test::Pattern(12, 10, 24));
  // Set beforehand to show that the dialog opens on the picture's own TIFF option.
  doc->GetImage()->SetCodecOption(5, CXIMAGE_FORMAT_TIF);
  // In order: JPEG quality, the two resolutions, then the TIFF, GIF, JPEG and PNG options. The
  // values differ where a swap could happen between neighbours, such as 300 and 200.
  options = ImageOptions{40, 300, 200, 32773, 1, 24, 1};
  Execute(doc, id::kOptions);
  EXPECT_EQ(options_start.tif_option, 5u);
  const CxImage& image = *doc->GetImage();
  EXPECT_EQ(image.GetJpegQuality(), 40);
  EXPECT_EQ(std::make_pair(image.GetXDPI(), image.GetYDPI()), std::make_pair(300L, 200L));
  EXPECT_EQ(image.GetCodecOption(CXIMAGE_FORMAT_TIF), 32773u);
  EXPECT_EQ(image.GetCodecOption(CXIMAGE_FORMAT_GIF), 1u);
  EXPECT_EQ(image.GetCodecOption(CXIMAGE_FORMAT_JPG), 24u);
  EXPECT_EQ(image.GetCodecOption(CXIMAGE_FORMAT_PNG), 1u);
  EXPECT_EQ(app->JpegQuality(), 40);
  // Options do not touch the pixels, so they make no undo copy.
  EXPECT_EQ(doc->UndoStore().Count(), 0);
}

TEST_F(DocumentCommandsTest, CreateFromLightnessCanBeUndone) {
  Start();
  CQvViewDoc* doc = OpenPicture(imagekit_test::Pattern(12, 10, 24));
  Execute(doc, id::kCreateFromLightness);
  EXPECT_TRUE(doc->GetImage()->AlphaIsValid());
  ASSERT_TRUE(Enabled(*doc, ui::res::ID_EDIT_UNDO));
  doc->ExecuteCommand(ui::res::ID_EDIT_UNDO);
  EXPECT_FALSE(doc->GetImage()->AlphaIsValid());
}

// ----- view and tool commands -----

TEST_F(DocumentCommandsTest, ZoomStepsWriteThePaneAndTheBox) {
  Start();
  CQvViewDoc* doc = OpenPicture(imagekit_test::Pattern(12, 10, 24));
  // 0.3 lies between two steps. Zooming in goes to the next step above it, 0.5, rather than
  // multiplying the current value.
  doc->zoom = 0.3f;
  Execute(doc, id::kZoomIn);
  EXPECT_EQ(doc->zoom, 0.5f);
  EXPECT_EQ(frame()->GetPaneText(2), QStringLiteral("  50 %"));
  EXPECT_EQ(ZoomBox()->currentText(), QStringLiteral("  50 %"));
  doc->zoom = 3.0f;
  Execute(doc, id::kZoomOut);
  EXPECT_EQ(doc->zoom, 2.0f);
  // 16 is the upper end. The routed command after it shows that the handler holds the limit as
  // well, not only the enabled state.
  doc->zoom = 16.0f;
  EXPECT_FALSE(Enabled(*doc, id::kZoomIn));
  doc->RouteCommand(id::kZoomIn, nullptr);
  EXPECT_EQ(doc->zoom, 16.0f);
  EXPECT_TRUE(Enabled(*doc, id::kNormalViewing));
  Execute(doc, id::kNormalViewing);
  EXPECT_EQ(doc->zoom, 1.0f);
  EXPECT_FALSE(Enabled(*doc, id::kNormalViewing));
  // In stretch mode the zoom steps are switched off, even though zoom 1 would leave room for them.
  doc->stretch = true;
  EXPECT_FALSE(Enabled(*doc, id::kZoomIn));
}

TEST_F(DocumentCommandsTest, TheZoomBoxTakesWhatTheUserConfirms) {
  Start();
  CQvViewDoc* doc = OpenPicture(imagekit_test::Pattern(12, 10, 24));
  Pump();
  QComboBox* box = ZoomBox();
  ASSERT_NE(box, nullptr);
  // Setting the text alone does not confirm anything; the returnPressed signal is sent by hand in
  // place of the Enter key.
  const auto confirm = [&](const QString& text) {
    box->setEditText(text);
    emit box->lineEdit()->returnPressed();
    Pump();
  };
  // Spaces around the entry are dropped, and the box and the pane show the trimmed text as typed,
  // not the padded form that the zoom steps write.
  confirm(QStringLiteral(" 75% "));
  EXPECT_EQ(doc->zoom, 0.75f);
  EXPECT_EQ(box->currentText(), QStringLiteral("75%"));
  EXPECT_EQ(frame()->GetPaneText(2), QStringLiteral("75%"));
  confirm(QStringLiteral("1.5"));
  // Text that is not accepted leaves the zoom alone and only shows the message.
  EXPECT_EQ(doc->zoom, 0.75f);
  EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("ERROR!")});
  // Thirty digits are far more than an integer can hold. The result must be the upper limit, not
  // an overflowed value or an error.
  confirm(QString(30, QLatin1Char('7')));
  EXPECT_EQ(doc->zoom, 16.0f);
  // An entry of the list sends the command once.
  box->setCurrentIndex(1);
  // Qt emits activated only for a user's choice and not for setCurrentIndex, so the test sends it
  // itself.
  emit box->activated(1);
  Pump();
  EXPECT_EQ(doc->zoom, 0.5f);
  // Still the one message from the refused entry: the list's choice was not read a second time as
  // typed text.
  EXPECT_EQ(MessageTexts().size(), 1);
}

TEST_F(DocumentCommandsTest, ToolsStretchAndSmoothShowTheirChecks) {
  Start();
  CQvViewDoc* doc = OpenPicture(imagekit_test::Pattern(12, 10, 24));
  const struct {
    UINT command;
    ToolMode mode;
  } tools[] = {{id::kToolSelect, ToolMode::kSelect},
               {id::kToolZoom, ToolMode::kZoom},
               {id::kToolTracker, ToolMode::kTracker},
               {id::kToolMove, ToolMode::kMove}};
  // After each choice all four tools are asked, so a check left behind on the previous tool is
  // found.
  for (const auto& tool : tools) {
    Execute(doc, tool.command);
    EXPECT_EQ(doc->tool_mode, tool.mode);
    for (const auto& other : tools)
      EXPECT_EQ(Checked(*doc, other.command), other.mode == tool.mode ? 1 : 0);
  }
  // Text: only after the dialog's OK, which writes the settings back.
  std::strcpy(app->TextToolSettings().text, "old");
  Execute(doc, id::kToolText);
  // The move tool was the last one chosen in the loop, and Cancel keeps it.
  EXPECT_EQ(doc->tool_mode, ToolMode::kMove);
  EXPECT_STREQ(app->TextToolSettings().text, "old");
  text_ok = true;
  Execute(doc, id::kToolText);
  EXPECT_EQ(doc->tool_mode, ToolMode::kText);
  EXPECT_EQ(Checked(*doc, id::kToolText), 1);
  EXPECT_STREQ(app->TextToolSettings().text, "placed");

  EXPECT_EQ(Checked(*doc, id::kStretchMode), 0);
  Execute(doc, id::kStretchMode);
  EXPECT_TRUE(doc->stretch);
  EXPECT_EQ(Checked(*doc, id::kStretchMode), 1);
  Execute(doc, id::kSmooth);
  EXPECT_EQ(Checked(*doc, id::kSmooth), 1);
  Execute(doc, id::kSetTransparency);
  // The command only arms the picking of a colour; nothing has been picked yet.
  EXPECT_TRUE(doc->pick_transparency);
}

TEST_F(DocumentCommandsTest, TheMagnifierIsMadeOnceAndHiddenWithoutAPicture) {
  Start();
  CQvViewDoc* doc = OpenPicture(imagekit_test::Pattern(12, 10, 24));
  Execute(doc, id::kMagnifier);
  // The second run must use the window already made. It stays visible, so the command shows the
  // magnifier and does not switch it on and off.
  Execute(doc, id::kMagnifier);
  EXPECT_EQ(magnifiers_made, 1);
  ASSERT_NE(frame()->Magnifier(), nullptr);
  EXPECT_TRUE(frame()->Magnifier()->isVisible());
  // Asking for the state on a document without a picture also hides the magnifier, so this query
  // has to come before the visibility check.
  EXPECT_FALSE(Enabled(*Doc(0), id::kMagnifier));
  EXPECT_FALSE(frame()->Magnifier()->isVisible());
}

TEST_F(DocumentCommandsTest, CopyThenPasteGivesTheSamePixels) {
  Start();
  // A width of 13 at 24 bits gives 39 bytes, padded to 40 in a DIB row, so an error in the row
  // length would shift the pixels.
  CxImage picture = imagekit_test::Pattern(13, 7, 24);
  CQvViewDoc* doc = OpenPicture(picture);
  Execute(doc, id::kCopy);
  ASSERT_TRUE(MessageTexts().isEmpty());
  frame()->OnEditPaste();
  Pump();
  // The start page, the source and the pasted picture.
  ASSERT_EQ(documents().size(), 3u);
  EXPECT_EQ(Pixels(*LastDoc()->GetImage()), Pixels(picture));
}

TEST_F(DocumentCommandsTest, DelAsksTheStartPagesListToDelete) {
  Start();
  CQvViewDoc* doc = OpenPicture(imagekit_test::Pattern(12, 10, 24));
  // Del goes to the list from a picture's document as well, which is why two entries are expected.
  Execute(doc, id::kDel);
  // The start page has no picture, and Del is there too.
  Doc(0)->ExecuteCommand(id::kDel);
  EXPECT_EQ(list->commands, (std::vector<UINT>{id::kListDelete, id::kListDelete}));
}

// ----- new documents -----

TEST_F(DocumentCommandsTest, SplitsAndDuplicateNumberTheirTitles) {
  Start();
  CQvViewDoc* doc = OpenPicture(imagekit_test::Pattern(12, 10, 24), QStringLiteral("Pic"));
  // The counter is used in two ways. A split raises it first and names all its channels with the
  // new value, 6. Duplicate uses the current value, 6 again, and raises it to 7 afterwards.
  app->ImageTitleCounter = 5;
  Execute(doc, id::kSplitRgb);
  Execute(doc, id::kDuplicate);
  EXPECT_EQ(Titles().mid(2), (QStringList{"Red Channel 6 from Pic", "Green Channel 6 from Pic",
                                          "Blue Channel 6 from Pic", "Copy 6 of Pic"}));
  EXPECT_EQ(app->ImageTitleCounter, 7);
  CxImage red;
  CxImage(*doc->GetImage()).SplitRGB(&red, nullptr, nullptr);
  EXPECT_EQ(Pixels(*Doc(2)->GetImage()), Pixels(red));
  // Document 5 is the copy, after the start page, the source and the three channels. The whole
  // state is compared, not only the pixels.
  EXPECT_EQ(StateOf(*Doc(5)->GetImage()), StateOf(*doc->GetImage()));
  EXPECT_EQ(doc->UndoStore().Count(), 0);

  Execute(doc, id::kSplitCmyk);
  EXPECT_EQ(Titles().mid(6), (QStringList{"C Channel 8 from Pic", "M Channel 8 from Pic",
                                          "Y Channel 8 from Pic", "K Channel 8 from Pic"}));
  CQvViewDoc* alpha = OpenPicture(WithAlpha(), QStringLiteral("A"));
  Execute(alpha, id::kAlphaSplit);
  EXPECT_EQ(LastDoc()->GetTitle(), QStringLiteral("Alpha Channel 9 from A"));
  // The alpha value of the marked pixel has become its grey index in the new picture.
  EXPECT_EQ(LastDoc()->GetImage()->GetPixelIndex(3, 4), 40);
}

TEST_F(DocumentCommandsTest, ATemplateThatMakesNoDocumentFreesTheResults) {
  Start();
  CQvViewDoc* doc = OpenPicture(imagekit_test::Pattern(12, 10, 24));
  app->ImageTitleCounter = 5;
  // Set after the picture is open, as that needs a document too.
  refuse_documents = true;
  Execute(doc, id::kSplitYuv);
  Execute(doc, id::kDuplicate);
  EXPECT_EQ(documents().size(), 2u);
  // The split counted; Duplicate counts only a document it made.
  EXPECT_EQ(app->ImageTitleCounter, 6);
}

TEST_F(DocumentCommandsTest, CombineWithoutAnAlphaSource) {
  Start();
  CQvViewDoc* doc = OpenPicture(imagekit_test::Pattern(12, 10, 24));
  CQvViewDoc* other = OpenPicture(imagekit_test::Pattern(12, 10, 8));
  app->ImageTitleCounter = 3;
  // Red and blue come from one document and green from another of a different depth; the second
  // list picks the channel of each. The null document means no alpha source.
  combine = CombineChoice{{doc, other, doc, nullptr}, {1, 0, 3, 0}, 0};
  Execute(doc, id::kCombine);
  // This command uses the counter before raising it, so the title has 3 and the counter is 4
  // afterwards.
  ASSERT_EQ(LastDoc()->GetTitle(), QStringLiteral("NewImage3"));
  EXPECT_EQ(app->ImageTitleCounter, 4);
  // The sources are prepared with the same helper and then combined directly by the kit, so the
  // document must match byte for byte.
  CxImage r = CombineSource(*doc->GetImage(), 1);
  CxImage g = CombineSource(*other->GetImage(), 0);
  CxImage b = CombineSource(*doc->GetImage(), 3);
  CxImage expected;
  ASSERT_TRUE(expected.Combine(&r, &g, &b, nullptr, 0));
  EXPECT_EQ(Pixels(*LastDoc()->GetImage()), Pixels(expected));
  EXPECT_FALSE(LastDoc()->GetImage()->AlphaIsValid());
}

TEST_F(DocumentCommandsTest, ASourceThatBecameBusyIsRefusedAtOk) {
  Start();
  CQvViewDoc* doc = OpenPicture(imagekit_test::Pattern(12, 10, 24));
  CQvViewDoc* busy = OpenPicture(imagekit_test::Pattern(12, 10, 24));
  Hold(busy);
  // The scripted dialogs return the busy document without looking at it, as if it had become busy
  // while they were open. The check therefore has to come after OK.
  combine = CombineChoice{{doc, busy, doc, nullptr}, {1, 2, 3, 0}, 0};
  mix = MixChoice{doc, busy, OpAdd, 0, 0, false};
  fft = FftChoice{busy, nullptr, 1, true, false};
  for (UINT command : {id::kCombine, id::kMix, id::kFft})
    Execute(doc, command);
  // One message for each of the three commands, and below, no new document beside the start page
  // and the two pictures.
  EXPECT_EQ(MessageTexts(), QStringList(3, QStringLiteral("The image is busy.")));
  EXPECT_EQ(documents().size(), 3u);
  LetGo(busy);
}

TEST_F(DocumentCommandsTest, FftOfARealPartOnlyOpensTwoDocumentsWhenItEnds) {
  Start();
  CxImage grey(16, 16, 8);
  grey.SetGrayPalette();
  for (long y = 0; y < 16; ++y) {
    for (long x = 0; x < 16; ++x)
      grey.SetPixelIndex(x, y, static_cast<BYTE>((x * 13 + y * 7) % 256));
  }
  CQvViewDoc* doc = OpenPicture(grey);
  app->ImageTitleCounter = 7;
  fft = FftChoice{doc, nullptr, 1, true, true};
  // Called directly and not through Execute, because the new documents are the sign to wait for.
  doc->ExecuteCommand(id::kFft);
  // Busy without an undo copy while it runs; the documents come at the end.
  ASSERT_TRUE(app::test::PumpUntil([&] { return documents().size() == 4; }));
  // Both results share one number, raised from 7 to 8, and the phase is opened first.
  EXPECT_EQ(Titles().mid(2), (QStringList{"FFT Phase 8", "FFT Magnitude 8"}));
  EXPECT_EQ(doc->UndoStore().Count(), 0);
  CxImage real;
  CxImage imaginary;
  CxImage owner;
  ASSERT_TRUE(FourierParts(owner, &grey, nullptr, 1, true, true, real, imaginary));
  // The phase document holds the imaginary part and the magnitude document the real part, in the
  // order in which they were opened.
  EXPECT_EQ(Pixels(*Doc(2)->GetImage()), Pixels(imaginary));
  EXPECT_EQ(Pixels(*Doc(3)->GetImage()), Pixels(real));
  // The source keeps its pixels, which is why the command can do without an undo copy.
  EXPECT_EQ(Pixels(*doc->GetImage()), Pixels(grey));
}

TEST_F(DocumentCommandsTest, MixOfADocumentWithItself) {
  Start();
  CQvViewDoc* doc = OpenPicture(imagekit_test::Pattern(12, 10, 24));
  app->ImageTitleCounter = 2;
  // The same document is source and destination, so the command must neither refuse it as busy nor
  // change it in place.
  mix = MixChoice{doc, doc, OpScreen, 2, 1, false};
  Execute(doc, id::kMix);
  ASSERT_EQ(LastDoc()->GetTitle(), QStringLiteral("Mix 3"));
  CxImage expected(*doc->GetImage());
  // The expected picture is mixed with the document's image as a separate source, shifted by 2 and
  // 1.
  ASSERT_TRUE(expected.Mix(*doc->GetImage(), OpScreen, 2, 1, false));
  EXPECT_EQ(Pixels(*LastDoc()->GetImage()), Pixels(expected));
}

TEST_F(DocumentCommandsTest, JpegCompressionTitlesTheResultWithItsSize) {
  Start();
  CQvViewDoc* doc = OpenPicture(imagekit_test::Pattern(32, 24, 8));
  app->ImageTitleCounter = 1;
  jpeg = JpegCompressionChoice{50, 0};
  Execute(doc, id::kJpegCompression);
  // The recorded value starts at 0, so 50 shows that the dialog was really opened with the
  // picture's quality.
  EXPECT_EQ(jpeg_start, 50);
  ASSERT_EQ(documents().size(), 3u);
  CxImage expected;
  std::int64_t size = 0;
  // The same round trip is done here to learn the encoded size, as the title must carry it.
  ASSERT_TRUE(JpegRoundTrip(*doc->GetImage(), 50, 0, expected, size));
  EXPECT_EQ(LastDoc()->GetTitle(), QStringLiteral("Jpeg compr. 2, q = 50, size = %1").arg(size));
  // The source has 8 bits, but the picture read back from JPEG has 24.
  EXPECT_EQ(LastDoc()->GetImage()->GetBpp(), 24);
  EXPECT_EQ(Pixels(*LastDoc()->GetImage()), Pixels(expected));

  // A format the kit cannot write: its text, no document, the counter kept.
  jpeg = JpegCompressionChoice{50, 5};
  Execute(doc, id::kJpegCompression);
  EXPECT_EQ(documents().size(), 3u);
  EXPECT_EQ(MessageTexts().size(), 1);
  // The failed attempt leaves the counter at 2, so the next title has no gap.
  EXPECT_EQ(app->ImageTitleCounter, 2);
}

}  // namespace
}  // namespace imaging::test
