// The text placement dialog on a copy of the text tool's settings: what it
// opens on, what changes the record (thumb drags, not keys), the font and
// colour dialogs, the background controls and the text's length.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSlider>
#include <cstring>

#include "imagekit/qt/ximage_qt.h"
#include "imaging/dialogs/place_text_dlg.h"
#include "tests/imaging/dialogs/dialog_test_util.h"

namespace imaging::test {
namespace {

// Supplies the record both dialogs and expectations start from. The values are picked to be told
// apart later: height -20 must become a 20 pixel font, opacity 0.25 must read 25%, and rounding 60
// lies beyond what its slider can show.
CXTEXTINFO Settings() {
  CXTEXTINFO s{};
  std::strcpy(s.text, "Sample 7");
  std::strcpy(s.lfont.lfFaceName, "Sans");
  s.lfont.lfHeight = -20;
  s.lfont.lfWeight = 400;
  s.fcolor = RGB(255, 255, 0);
  s.bcolor = RGB(0, 0, 128);
  s.align = 7;
  s.opaque = 1;
  s.b_opacity = 0.25f;
  s.b_outline = 3;
  s.b_round = 60;
  return s;
}

// A missing label gives an empty string, so the comparison in the test fails with a readable
// message instead of a crash.
QString Label(const CommandDialog& d, int id) {
  const auto* label = d.ItemAs<QLabel>(id);
  return label != nullptr ? label->text() : QString();
}

// Drags a slider's thumb to the position, as the mouse does.
void Drag(QSlider* slider, int position) {
  // Qt emits sliderMoved only while the slider is marked as down, so the position has to be set
  // between the two setSliderDown calls. A plain setValue would move the thumb without that
  // signal.
  slider->setSliderDown(true);
  slider->setSliderPosition(position);
  slider->setSliderDown(false);
}

class PlaceTextDialog : public ::testing::Test {
 protected:
  // The step runs while the dialog is open, and the code it returns is what Run gives back, so a
  // test ends the dialog by returning IDOK.
  int Run(CPlaceTextDlg& dialog, std::function<int(CPlaceTextDlg&)> step) {
    return RunDialog(*dialogs.get(), dialog, std::move(step));
  }
  ui::ScopedScriptedDialogs dialogs;
};

TEST_F(PlaceTextDialog, OpensOnTheSettingsAndOnlyThumbDragsChangeTheRecord) {
  CPlaceTextDlg dialog(Settings());
  ASSERT_EQ(Run(dialog,
                [](CPlaceTextDlg& d) {
                  EXPECT_EQ(d.TextEdit()->toPlainText(), QStringLiteral("Sample 7"));
                  EXPECT_TRUE(d.TextEdit()->textCursor().hasSelection());
                  EXPECT_EQ(d.TextEdit()->font().pixelSize(), 20);
                  // The edit previews only the text colour: its base is black although the
                  // record's background is opaque dark blue.
                  EXPECT_EQ(d.TextEdit()->palette().color(QPalette::Base), QColor(Qt::black));
                  EXPECT_EQ(d.TextEdit()->palette().color(QPalette::Text), QColor(255, 255, 0));
                  EXPECT_TRUE(Checked(d, 1003)) << "7: centred";
                  EXPECT_TRUE(Checked(d, 1002));
                  EXPECT_EQ(d.OpacitySlider()->value(), 25);
                  EXPECT_EQ(Label(d, 1025), QStringLiteral("25%"));
                  // The slider stops at 50 while label 1026 still reads 60%, because the label
                  // follows the record. Opening the dialog must not clamp the stored value.
                  EXPECT_EQ(d.RadiusSlider()->value(), 50) << "60 beyond the range";
                  EXPECT_EQ(Label(d, 1026), QStringLiteral("60%"));
                  EXPECT_EQ(d.OpacitySlider()->tickInterval(), 5);
                  EXPECT_EQ(d.OpacitySlider()->singleStep(), 10);
                  EXPECT_EQ(d.RadiusSlider()->pageStep(), 10);

                  Drag(d.OpacitySlider(), 40);
                  EXPECT_EQ(Label(d, 1025), QStringLiteral("40%"));
                  // Two single steps of 10 take the thumb from 40 to 60.
                  QTest::keyClick(d.OpacitySlider(), Qt::Key_Right);
                  QTest::keyClick(d.OpacitySlider(), Qt::Key_Right);
                  EXPECT_EQ(d.OpacitySlider()->value(), 60) << "the keys move the slider";
                  EXPECT_EQ(Label(d, 1025), QStringLiteral("40%")) << "but not the record";
                  Drag(d.RadiusSlider(), 15);
                  EXPECT_EQ(Label(d, 1026), QStringLiteral("15%"));
                  return ui::IDOK;
                }),
            ui::IDOK);
  // The last drag to 40 is stored as 40 / 100 = 0.4; the 60 reached by the keys is not.
  EXPECT_FLOAT_EQ(dialog.record.b_opacity, 0.4f);
  EXPECT_EQ(dialog.record.b_round, 15);
  EXPECT_EQ(dialog.record.align, 7) << "no radio clicked: kept";
  EXPECT_EQ(dialog.record.b_outline, 3);
}

TEST_F(PlaceTextDialog, TheBackgroundCheckEnablesItsControlsAndAlignmentRadiosSetTheRecord) {
  CPlaceTextDlg dialog(Settings());
  ASSERT_EQ(Run(dialog,
                [](CPlaceTextDlg& d) {
                  // The record opens with opaque at 1, so the first click clears the check and the
                  // second sets it again.
                  Click(d, 1002);
                  for (int id : {1022, 1023, 1024, 1025, 1026})
                    EXPECT_FALSE(d.Item(id)->isEnabled()) << id;
                  // 1021 picks the text colour, which is needed with or without a background.
                  EXPECT_TRUE(d.Item(1021)->isEnabled());
                  Click(d, 1002);
                  EXPECT_TRUE(d.Item(1023)->isEnabled());
                  // This third click leaves the check off, which is the state the record must hold
                  // after OK.
                  Click(d, 1002);
                  Click(d, 1005);
                  return ui::IDOK;
                }),
            ui::IDOK);
  EXPECT_EQ(dialog.record.opaque, 0);
  EXPECT_EQ(dialog.record.align, 2);
}

TEST_F(PlaceTextDialog, FontAndColourDialogsChangeTheRecordAndShareCustomColours) {
  CPlaceTextDlg dialog(Settings());
  for (COLORREF c : dialog.CustomColours())
    EXPECT_EQ(c, 0u) << "no custom colours at the start";
  QFont chosen(QStringLiteral("Serif"));
  chosen.setPixelSize(33);
  chosen.setItalic(true);
  // The answers are queued here and used up by the clicks on 3, 1021 and 1022, so the text colour
  // has to be queued before the background colour.
  dialogs->AnswerFont(chosen);
  ui::CustomColors custom{};
  custom[0] = RGB(1, 2, 3);
  // Only this answer carries custom colours. The next colour dialog can list them only if the
  // dialog under test kept them in between.
  dialogs->AnswerColor(QColor(200, 0, 0), custom);
  dialogs->AnswerColor(QColor(0, 200, 0));
  ASSERT_EQ(Run(dialog,
                [](CPlaceTextDlg& d) {
                  Click(d, 3);
                  EXPECT_EQ(d.TextEdit()->font().pixelSize(), 33);
                  Click(d, 1021);
                  EXPECT_EQ(d.TextEdit()->palette().color(QPalette::Text), QColor(200, 0, 0));
                  Click(d, 1022);
                  return ui::IDOK;
                }),
            ui::IDOK);
  // A pixel size of 33 goes back as a negative height, the same sign convention the record came in
  // with.
  EXPECT_EQ(dialog.record.lfont.lfHeight, -33);
  EXPECT_EQ(dialog.record.lfont.lfItalic, 1);
  EXPECT_EQ(dialog.record.fcolor, RGB(200, 0, 0));
  EXPECT_EQ(dialog.record.bcolor, RGB(0, 200, 0));
  const auto& shown = dialogs->shown();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[1].text, QColor(255, 255, 0).name()) << "the text colour";
  EXPECT_EQ(shown[2].text, QColor(0, 0, 128).name()) << "the background colour";
  EXPECT_EQ(shown[2].items.value(0), QColor(1, 2, 3).name()) << "the custom colours go on";
}

TEST_F(PlaceTextDialog, TextsLongerThanTheRecordAreCutBetweenCharacters) {
  // The limit counts UTF-8 bytes, not characters. 2500 two-byte characters make 5000 bytes; 4095
  // is odd and would split one, so 4094 bytes or 2047 characters stay. The line break in the short
  // text counts as one byte: 3 + 1 + 5 = 9.
  const struct {
    QString typed;
    std::size_t stored;
  } cases[] = {{QString(5000, QLatin1Char('x')), 4095},
               {QString(2500, QChar(0x00E9)), 4094},  // two bytes each: 4095 would cut one
               {QStringLiteral("two\nlines"), 9}};
  for (const auto& c : cases) {
    CPlaceTextDlg dialog(Settings());
    ASSERT_EQ(Run(dialog,
                  [&](CPlaceTextDlg& d) {
                    d.TextEdit()->setPlainText(c.typed);
                    return ui::IDOK;
                  }),
              ui::IDOK);
    EXPECT_EQ(std::strlen(dialog.record.text), c.stored);
    // Half a character at the end would decode to a replacement character and no longer match the
    // start of the typed text.
    EXPECT_EQ(QString::fromUtf8(dialog.record.text),
              c.typed.left(QString::fromUtf8(dialog.record.text).size()));
  }
}

}  // namespace
}  // namespace imaging::test
