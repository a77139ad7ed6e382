// The icon button as a widget: radio groups, check boxes, push buttons, and
// its corner marks on hover.
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QTest>

#include "../gui_test_util.h"
#include "recording_window.h"
#include "ui/controls/control_messages.h"
#include "ui/controls/dialog_controls.h"
#include "ui/controls/hover_icon_button.h"
#include "ui/controls/sys_colors.h"

namespace ui {
namespace {

// The dialog owns the button, so tests don't delete it. The order of these calls matters for radio
// buttons, since groups follow the order in which the children were created. The style is handed
// over directly and decides the button's kind.
CHoverIconButton* Button(QWidget& dialog, UINT style, const QRect& geometry) {
  auto* button = new CHoverIconButton(&dialog);
  button->setGeometry(geometry);
  button->PreSubclassWindow(style);
  return button;
}

TEST(IconButtonRadio, ClickChecksBeforeClickedAndUnchecksTheGroup) {
  QWidget dialog;
  auto* a = Button(dialog, BS_AUTORADIOBUTTON, {0, 0, 60, 20});
  auto* b = Button(dialog, BS_AUTORADIOBUTTON, {0, 30, 60, 20});
  auto* c = Button(dialog, BS_AUTORADIOBUTTON, {0, 60, 60, 20});
  auto* other = Button(dialog, BS_AUTORADIOBUTTON, {100, 0, 60, 20});
  // The marks split the four buttons into a, b, c and, from the second mark on, the last one
  // alone.
  SetGroupStart(*a);
  SetGroupStart(*other);
  a->SetCheck(1);
  other->SetCheck(1);
  // Pending events run before the checks are read, so any unchecking set off by SetCheck has taken
  // effect. Both buttons must still be checked, as they sit in different groups.
  ui::test::Pump();
  ASSERT_EQ(a->GetCheck(), 1);
  ASSERT_EQ(other->GetCheck(), 1);

  // -1 is no check state, so a handler that never ran shows up as a failure of its own.
  int checked_when_clicked = -1;
  QObject::connect(b, &QAbstractButton::clicked, [&] { checked_when_clicked = b->GetCheck(); });
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(10, 10));
  // A handler of clicked must already see the new state, so the button checks itself before it
  // emits the signal.
  EXPECT_EQ(checked_when_clicked, 1);
  ui::test::Pump();
  EXPECT_EQ(a->GetCheck(), 0);
  EXPECT_EQ(b->GetCheck(), 1);
  EXPECT_EQ(c->GetCheck(), 0);
  EXPECT_EQ(other->GetCheck(), 1);  // another group

  // Space checks a radio button too.
  QTest::keyClick(c, Qt::Key_Space);
  ui::test::Pump();
  EXPECT_EQ(b->GetCheck(), 0);
  EXPECT_EQ(c->GetCheck(), 1);
}

TEST(IconButtonRadio, CheckingAHiddenButtonStillEnds) {
  // The walk passes over hidden buttons and would never come back to a
  // hidden one; each control is visited once instead.
  QWidget dialog;
  // No group start is marked, so all three buttons count as one group.
  auto* a = Button(dialog, BS_AUTORADIOBUTTON, {0, 0, 60, 20});
  auto* b = Button(dialog, BS_AUTORADIOBUTTON, {0, 30, 60, 20});
  auto* c = Button(dialog, BS_AUTORADIOBUTTON, {0, 60, 60, 20});
  a->SetCheck(1);
  ui::test::Pump();
  b->hide();
  // The walk starts from the hidden button itself. One that waited to meet its start again would
  // hang the test rather than fail it.
  b->SetCheck(1);
  ui::test::Pump();
  EXPECT_EQ(a->GetCheck(), 0);
  EXPECT_EQ(b->GetCheck(), 1);
  EXPECT_EQ(c->GetCheck(), 0);
}

TEST(IconButtonCheckBox, ReleaseOutsideKeepsTheCheckAndDoubleClickTogglesTwice) {
  QWidget dialog;
  auto* box = Button(dialog, BS_AUTOCHECKBOX, {0, 0, 60, 20});
  EXPECT_EQ(box->Kind(), IconButtonKind::kCheckBox);
  // A check box without the push-like style has no button border.
  EXPECT_FALSE(box->HasBorder());
  int clicks = 0;
  QObject::connect(box, &QAbstractButton::clicked, [&] { ++clicks; });

  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(box->GetCheck(), 1);
  QTest::mousePress(box, Qt::LeftButton, {}, QPoint(5, 5));
  // x 200 lies outside the 60 pixel wide box, so the release neither toggles it nor emits clicked:
  // the check stays 1 and the count 1.
  QTest::mouseMove(box, QPoint(200, 5));
  QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(200, 5));
  EXPECT_EQ(box->GetCheck(), 1);
  EXPECT_EQ(clicks, 1);

