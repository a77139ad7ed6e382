// The image commands' parameter dialogs, run as the commands run them and
// answered by a script: what each returns for what the user did.
#include <gtest/gtest.h>

#include <QLabel>
#include <QRegularExpression>

#include "imaging/algorithms/dialog_values.h"
#include "imaging/dialogs/colorize_dlg.h"
#include "imaging/dialogs/decrease_bpp_dlg.h"
#include "imaging/dialogs/parameter_dialogs.h"
#include "imaging/dialogs/resample_dlg.h"
#include "imaging/dialogs/skew_dlg.h"
#include "tests/imaging/dialogs/dialog_test_util.h"
#include "ui/controls/hover_icon_button.h"
#include "ui/framework/dialog_service.h"

namespace imaging::test {
namespace {

// Runs each parameter dialog as a command would and compares its members afterwards with what a
// script did to its controls. Values set before Run are the caller's settings, the step plays the
// user, and the members read after IDOK are the result. Nested colour pickers and message boxes go
// to the same scripted service, so their answers are queued beforehand and their records checked
// at the end. The test of refused fields scripts the service directly, as it has to look at the
// dialog between the refusal and the closing.
class ParameterDialogs : public ::testing::Test {
 protected:
  // The dialog type is spelled out in each call, as in Run<CSkewDlg>(...), since a lambda gives
  // the compiler nothing to deduce it from.
  template <class Dialog>
  int Run(Dialog& dialog, std::function<int(Dialog&)> step) {
    return RunDialog(*dialogs.get(), dialog, std::move(step));
  }

