// The numeric edit, the flat and shaded buttons, dialog groups and the combo
// box filled through its handle, as widgets.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "../gui_test_util.h"
#include "platform/random15.h"
#include "recording_window.h"
#include "ui/controls/dialog_controls.h"
#include "ui/controls/handle_combo_box.h"
#include "ui/controls/number_edit.h"
#include "ui/controls/shaded_owner_button.h"
#include "ui/controls/sys_colors.h"

namespace ui {
namespace {

// Each key is checked as it arrives. 25 fits 1 to 60, but a further 0 would make 250, so the last
// valid text comes back with the caret at its end and one beep.
TEST(NumberEditWidget, TypingIsCorrectedAsItHappens) {
  CNumberEdit edit;
  int beeps = 0;
  edit.SetBeeper([&] { ++beeps; });
  edit.SetRange(1, 60);
  EXPECT_EQ(edit.LastValidValue(), 1);
  QTest::keyClicks(&edit, QStringLiteral("25"));
  EXPECT_EQ(edit.text(), QStringLiteral("25"));
  QTest::keyClicks(&edit, QStringLiteral("0"));
  EXPECT_EQ(edit.text(), QStringLiteral("25"));
  EXPECT_EQ(edit.cursorPosition(), 2);
  EXPECT_EQ(beeps, 1);

  // Dropping leading zeros is a correction of form, not of range: 007 becomes 7, the caret goes to
  // the start, and the beep count stays at 1.
  edit.SetRange(0, 60);
  edit.setText(QStringLiteral("007"));
  EXPECT_EQ(edit.text(), QStringLiteral("7"));
  EXPECT_EQ(edit.cursorPosition(), 0);
  EXPECT_EQ(beeps, 1);

  // Emptied, then something out of range: emptied again.
  edit.clear();
  // -1 stands for an empty field. It is what a later bad value falls back to, so the field is
  // emptied instead of getting an old number back.
  EXPECT_EQ(edit.LastValidValue(), -1);
  QTest::keyClicks(&edit, QStringLiteral("9"));
  EXPECT_EQ(edit.text(), QStringLiteral("9"));
  // The range shrinks while 9 is still in the field, and that raises no beep: the final count of 2
  // is one for 250 and one for the 9 typed below.
  edit.SetRange(0, 5);
  edit.setText(QString());
  QTest::keyClicks(&edit, QStringLiteral("9"));
  EXPECT_TRUE(edit.text().isEmpty());
  EXPECT_EQ(beeps, 2);
}

// A group runs from one marked start up to the next in the order the children were created, so a,
// b and c form one group and d and e the other. The dialog is never shown, so isVisible() is false
// for all five; the walk has to go by the explicit hide() on b instead.
TEST(DialogGroups, NextItemWrapsInsideItsGroupAndSkipsHiddenOrDisabled) {
  QWidget dialog;
  QWidget a(&dialog), b(&dialog), c(&dialog), d(&dialog), e(&dialog);
  SetGroupStart(a);
  SetGroupStart(d);
  SetDlgCtrlID(b, 1005);
  EXPECT_EQ(GetDlgCtrlID(b), 1005);
  // A control that was never given an id reports 0.
  EXPECT_EQ(GetDlgCtrlID(c), 0);
  EXPECT_EQ(NextDlgGroupItem(a), &b);
  EXPECT_EQ(NextDlgGroupItem(c), &a);
  EXPECT_EQ(NextDlgGroupItem(e), &d);
  EXPECT_EQ(NextDlgGroupItem(d), &e);
  b.hide();
  EXPECT_EQ(NextDlgGroupItem(a), &c);
  c.setEnabled(false);
  EXPECT_EQ(NextDlgGroupItem(a), &a);  // nobody else qualifies
  // Without a parent there are no siblings to walk, and the result is null rather than the widget
  // itself.
  QWidget orphan;
  EXPECT_EQ(NextDlgGroupItem(orphan), nullptr);
}

TEST(ShadedButton, FacesAreMadeForTheButtonSizeAndDifferEachTime) {
  QWidget parent;
  CShadedOwnerButton yes(&parent);
  yes.setText(QStringLiteral("Y"));
  yes.resize(15, 20);
  // The size has to be set before this call, because the faces come out at the 15 by 20 pixels the
  // button has now.
  yes.SetShade(2, 8, 20, 5, RGB(55, 55, 255));
  ASSERT_EQ(yes.Face().Width(), 15);
  ASSERT_EQ(yes.Face().Height(), 20);
  // The hover face is the face blended 20 % towards the highlight colour.
  const COLORREF highlight = ToColorRef(SysColor(yes.palette(), COLOR_BTNHIGHLIGHT));
  // The blend is done per palette entry in whole numbers. With a highlight red of 255 and a base
  // red of 55 it gives (255 * 20 + 55 * 80) / 100 = 95.
  const RGBQUAD base = yes.Face().PaletteEntry(10);
  const RGBQUAD lit = yes.HoverFace().PaletteEntry(10);
  EXPECT_EQ(lit.rgbRed, (GetRValue(highlight) * 20 + base.rgbRed * 80) / 100);
  // Both faces share their pixel indices and differ in the palette, so the noise pattern does not
  // jump when the pointer enters.
  EXPECT_EQ(yes.HoverFace().PixelIndex(3, 4), yes.Face().PixelIndex(3, 4));

  // The shared generator runs on: a second shading has other noise.
  const QImage first = yes.Face().ToImage();
  yes.SetShade(2, 8, 20, 5, RGB(55, 55, 255));
  EXPECT_NE(first, yes.Face().ToImage());

  // A seeded generator makes the face reproducible.
  platform::Random15 a(3), b(3);
  yes.SetNoiseSource([&a] { return a.Next(); });
  yes.SetShade(2, 8, 20, 5, RGB(55, 55, 255));
  const QImage seeded = yes.Face().ToImage();
  // The second generator starts from seed 3 as the first did. Going on with the first would draw
  // later numbers of its sequence and give other noise.
  yes.SetNoiseSource([&b] { return b.Next(); });
  yes.SetShade(2, 8, 20, 5, RGB(55, 55, 255));
  EXPECT_EQ(seeded, yes.Face().ToImage());

  // Only the vertical shade exists.
  CShadedOwnerButton other(&parent);
  other.resize(10, 10);
  // Shade 1 leaves the face empty, where the calls with shade 2 above filled it.
  other.SetShade(1, 8, 20, 5, RGB(55, 55, 255));
  EXPECT_TRUE(other.Face().IsEmpty());
}

TEST(ShadedButton, HoverShowsTheLighterFaceAndARaisedFrame) {
  QWidget parent;
  parent.resize(100, 100);
  CShadedOwnerButton yes(&parent);
  yes.setGeometry(10, 10, 30, 20);
  platform::Random15 rng(1);
  yes.SetNoiseSource([&rng] { return rng.Next(); });
  yes.SetShade(2, 8, 20, 5, RGB(55, 55, 255));
  const QImage idle = yes.grab().toImage();
  // The middle part is compared, away from the edges. The face is converted first because QImage
  // also compares the pixel format.
  EXPECT_EQ(idle.copy(5, 5, 20, 10),
            yes.Face().ToImage().convertToFormat(idle.format()).copy(5, 5, 20, 10));

  test::MouseOver(&yes, QPoint(15, 10));
  ASSERT_TRUE(yes.IsHovering());
  const QImage hover = yes.grab().toImage();
  // Inside the frame the hover face shows; the frame is raised.
  EXPECT_EQ(hover.pixel(5, 15), yes.HoverFace().ToImage().pixel(5, 15));
  EXPECT_EQ(QColor(hover.pixel(0, 0)).rgb(), SysColor(yes.palette(), COLOR_BTNHIGHLIGHT).rgb());
  // (29, 19) is the last pixel of the 30 by 20 button. Light at the top left and shadow at the
  // bottom right make the frame look raised; pressing swaps them.
  EXPECT_EQ(QColor(hover.pixel(29, 19)).rgb(), SysColor(yes.palette(), COLOR_BTNSHADOW).rgb());

  // Pressed: the hover face one pixel down-right and a sunken frame.
  QTest::mousePress(&yes, Qt::LeftButton, {}, QPoint(15, 10));
  const QImage pressed = yes.grab().toImage();
  EXPECT_EQ(pressed.pixel(6, 16), yes.HoverFace().ToImage().pixel(5, 15));
  EXPECT_EQ(QColor(pressed.pixel(0, 0)).rgb(), SysColor(yes.palette(), COLOR_BTNSHADOW).rgb());
  QTest::mouseRelease(&yes, Qt::LeftButton, {}, QPoint(15, 10));

  // Leaving restores the plain face without a frame.
  QEvent leave(QEvent::Leave);
  // The event is sent directly, so the hover ends without a real pointer having to move.
  QCoreApplication::sendEvent(&yes, &leave);
  EXPECT_FALSE(yes.IsHovering());
  EXPECT_EQ(yes.grab().toImage(), idle);
}

TEST(FlatButton, DisablingTheFocusedButtonMovesTheFocusOn) {
  QWidget dialog;
  CFlatOwnerButton first(&dialog);
  CFlatOwnerButton second(&dialog);
  first.setFocusPolicy(Qt::StrongFocus);
  second.setFocusPolicy(Qt::StrongFocus);
  // Focus is given to widgets of an active window, so the dialog must be shown, exposed and
  // activated before setFocus() can take effect.
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  dialog.activateWindow();
  first.setFocus();
  ASSERT_TRUE(ui::test::PumpUntil([&] { return first.hasFocus(); }));
  first.setEnabled(false);
  // The focus may arrive while events are processed, so the test waits for it instead of looking
  // at once.
  EXPECT_TRUE(ui::test::PumpUntil([&] { return second.hasFocus(); }));
}

TEST(FlatButton, ClickTakesTheFocusAndLongCaptionsWrap) {
  QWidget dialog;
  CFlatOwnerButton button(&dialog);
  button.setText(QStringLiteral("a caption far too long for the button"));
  button.resize(40, 60);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  dialog.activateWindow();
  QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(20, 30));
  EXPECT_TRUE(ui::test::PumpUntil([&] { return button.hasFocus(); }));
  // Several lines of text, centred as a block: ink in the upper and lower
  // parts of the button, none at the very top.
  const QImage image = button.grab().toImage();
  const QRgb face = SysColor(button.palette(), COLOR_BTNFACE).rgb();
  // Ink is any pixel that differs from the face colour, which also catches the blended edges of
  // smoothed glyphs.
  auto row_has_ink = [&](int y) {
    for (int x = 0; x < image.width(); ++x)
      if (QColor(image.pixel(x, y)).rgb() != face)
        return true;
    return false;
  };
  int ink_rows = 0;
  for (int y = 0; y < image.height(); ++y)
    ink_rows += row_has_ink(y) ? 1 : 0;
  // One line inks no more rows than about the font's height, so more than twice that needs at
  // least three lines. A caption cut to a single line fails here.
  EXPECT_GT(ink_rows, QFontMetrics(button.font()).height() * 2);
  EXPECT_FALSE(row_has_ink(0));
}

// The camera library fills resolution lists through the list's handle.
TEST(HandleComboBox, AddsAndSelectsThroughItsHandle) {
  CHandleComboBox combo;
  const HWND hwnd = combo.GetSafeHwnd();
  ASSERT_NE(hwnd, nullptr);
  // The text travels as a pointer in the last argument, and the answer is the index of the new
  // entry: 0, then 1. Entries keep the order they were added in, though "1280 x 960" would sort
  // first.
  EXPECT_EQ(SendMessage(hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("2592 x 1944")), 0);
  EXPECT_EQ(SendMessage(hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("1280 x 960")), 1);
  EXPECT_EQ(SendMessage(hwnd, CB_ADDSTRING, 0, 0), -1) << "no text, nothing added";
  ASSERT_EQ(combo.count(), 2);
  EXPECT_EQ(combo.itemText(1), QStringLiteral("1280 x 960"));
  EXPECT_EQ(SendMessage(hwnd, CB_SETCURSEL, 1, 0), 1);
  EXPECT_EQ(combo.currentIndex(), 1);
  // With two entries the valid indices are 0 and 1, so 2 is the first one outside.
  EXPECT_EQ(SendMessage(hwnd, CB_SETCURSEL, 2, 0), -1);
  EXPECT_EQ(combo.currentIndex(), -1) << "outside the list: nothing selected";
  // Clearing the selection on purpose also answers -1, so a caller cannot tell it from a bad index
  // by the result.
  EXPECT_EQ(SendMessage(hwnd, CB_SETCURSEL, static_cast<WPARAM>(-1), 0), -1);
}

}  // namespace
}  // namespace ui
