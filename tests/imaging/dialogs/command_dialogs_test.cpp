// The dialogs as the document's commands run them in the program: what the
// user chooses reaches the command, and a dialog edited and then cancelled
// leaves the picture, its settings and the documents exactly as they were.
#include <gtest/gtest.h>

#include "imaging/core/command_ids.h"
#include "imaging/dialogs/image_dialogs.h"
#include "imaging/dialogs/palette_dlg.h"
#include "imaging/dialogs/palette_grid_view.h"
#include "imaging/dialogs/place_text_dlg.h"
#include "imaging/widgets/register_commands.h"
#include "tests/imagekit/test_images.h"
#include "tests/imaging/dialogs/dialog_test_util.h"
#include "tests/imaging/document_fixture.h"

#include <QPlainTextEdit>
#include "ui/controls/image_slider_ctrl.h"

namespace imaging::test {
namespace {

namespace id = command;

// Everything a cancelled dialog must leave as it was.
struct Snapshot {
  // Comparing the raw bytes also catches a changed header field or palette entry that leaves the
  // rows alone.
  std::vector<BYTE> pixels;  // header, palette and rows
  std::vector<BYTE> alpha;
  std::vector<BYTE> selection;
  std::vector<long> info;
  std::size_t documents = 0;
  // Vectors compare by length and then by content, so an alpha plane or selection that appears or
  // vanishes makes two snapshots differ too.
  bool operator==(const Snapshot&) const = default;
};

// Both registrations run in the constructor, so the tables hold the commands and their dialogs
// before a test calls Start().
class CommandDialogs : public DocumentTest {
 protected:
  CommandDialogs() {
    RegisterDocumentCommands(*tables);
    AddImageDialogs(*tables);
  }

  // Copies everything by value: a snapshot stays valid while the command changes the picture it
  // was taken from.
  Snapshot Take(CQvViewDoc* doc) const {
    CxImage& image = *doc->GetImage();
    // The width is widened before multiplying, so the product is formed in size_t. Both planes
    // below hold one byte per pixel, so n is the length of either.
    const std::size_t n = std::size_t(image.GetWidth()) * image.GetHeight();
    Snapshot s;
    s.pixels.assign(image.GetDIB(), image.GetDIB() + image.GetSize());
    // Either plane may be absent; its vector then stays empty instead of reading through a plane
    // that is not there.
    if (image.AlphaIsValid())
      s.alpha.assign(image.AlphaGetPointer(), image.AlphaGetPointer() + n);
    if (image.SelectionIsValid())
      s.selection.assign(image.SelectionGetPointer(), image.SelectionGetPointer() + n);
    // The undo count is part of the state: a cancelled command that stored an undo step fails the
    // comparison even if no pixel changed.
    s.info = {image.GetJpegQuality(),
              image.GetXDPI(),
              image.GetYDPI(),
              static_cast<long>(image.GetCodecOption(CXIMAGE_FORMAT_TIF)),
              static_cast<long>(image.GetCodecOption(CXIMAGE_FORMAT_GIF)),
              static_cast<long>(image.GetCodecOption(CXIMAGE_FORMAT_JPG)),
              static_cast<long>(image.GetCodecOption(CXIMAGE_FORMAT_PNG)),
              image.GetTransIndex(),
              image.AlphaGetMax(),
              image.AlphaPaletteIsEnabled() ? 1 : 0,
              static_cast<long>(doc->UndoStore().Count())};
    // This counts the documents of the whole program, so a command that opens its result as a new
    // document, as JPEG compression does on OK, is noticed as well.
    s.documents = documents().size();
    return s;
  }

  // Runs the command; its dialog is answered by the step.
  void Execute(CQvViewDoc* doc, UINT command, std::function<int(CommandDialog&)> step) {
    // The answer must be queued before the command runs, because the dialog opens and ends inside
    // that call. The cast is unchecked: use Execute only for commands whose dialog is a
    // CommandDialog.
    dialogs->AnswerModal([step](QDialog& d) { return step(static_cast<CommandDialog&>(d)); });
    doc->ExecuteCommand(command);
    // An accepted command may still be working after ExecuteCommand returns, so the picture is not
    // read until the document is free again. A failed ASSERT leaves only this helper; the calling
    // test goes on.
    ASSERT_TRUE(PumpUntil([&] { return doc->CanStartOperation(); }));
    Pump();
  }