  // Press, release, double-click press, release: two toggles.
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 5));
  // For a widget this sends the double-click event alone, so the release has to follow by hand.
  // The check goes from 1 to 0 with the click before and back to 1 here, while the count goes from
  // 1 to 3.
  QTest::mouseDClick(box, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(box->GetCheck(), 1);
  EXPECT_EQ(clicks, 3);

  QTest::keyClick(box, Qt::Key_Space);
  EXPECT_EQ(box->GetCheck(), 0);
}

TEST(IconButtonPush, StaysUncheckedAndPlacesItsIcon) {
  QWidget dialog;
  auto* ok = Button(dialog, BS_PUSHBUTTON, {0, 0, 75, 23});
  EXPECT_TRUE(ok->IsPushLike());
  EXPECT_TRUE(ok->HasBorder());
  // A push button ignores the request to be checked, so reading the state back gives 0.
  SendMessage(ok->GetSafeHwnd(), BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(SendMessage(ok->GetSafeHwnd(), BM_GETCHECK, 0, 0), 0);

  ok->SetIcons(155, 0x300, 0, 0);
  ASSERT_TRUE(ok->HasIcon());
  // A 16 pixel icon centred in 75 by 23 starts at 37 - 8 = 29 and 11 - 8 = 3, with halves rounded
  // down. Aligned left, it starts at the margin of 3 instead.
  EXPECT_EQ(ok->IconRect().left, 29);
  EXPECT_EQ(ok->IconRect().top, 3);
  ok->SetIcons(155, 0x100, 0, 0);
  EXPECT_EQ(ok->IconRect().left, 3);
  // An icon that does not exist leaves the button without icons.
  ok->SetIcons(59999, 0x100, 155, 155);
  EXPECT_FALSE(ok->HasIcon());

  // A flat toggle gets its kind from SetButtonStyle.
  ok->SetButtonStyle(0x9003, FALSE);
  EXPECT_EQ(ok->Kind(), IconButtonKind::kCheckBox);
  EXPECT_TRUE(ok->IsFlat());
}

// A dialog's icon button gets its icons before its layout gives it its
// size: the icon follows into the middle of the final height, and the caption
// sits in one line centred on the icon's line beside it.
TEST(IconButtonPush, TheIconAndCaptionFollowTheButtonsFinalSize) {
  QWidget dialog;
  CHoverIconButton* ok = MakeDialogIconButton(&dialog, 1, QStringLiteral("OK"), 155);
  ok->resize(40, 16);
  // The icon is placed while the button is 16 high, so a position kept from this moment would be
  // wrong after the next resize.
  ok->SetIcons(155, 0x100, 0, 0);
  ok->resize(90, 30);
  dialog.show();
  test::Pump();
  // RECT has exclusive right and bottom edges, while QRect takes a width and height, hence the
  // subtractions.
  const QRect icon(ok->IconRect().left, ok->IconRect().top,
                   ok->IconRect().right - ok->IconRect().left,
                   ok->IconRect().bottom - ok->IconRect().top);
  // For a 16 pixel icon the top is 15 - 8 = 7 and its rows are 7 to 22. The centre is 14, the same
  // as QRect gives for a height of 30.
  EXPECT_EQ(icon.center().y(), QRect(0, 0, 90, 30).center().y());
  const QRect caption = ok->CaptionArea();
  EXPECT_GE(caption.left(), icon.right());
  EXPECT_EQ(caption.height(), 30);
  EXPECT_TRUE(ok->TextFormat() & DT_VCENTER);
  // DrawText centres vertically only for single-line text, so the two flags are needed together.
  EXPECT_TRUE(ok->TextFormat() & DT_SINGLELINE);
}

// Laid out by a dialog's layout, a button makes room for its icon besides its
// caption: "Download" is not cut to "Downloac".
TEST(IconButtonPush, ALayoutLeavesTheCaptionItsRoomBesideTheIcon) {
  for (const char* caption : {"OK", "Cancel", "Download", "Exif"}) {
    QWidget dialog;
    auto* layout = new QHBoxLayout(&dialog);
    CHoverIconButton* button = MakeDialogIconButton(&dialog, 1, QString::fromLatin1(caption), 155);
    layout->addWidget(button);
    // The stretch takes up spare width, so the button gets the size it asks for. Without it a wide
    // dialog could hide a size hint that is too small.
    layout->addStretch();
    dialog.show();
    test::Pump();
    // Measured with mnemonics in mind, so an ampersand that marks a shortcut does not count as a
    // drawn character.
    const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
    EXPECT_GE(button->CaptionArea().width(), text.width()) << caption;
    EXPECT_GE(button->CaptionArea().height(), text.height()) << caption;
  }
}

TEST(IconButtonPaint, CornerMarksAppearOnHover) {
  QWidget dialog;
  dialog.resize(200, 100);
  auto* button = Button(dialog, BS_PUSHBUTTON, {10, 10, 75, 23});
  button->setText(QStringLiteral("OK"));
  // Focus draws the same marks in another colour, so the button must not be able to take it here.
  button->setFocusPolicy(Qt::NoFocus);
  const QRgb text = SysColor(button->palette(), COLOR_BTNTEXT).rgb();
  const QRgb face = SysColor(button->palette(), COLOR_BTNFACE).rgb();
  const RECT item{0, 0, 75, 23};
  // The last argument is true because a push button is push-like, which puts the right and bottom
  // marks one pixel further in.
  const auto marks = CornerMarkPixels(item, 0, true);

  QImage idle = button->grab().toImage();
  for (const QPoint& p : marks)
    ASSERT_EQ(QColor(idle.pixel(p)).rgb(), face) << p.x() << "," << p.y();

  test::MouseOver(button, QPoint(30, 12));
  ASSERT_TRUE(button->IsHovering());
  QImage hover = button->grab().toImage();
  for (const QPoint& p : marks)
    ASSERT_EQ(QColor(hover.pixel(p)).rgb(), text) << p.x() << "," << p.y();
  // The hovered face is the highlight colour.
  EXPECT_EQ(QColor(hover.pixel(37, 1)).rgb(),
            SysColor(button->palette(), COLOR_BTNHIGHLIGHT).rgb());

  // With corner marks switched off, hovering draws none.
  button->EnableCornerMarks(FALSE);
  hover = button->grab().toImage();
  // The pointer is still over the button, so the switch works during a hover. One mark pixel is
  // enough, as it would have the text colour if marks were drawn.
  EXPECT_NE(QColor(hover.pixel(marks.front())).rgb(), text);
}

TEST(IconButtonPaint, FocusShowsMarksInTheInfoColourAndDisabledShowsNone) {
  QWidget dialog;
  dialog.resize(200, 100);
  auto* button = Button(dialog, BS_PUSHBUTTON, {10, 10, 75, 23});
  button->setText(QStringLiteral("Cancel"));
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  // The button draws focus marks only once it really has the focus, which needs an active window.
  dialog.activateWindow();
  button->setFocus();
  ASSERT_TRUE(ui::test::PumpUntil([&] { return button->hasFocus(); }));
  const QRgb info = SysColor(button->palette(), COLOR_INFOBK).rgb();
  const RECT item{0, 0, 75, 23};
  QImage focused = button->grab().toImage();
  for (const QPoint& p : CornerMarkPixels(item, 0, true))
    ASSERT_EQ(QColor(focused.pixel(p)).rgb(), info) << p.x() << "," << p.y();

  // The same pixels are checked again and must be back to the plain face, so disabling removes the
  // marks that the focus had drawn.
  button->setEnabled(false);
  const QImage disabled = button->grab().toImage();
  const QRgb face = SysColor(button->palette(), COLOR_BTNFACE).rgb();
  for (const QPoint& p : CornerMarkPixels(item, 0, true))
    ASSERT_EQ(QColor(disabled.pixel(p)).rgb(), face) << p.x() << "," << p.y();
}

TEST(IconButtonPaint, FlatToggleShowsNoEdgeUntilHovered) {
  QWidget dialog;
  auto* toggle = new CHoverIconButton(&dialog);
  toggle->setGeometry(0, 0, 40, 24);
  toggle->SetButtonStyle(0x9003, FALSE);
  // With the marks off, the edge is the only decoration left to look for.
  toggle->EnableCornerMarks(FALSE);
  const QRgb face = SysColor(toggle->palette(), COLOR_BTNFACE).rgb();
  const QImage idle = toggle->grab().toImage();
  EXPECT_EQ(QColor(idle.pixel(0, 0)).rgb(), face);
  // (39, 23) is the last pixel of the 40 by 24 button. Checking two opposite corners covers both
  // the light and the shadow side of an edge.
  EXPECT_EQ(QColor(idle.pixel(39, 23)).rgb(), face);
  test::MouseOver(toggle, QPoint(20, 12));
  const QImage hover = toggle->grab().toImage();
  EXPECT_EQ(QColor(hover.pixel(0, 0)).rgb(), SysColor(toggle->palette(), COLOR_BTNHIGHLIGHT).rgb());
  EXPECT_EQ(QColor(hover.pixel(39, 23)).rgb(), SysColor(toggle->palette(), COLOR_BTNSHADOW).rgb());
}

}  // namespace
}  // namespace ui