  ui::ScopedScriptedDialogs dialogs;
};

// ----- Decrease Bpp -----

struct DecreaseBppCase {
  const char* what;
  int bits_radio;  // 1003 "1", 1004 "4", 1005 "8"
  bool limit_ticked;
  // Typed into the field in every row, whether or not the limit is ticked, so that an unused limit
  // can be seen to have no effect.
  const char* limit;
  bool standard;
  int bits;
  // The smaller of 2 to the power of bits and the limit, where the limit counts only if ticked: 4
  // bits with 200 gives 16, 8 bits with 100 gives 100.
  long max_colours;
  int optimized;
  // How many messages the row adds. A refused text in the unused field still brings one, yet the
  // dialog closes with IDOK.
  int messages;
};

TEST_F(ParameterDialogs, DecreaseBppReturnsTheDepthItsPaletteAndTheLimit) {
  const DecreaseBppCase cases[] = {
      {"4 bits, limit not ticked: the whole palette", 1004, false, "100", false, 4, 16, 1, 0},
      {"4 bits, 200 ticked: no more than the depth holds", 1004, true, "200", false, 4, 16, 1, 0},
      {"8 bits, 100 ticked", 1005, true, "100", false, 8, 100, 1, 0},
      {"Standard leaves the flag of the opening", 1003, false, "256", true, 1, 2, 0, 0},
      {"a refused limit that is not used: one message, then the palette", 1005, false, "1", false,
       8, 256, 1, 1},
  };
  for (const DecreaseBppCase& c : cases) {
    SCOPED_TRACE(c.what);
    const qsizetype before = dialogs->MessageTexts().size();
    CDecreaseBppDlg dialog;
    // Set to the caller's depth before the run; the step first checks that the matching radio is
    // the one ticked.
    dialog.bits = 4;
    dialog.max_colours = 256;
    ASSERT_EQ(Run<CDecreaseBppDlg>(dialog,
                                   [&](CDecreaseBppDlg& d) {
                                     EXPECT_TRUE(Checked(d, 1004)) << "opens on the caller's 4";
                                     EXPECT_TRUE(Checked(d, 1007)) << "opens on Optimized";
                                     Click(d, c.bits_radio);
                                     if (c.limit_ticked)
                                       Click(d, 1008);
                                     if (c.standard)
                                       Click(d, 1006);
                                     // Filled in last, after the depth and the ticks, just before
                                     // OK reads the controls.
                                     Put(d, 1000, QString::fromLatin1(c.limit));
                                     return ui::IDOK;
                                   }),
              ui::IDOK);
    EXPECT_EQ(dialog.bits, c.bits);
    EXPECT_EQ(dialog.max_colours, c.max_colours);
    EXPECT_EQ(dialog.optimized, c.optimized);
    // The service is shared by the rows, so this row's messages are the difference from the count
    // taken before it.
    EXPECT_EQ(dialogs->MessageTexts().size() - before, c.messages);
  }
}

// The counterpart of the last row above: the same text 1, but with the limit ticked. Now the value
// is needed, so the message keeps the dialog open and Run returns IDCANCEL.
TEST_F(ParameterDialogs, DecreaseBppRefusesAnUsedLimitOutsideItsRange) {
  CDecreaseBppDlg dialog;
  EXPECT_EQ(Run<CDecreaseBppDlg>(dialog,
                                 [](CDecreaseBppDlg& d) {
                                   Click(d, 1008);
                                   Put(d, 1000, QStringLiteral("1"));
                                   return ui::IDOK;
                                 }),
            ui::IDCANCEL);
  EXPECT_EQ(dialogs->MessageTexts(),
            QStringList{QStringLiteral("Please enter an integer between 2 and 256.")});
}

// ----- Colorize -----

TEST_F(ParameterDialogs, ColorizePickerOpensOnTheModesColourAndTakesThePickBack) {
  CColorizeDlg dialog;
  dialog.hue = 12;
  dialog.saturation = 50;
  dialog.red = 50;
  dialog.green = 0;
  dialog.blue = -50;
  // Both answers wait in the service before the dialog runs; the first click on 3 takes this one,
  // the second takes the next.
  dialogs->AnswerColor(QColor(10, 20, 30));  // RGB mode: the offsets
  dialogs->AnswerColor(QColor(255, 0, 0));   // HSL mode: hue 0, saturation 255
  ASSERT_EQ(Run<CColorizeDlg>(dialog,
                              [](CColorizeDlg& d) {
                                EXPECT_TRUE(Checked(d, 1005)) << "HSL on opening";
                                EXPECT_EQ(Text(d, 1007), QStringLiteral("50"));
                                // The picker works on the colour of the mode chosen at that
                                // moment, so the mode is switched before each click on 3.
                                Click(d, 1006);
                                Click(d, 3);
                                EXPECT_EQ(Text(d, 1002), QStringLiteral("10"));
                                EXPECT_EQ(Text(d, 1004), QStringLiteral("30"));
                                Click(d, 1005);
                                Click(d, 3);
                                EXPECT_EQ(Text(d, 1000), QStringLiteral("0"));
                                EXPECT_EQ(Text(d, 1001), QStringLiteral("255"));
                                return ui::IDOK;
                              }),
            ui::IDOK);
  const auto& shown = dialogs->shown();
  // Records are made as dialogs close: the two pickers first, then the Colorize dialog itself.
  ASSERT_EQ(shown.size(), 3u);
  // A picker has no negative values, so an offset is shown modulo 256: 256 - 50 = 206. What is
  // picked comes back as it is, 30 for blue and not a negative offset.
  EXPECT_EQ(shown[0].text, QColor(50, 0, 206).name()) << "-50 starts as 206";
  // Hue runs from 0 to 255 instead of to 360 degrees, so 12 is about 17 degrees, an orange red
  // that the low saturation turns brownish.
  EXPECT_EQ(shown[1].text, QColor(152, 117, 103).name()) << "hue 12, saturation 50, lightness 128";
  // HSL was ticked last. The values of both modes are returned all the same, so the RGB offsets
  // picked earlier are still there below.
  EXPECT_EQ(dialog.mode, 1);
  EXPECT_EQ(dialog.hue, 0);
  EXPECT_EQ(dialog.saturation, 255);
  EXPECT_EQ(dialog.red, 10);
  EXPECT_EQ(dialog.green, 20);
  EXPECT_EQ(dialog.blue, 30);
}

TEST_F(ParameterDialogs, ColorizeButtonsCarryTheirIconsOnTheLeft) {
  CColorizeDlg dialog;
  const struct {
    int id;
    UINT icon;
  } buttons[] = {{1, 155}, {2, 154}, {3, 156}};
  for (const auto& b : buttons) {
    // The dialog is not run here; its buttons exist as soon as it is constructed. The pointer is
    // checked before use, since it is null if the control is not of this class.
    const auto* button = dialog.ItemAs<ui::CHoverIconButton>(b.id);
    ASSERT_NE(button, nullptr) << b.id;
    EXPECT_EQ(button->IconId(), b.icon) << b.id;
    EXPECT_EQ(button->IconAlignment(), 0x100) << b.id;
  }
}

// ----- Resample -----

TEST_F(ParameterDialogs, ResampleFactorTypedGivesThePixelsAndSizeFactorMode) {
  // The picture's size in pixels, from which the aspect and the factor's results are worked out.
  CResampleDlg dialog(nullptr, 640, 480);
  EXPECT_EQ(dialog.height, 75u) << "100 over the aspect 4:3";
  ASSERT_EQ(Run<CResampleDlg>(dialog,
                              [](CResampleDlg& d) {
                                EXPECT_TRUE(Checked(d, 1003));
                                EXPECT_TRUE(Checked(d, 1008));
                                EXPECT_EQ(List(d, 1019)->currentIndex(), 2);
                                EXPECT_EQ(Text(d, 1002), QStringLiteral("75"));
                                Type(d, 1000, QStringLiteral("1"));
                                EXPECT_EQ(Text(d, 1001), QStringLiteral("640"));
                                // Puts in a width that the factor 1 would not give. Otherwise a
                                // recalculation on "1." would write 640 again and could not be
                                // told from no change at all.
                                Put(d, 1001, QStringLiteral("100"));
                                Click(d, 1004);
                                // One more key after the 1 already in the field, which makes the
                                // text "1." for a moment, as happens when 1.5 is being typed.
                                QTest::keyClick(Edit(d, 1000), Qt::Key_Period);
                                EXPECT_EQ(Text(d, 1000), QStringLiteral("1."));
                                EXPECT_EQ(Text(d, 1001), QStringLiteral("100"))
                                    << "an unfinished factor changes nothing";
                                EXPECT_TRUE(Checked(d, 1004));
                                // A complete factor rewrites both sides, 640 * 1.5 = 960 and 480 *
                                // 1.5 = 720, and moves the choice back from 1004 to the factor
                                // radio 1003.
                                Type(d, 1000, QStringLiteral("1.5"));
                                EXPECT_EQ(Text(d, 1001), QStringLiteral("960"));
                                EXPECT_EQ(Text(d, 1002), QStringLiteral("720"));
                                EXPECT_TRUE(Checked(d, 1003));
                                // The nearest float to 0.7 is a little smaller, so the exact
                                // product with 640 lies just under 448; cutting it off would give
                                // 447.
                                Type(d, 1000, QStringLiteral("0.7"));
                                EXPECT_EQ(Text(d, 1001), QStringLiteral("448"));
                                return ui::IDOK;
                              }),
            ui::IDOK);
  // The factor radio gives mode 1; the tests that type a width end in mode 0.
  EXPECT_EQ(dialog.mode, 1);
  EXPECT_FLOAT_EQ(dialog.factor, 0.7f);
  EXPECT_EQ(dialog.width, 448u);
  EXPECT_EQ(dialog.height, 336u);
  EXPECT_EQ(dialog.interpolation, 2);
}

TEST_F(ParameterDialogs, ResampleWidthTypedKeepsTheAspectWithoutCreeping) {
  // An aspect that does not divide evenly: 101 * 1024 / 1360 = 76.05, shown as 76, while 76 * 1360
  // / 1024 = 100.94 has to be rounded up to lead back to 101.
  CResampleDlg dialog(nullptr, 1360, 1024);
  ASSERT_EQ(Run<CResampleDlg>(dialog,
                              [](CResampleDlg& d) {
                                Type(d, 1001, QStringLiteral("101"));
                                EXPECT_EQ(Text(d, 1002), QStringLiteral("76"));
                                EXPECT_EQ(Text(d, 1001), QStringLiteral("101"))
                                    << "the height written back does not move the width";
                                EXPECT_TRUE(Checked(d, 1004));
                                // The height typed by hand goes the other way and must arrive at
                                // the same width, or the pair would drift with each edit.
                                Type(d, 1002, QStringLiteral("76"));
                                EXPECT_EQ(Text(d, 1001), QStringLiteral("101"));
                                return ui::IDOK;
                              }),
            ui::IDOK);
  EXPECT_EQ(dialog.mode, 0);
  EXPECT_EQ(dialog.width, 101u);
  EXPECT_EQ(dialog.height, 76u);
}

TEST_F(ParameterDialogs, ResampleWithoutTheAspectLeavesTheOtherSide) {
  CResampleDlg dialog(nullptr, 640, 480);
  ASSERT_EQ(Run<CResampleDlg>(dialog,
                              [](CResampleDlg& d) {
                                // Unticks the aspect, which is on when the dialog opens. With it
                                // on, a width of 300 would have changed the height to 225.
                                Click(d, 1008);
                                Type(d, 1001, QStringLiteral("300"));
                                return ui::IDOK;
                              }),
            ui::IDOK);
  EXPECT_EQ(dialog.width, 300u);
  EXPECT_EQ(dialog.height, 75u);
  EXPECT_EQ(dialog.mode, 0);
}

// ----- Skew -----

TEST_F(ParameterDialogs, SkewShowsSlopeAndAngleAsTheSkewIsTyped) {
  CSkewDlg dialog(nullptr, 550, 100);
  ASSERT_EQ(Run<CSkewDlg>(dialog,
                          [](CSkewDlg& d) {
                            // Skew, slope and angle describe the same thing: 0.01 * 550 = 5.5
                            // pixels, and the arc tangent of 0.01 is 0.573 degrees.
                            EXPECT_EQ(Text(d, 1003), QStringLiteral("5.5"));
                            EXPECT_EQ(Text(d, 1007), QStringLiteral("0.01"));
                            EXPECT_EQ(Text(d, 1005), QStringLiteral("0.573"));
                            EXPECT_EQ(Text(d, 1008), QStringLiteral("-0.05"));
                            EXPECT_TRUE(Checked(d, 1002));
                            // Typed as a user would, so slope and angle follow at once: 10 / 100 =
                            // 0.1, whose arc tangent is 5.711 degrees.
                            Type(d, 1004, QStringLiteral("10"));
                            EXPECT_EQ(Text(d, 1008), QStringLiteral("0.1"));
                            EXPECT_EQ(Text(d, 1006), QStringLiteral("5.711"));
                            Click(d, 1002);
                            return ui::IDOK;
                          }),
            ui::IDOK);
  // The horizontal slope was not edited and comes back as it was on opening; only the vertical one
  // follows the typing.
  EXPECT_FLOAT_EQ(dialog.slope_x, 0.01f);
  EXPECT_FLOAT_EQ(dialog.slope_y, 0.1f);
  EXPECT_EQ(SkewGain(dialog.slope_x), 10);
  EXPECT_FALSE(dialog.interpolate);
}

// ----- the small dialogs -----

TEST_F(ParameterDialogs, DitherReturnsTheCheckedMethodAndZeroWithoutOne) {
  CDitherDlg sierra;
  ASSERT_EQ(Run<CDitherDlg>(sierra,
                            [](CDitherDlg& d) {
                              EXPECT_TRUE(Checked(d, 1003));
                              Click(d, 1008);
                              return ui::IDOK;
                            }),
            ui::IDOK);
  // The result matches the radio's distance from the first one: 1008 - 1003 = 5.
  EXPECT_EQ(sierra.method, 5);

  CDitherDlg none;
  // A start value other than 0, so that the 0 at the end must have been written by the dialog and
  // is not merely left over.
  none.method = 3;
  ASSERT_EQ(Run<CDitherDlg>(none,
                            [](CDitherDlg& d) {
                              // Qt does not let the checked button of an exclusive group be
                              // unchecked, so the exclusion is switched off first; without this
                              // the next line would do nothing.
                              d.ItemAs<QAbstractButton>(1003)->setAutoExclusive(false);
                              d.ItemAs<QAbstractButton>(1003)->setChecked(false);
                              return ui::IDOK;
                            }),
            ui::IDOK);
  EXPECT_EQ(none.method, 0);
}

TEST_F(ParameterDialogs, IncreaseBppAndJpegCompressionReturnTheirRadios) {
  CIncreaseBppDlg depth;
  depth.bits = 8;
  ASSERT_EQ(Run<CIncreaseBppDlg>(depth,
                                 [](CIncreaseBppDlg& d) {
                                   EXPECT_TRUE(Checked(d, 1004));
                                   Click(d, 1003);
                                   return ui::IDOK;
                                 }),
            ui::IDOK);
  EXPECT_EQ(depth.bits, 4);

  CJpegCompressionDlg jpeg;
  ASSERT_EQ(Run<CJpegCompressionDlg>(jpeg,
                                     [](CJpegCompressionDlg& d) {
                                       EXPECT_TRUE(Checked(d, 1003));
                                       EXPECT_EQ(Text(d, 1000), QStringLiteral("50"));
                                       Click(d, 1004);
                                       // The upper end of the range is still accepted; 101 is
                                       // refused in the table of refusals below.
                                       Put(d, 1000, QStringLiteral("100"));
                                       return ui::IDOK;
                                     }),
            ui::IDOK);
  EXPECT_EQ(jpeg.format, 1);
  EXPECT_EQ(jpeg.quality, 100);
}

struct Refusal {
  const char* what;
  // A function and not a dialog, so that each row builds a fresh one inside the loop and owns it
  // through the common base class.
  std::function<std::unique_ptr<CommandDialog>()> make;
  int field;
  const char* text;
  const char* message;
};

TEST_F(ParameterDialogs, FieldsRefuseTextOutsideTheirRangeAndTheDialogStaysOpen) {
  const Refusal refusals[] = {
      {"JPEG level", [] { return std::make_unique<CJpegCompressionDlg>(); }, 1000, "101",
       "Please enter an integer between 0 and 100."},
      {"opacity", [] { return std::make_unique<COpacityDlg>(); }, 1000, "256",
       "Please enter an integer between 0 and 255."},
      {"repair iterations", [] { return std::make_unique<CRepairDlg>(); }, 1002, "51",
       "Please enter an integer between 1 and 50."},
      {"repair radius", [] { return std::make_unique<CRepairDlg>(); }, 1001, "nan",
       "Please enter a number."},
      {"repair radius", [] { return std::make_unique<CRepairDlg>(); }, 1001, "inf",
       "Please enter a number."},
      {"colorize hue", [] { return std::make_unique<CColorizeDlg>(); }, 1000, "-1",
       "Please enter an integer between 0 and 255."},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    const qsizetype before = dialogs->MessageTexts().size();
    std::unique_ptr<CommandDialog> dialog = r.make();
    // Both flags start false, so the test also fails if the script below never runs.
    bool stayed_open = false;
    bool focused = false;
    QString label;
    // Captures by reference, which holds because DoModal runs the script before it returns, within
    // the same pass of the loop.
    dialogs->AnswerModal([&](QDialog& d) {
      // The cast relies on every row's factory making a CommandDialog, which its return type
      // ensures.
      auto& command = static_cast<CommandDialog&>(d);
      for (const QLabel* l : command.findChildren<QLabel*>()) {
        // The label belonging to the field is found through its buddy, so the check does not
        // depend on the label's own id or position.
        if (l->buddy() == command.Item(r.field))
          label = l->text();
      }
      Put(command, r.field, QString::fromLatin1(r.text));
      // Tries OK while the script is still in charge. State and focus are read right after it,
      // since the IDCANCEL returned below closes the dialog.
      command.accept();
      stayed_open = command.isVisible() && command.result() != QDialog::Accepted;
      focused = command.focusWidget() == command.Item(r.field);
      return ui::IDCANCEL;
    });
    EXPECT_EQ(ui::Dialogs().DoModal(*dialog), ui::IDCANCEL);
    EXPECT_TRUE(stayed_open);
    EXPECT_TRUE(focused) << "the refused field takes the focus";
    // An ASSERT, because the next line takes the last message and needs this row to have added
    // one.
    ASSERT_EQ(dialogs->MessageTexts().size(), before + 1);
    EXPECT_EQ(dialogs->MessageTexts().back(), QString::fromLatin1(r.message));
    // A label that names a range names the one the field takes.
    const QRegularExpressionMatch range =
        QRegularExpression(QStringLiteral("between (\\d+) and (\\d+)")).match(r.message);
    // Applies only where both the message and the label give a range. For "between 0 and 255" the
    // label must contain "[0 ... 255]", so changing a field's limits without its label fails here.
    if (range.hasMatch() && label.contains(QLatin1Char('['))) {
      EXPECT_TRUE(
          label.contains(QStringLiteral("[%1 ... %2]").arg(range.captured(1), range.captured(2))))
          << label.toStdString();
    }
  }
}

TEST_F(ParameterDialogs, RepairReturnsItsValuesAndColourSpace) {
  CRepairDlg dialog;
  ASSERT_EQ(Run<CRepairDlg>(
                dialog,
                [](CRepairDlg& d) {
                  EXPECT_EQ(Text(d, 1001), QStringLiteral("0.25"));
                  EXPECT_EQ(Text(d, 1002), QStringLiteral("2"));
                  EXPECT_EQ(ListTexts(d, 1015), (QStringList{"RGB", "HSL", "YUV", "YIQ", "XYZ"}));
                  List(d, 1015)->setCurrentIndex(3);
                  Put(d, 1001, QStringLiteral("1.5"));
                  // The highest number of iterations allowed; 51 is refused in the table above.
                  Put(d, 1002, QStringLiteral("50"));
                  return ui::IDOK;
                }),
            ui::IDOK);
  EXPECT_FLOAT_EQ(dialog.radius, 1.5f);
  EXPECT_EQ(dialog.iterations, 50);
  // The list's index is returned as it is: 3 stands for YIQ in the order checked on opening.
  EXPECT_EQ(dialog.colour_space, 3);
}

}  // namespace
}  // namespace imaging::test