  // The later expectations rest on this size: 64 x 48 times 1.5 gives 96 x 72. The alpha plane
  // gives the snapshots 3072 alpha bytes to compare, and 300 dpi differs from the 72 that the
  // Options case enters.
  CQvViewDoc* OpenPattern() {
    CxImage picture = imagekit_test::Pattern(64, 48, 24);
    picture.AlphaCreate();
    picture.SetXDPI(300);
    return OpenPicture(picture);
  }
};

// The id must name an image slider of the dialog. Pumping lets the dialog handle what the key set
// off before the step goes on.
void Key(const CommandDialog& d, int slider, Qt::Key key) {
  QTest::keyClick(d.ItemAs<ui::CImageSliderCtrl>(slider), key);
  ui::test::Pump();
}

TEST_F(CommandDialogs, EditedThenCancelledEveryDialogLeavesAllAsItWas) {
  Start();
  CQvViewDoc* doc = OpenPattern();
  // Opened after doc, yet the commands below still run on doc, since Execute is handed its
  // document explicitly.
  OpenPicture(imagekit_test::Pattern(16, 16, 8), QStringLiteral("other"));
  const struct {
    UINT command;
    std::function<void(CommandDialog&)> edit;
  } cases[] = {
      {id::kResample, [](CommandDialog& d) { Type(d, 1000, QStringLiteral("1.5")); }},
      {id::kSkew, [](CommandDialog& d) { Type(d, 1003, QStringLiteral("20")); }},
      {id::kRotate, [](CommandDialog& d) { Click(d, 1031); }},
      {id::kThreshold, [](CommandDialog& d) { Key(d, 1120, Qt::Key_Right); }},
      {id::kLightContrastGamma, [](CommandDialog& d) { Key(d, 1071, Qt::Key_Left); }},
      {id::kDecreaseBpp, [](CommandDialog& d) { Click(d, 1003); }},
      {id::kIncreaseBpp, [](CommandDialog& d) { Click(d, 1003); }},
      {id::kDither, [](CommandDialog& d) { Click(d, 1006); }},
      {id::kColorize, [](CommandDialog& d) { Put(d, 1000, QStringLiteral("200")); }},
      {id::kOpacity, [](CommandDialog& d) { Put(d, 1000, QStringLiteral("10")); }},
      {id::kRepair, [](CommandDialog& d) { Put(d, 1002, QStringLiteral("9")); }},
      {id::kCombine, [](CommandDialog& d) { List(d, 1011)->setCurrentIndex(1); }},
      {id::kFft, [](CommandDialog& d) { List(d, 1015)->setCurrentIndex(1); }},
      {id::kMix, [](CommandDialog& d) { List(d, 1029)->setCurrentIndex(3); }},
      {id::kJpegCompression, [](CommandDialog& d) { Put(d, 1000, QStringLiteral("5")); }},
      {id::kOptions,
       [](CommandDialog& d) {
         // The resolution field: 72 replaces the picture's 300 dpi, so a value stored in spite of
         // Cancel would show in the snapshot.
         Put(d, 1001, QStringLiteral("72"));
         Click(d, 1004);
       }},
      {id::kToolText,
       [](CommandDialog& d) {
         Click(d, 1002);
         Click(d, 1005);
         static_cast<CPlaceTextDlg&>(d).TextEdit()->setPlainText(QStringLiteral("changed"));
       }},
  };
  // The text tool's settings belong to the application, not to the document, so Take does not see
  // them. Their bytes are copied out to give a baseline that later changes cannot touch.
  const auto text_settings = [this] {
    const CXTEXTINFO& t = app->TextToolSettings();
    const auto* bytes = reinterpret_cast<const BYTE*>(&t);
    return std::vector<BYTE>(bytes, bytes + sizeof(t));
  };
  const std::vector<BYTE> settings = text_settings();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // Taken afresh for each case, so a command that does leave a change behind is reported once
    // and not again by the cases after it.
    const Snapshot before = Take(doc);
    const std::size_t shown = dialogs->shown().size();
    // Without this flag a command that never opened its dialog would pass, as it too leaves
    // everything unchanged.
    bool edited = false;
    Execute(doc, c.command, [&](CommandDialog& d) {
      c.edit(d);
      edited = true;
      return ui::IDCANCEL;
    });
    EXPECT_TRUE(edited) << "the command opened its dialog";
    EXPECT_EQ(dialogs->shown().size(), shown + 1);
    EXPECT_TRUE(Take(doc) == before);
  }
  // Compared once after the loop, so a failure here does not tell which command changed the
  // settings.
  EXPECT_EQ(text_settings(), settings);
  // The tool mode is not in the snapshot either; OK in the text dialog would have set it to kText.
  EXPECT_NE(doc->tool_mode, ToolMode::kText);

  // The palette of a paletted picture, edited and cancelled.
  CQvViewDoc* paletted = OpenPicture(imagekit_test::Pattern(16, 16, 8), QStringLiteral("grey"));
  const Snapshot before = Take(paletted);
  // Queued first, because the double click on the grid asks for a colour while the palette dialog
  // is still open.
  dialogs->AnswerColor(QColor(1, 2, 3));
  Execute(paletted, id::kPalette, [](CommandDialog& d) {
    QTest::mouseDClick(static_cast<CPaletteDlg&>(d).Grid(), Qt::LeftButton, {}, QPoint(16, 16));
    // Proves that the double click did edit the dialog's palette, so the equal snapshots below
    // come from Cancel and not from a missed click.
    EXPECT_EQ(static_cast<CPaletteDlg&>(d).modified, 1);
    return ui::IDCANCEL;
  });
  EXPECT_TRUE(Take(paletted) == before);
  EXPECT_TRUE(MessageTexts().isEmpty());
}

TEST_F(CommandDialogs, PaletteOptionsAndTextReachTheirCommandsOnOk) {
  Start();
  CQvViewDoc* doc = OpenPicture(imagekit_test::Pattern(16, 16, 8), QStringLiteral("grey"));
  dialogs->AnswerColor(QColor(1, 2, 3));
  Execute(doc, id::kPalette, [](CommandDialog& d) {
    QTest::mouseDClick(static_cast<CPaletteDlg&>(d).Grid(), Qt::LeftButton, {}, QPoint(16, 16));
    return ui::IDOK;
  });
  // The point (16, 16) lies in the grid's first cell, so the colour chosen there must arrive in
  // entry 0.
  const RGBQUAD first = doc->GetImage()->GetPaletteColor(0);
  EXPECT_EQ(std::tie(first.rgbRed, first.rgbGreen, first.rgbBlue),
            std::tuple(BYTE(1), BYTE(2), BYTE(3)));

  Execute(doc, id::kOptions, [](CommandDialog& d) {
    Put(d, 1001, QStringLiteral("600"));
    Put(d, 1000, QStringLiteral("42"));
    Click(d, 1009);
    return ui::IDOK;
  });
  // One dialog feeds two owners: resolution and TIFF option go to the picture, the JPEG quality to
  // the application.
  EXPECT_EQ(doc->GetImage()->GetXDPI(), 600);
  EXPECT_EQ(doc->GetImage()->GetCodecOption(CXIMAGE_FORMAT_TIF), 5u);
  EXPECT_EQ(app->JpegQuality(), 42);

  Execute(doc, id::kToolText, [](CommandDialog& d) {
    static_cast<CPlaceTextDlg&>(d).TextEdit()->setPlainText(QStringLiteral("Scale 10 um"));
    return ui::IDOK;
  });
  EXPECT_STREQ(app->TextToolSettings().text, "Scale 10 um");
  EXPECT_EQ(doc->tool_mode, ToolMode::kText);
}

TEST_F(CommandDialogs, WhatTheUserChoosesReachesTheCommand) {
  Start();
  CQvViewDoc* doc = OpenPattern();
  // The steps build on each other and must keep their order: 64 x 48 becomes 96 x 72, the quarter
  // turn makes it 72 x 96, and the threshold then reduces that picture to 1 bit.
  Execute(doc, id::kResample, [](CommandDialog& d) {
    Type(d, 1000, QStringLiteral("1.5"));
    return ui::IDOK;
  });
  EXPECT_EQ(doc->GetImage()->GetWidth(), 96u);
  EXPECT_EQ(doc->GetImage()->GetHeight(), 72u);

  Execute(doc, id::kRotate, [](CommandDialog& d) {
    Click(d, 1031);
    return ui::IDOK;
  });
  EXPECT_EQ(doc->GetImage()->GetWidth(), 72u) << "a quarter turn";
  EXPECT_EQ(doc->GetImage()->GetHeight(), 96u);

  // Read after the resample and the turn but before the threshold, so it is the mean of the very
  // picture the dialog opens on. The cast drops the fraction.
  const BYTE mean = static_cast<BYTE>(doc->GetImage()->Mean());
  Execute(doc, id::kThreshold, [mean](CommandDialog& d) {
    EXPECT_EQ(Text(d, 1000), QString::number(mean)) << "opens on the mean grey level";
    return ui::IDOK;
  });
  EXPECT_EQ(doc->GetImage()->GetBpp(), 1u);

  Execute(doc, id::kOpacity, [](CommandDialog& d) {
    EXPECT_EQ(Text(d, 1000), QStringLiteral("255"));
    Put(d, 1000, QStringLiteral("10"));
    return ui::IDOK;
  });
  EXPECT_EQ(doc->GetImage()->AlphaGetMax(), 10);

  // Counted just before the command, whose result goes into a document of its own.
  const std::size_t before = documents().size();
  Execute(doc, id::kJpegCompression, [](CommandDialog& d) {
    EXPECT_EQ(Text(d, 1000), QStringLiteral("50"));
    return ui::IDOK;
  });
  EXPECT_EQ(documents().size(), before + 1) << "the compressed copy";
}

// Each parameter dialog as a user fills it: what it says on OK is what the
// worker is asked for, in the request's param1 .. param5.
TEST_F(CommandDialogs, EachParameterDialogsValuesBecomeItsCommandsRequest) {
  Start();
  const struct {
    const char* name;
    UINT command;
    std::function<void(CommandDialog&)> fill;
    OperationParams request;
  } cases[] = {
      {"Colorize in HSL",
       id::kColorize,
       [](CommandDialog& d) {
         Put(d, 1000, QStringLiteral("30"));
         Put(d, 1001, QStringLiteral("60"));
         Put(d, 1007, QStringLiteral("40"));
       },
       {1, 30, 60, 40, 0}},
      {"Colorize in RGB",
       id::kColorize,
       [](CommandDialog& d) {
         // Switches the dialog from HSL, in which it opens, to RGB: param1 turns from 1 to 0, and
         // the next three carry the fields with their sign, so -20 stays -20.
         Click(d, 1006);
         Put(d, 1002, QStringLiteral("-20"));
         Put(d, 1003, QStringLiteral("7"));
         Put(d, 1004, QStringLiteral("99"));
       },
       {0, -20, 7, 99, 0}},
      {"Colorize as it opens", id::kColorize, [](CommandDialog&) {}, {1, 12, 50, 50, 0}},
      {"Light/Contrast/Gamma",
       id::kLightContrastGamma,
       [](CommandDialog& d) {
         // End and Home drive these two sliders to their limits, 100 and -100; a single step left
         // from where the third one opens gives 1220.
         Key(d, 1066, Qt::Key_End);
         Key(d, 1070, Qt::Key_Home);
         Key(d, 1071, Qt::Key_Left);
       },
       {100, -100, 1220, 0, 0}},
      {"Threshold",
       id::kThreshold,
       [](CommandDialog& d) { Key(d, 1120, Qt::Key_End); },
       {255, 0, 0, 0, 0}},
      {"Rotate a quarter turn",
       id::kRotate,
       [](CommandDialog& d) { Click(d, 1031); },
       {90000, 1, 1, 0, 0}},
      {"Resample by 1.5",
       id::kResample,
       [](CommandDialog& d) { Type(d, 1000, QStringLiteral("1.5")); },
       {96, 72, 2, 0, 0}},
      {"Skew",
       id::kSkew,
       [](CommandDialog& d) {
         Put(d, 1000, QStringLiteral("3"));
         Put(d, 1001, QStringLiteral("4"));
         // The expected values are thousandths of the picture's size: 6.4 of 64 pixels across is
         // 100, and -4.8 of 48 pixels down is -100.
         Type(d, 1003, QStringLiteral("6.4"));
         Type(d, 1004, QStringLiteral("-4.8"));
         Click(d, 1002);
       },
       {100, -100, 3, 4, 0}},
      {"Decrease Bpp, standard palette",
       id::kDecreaseBpp,
       [](CommandDialog& d) {
         // The colour count is left alone here and 256 is requested; the next case enters 16 and
         // gets 16.
         Click(d, 1005);
         Click(d, 1006);
         Click(d, 1002);
       },
       {8, 0, 1, 256, 0}},
      {"Decrease Bpp, optimised to 16 colours",
       id::kDecreaseBpp,
       [](CommandDialog& d) {
         Click(d, 1005);
         Click(d, 1008);
         Put(d, 1000, QStringLiteral("16"));
       },
       {8, 1, 0, 16, 0}},
      {"Increase Bpp", id::kIncreaseBpp, [](CommandDialog& d) { Click(d, 1004); }, {8, 0, 0, 0, 0}},
      {"Dither", id::kDither, [](CommandDialog& d) { Click(d, 1006); }, {3, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new document for each case keeps the size at 64 x 48 and starts the undo count at zero, so
    // the 1 expected below is this case's own step.
    CQvViewDoc* doc = OpenPattern();
    Execute(doc, c.command, [&c](CommandDialog& d) {
      c.fill(d);
      return ui::IDOK;
    });
    EXPECT_EQ(doc->Request().command, c.command);
    EXPECT_EQ(doc->Request().param, c.request);
    EXPECT_EQ(doc->UndoStore().Count(), 1) << "the operation ran";
  }
}

}  // namespace
}  // namespace imaging::test
