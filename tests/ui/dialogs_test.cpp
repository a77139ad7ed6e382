// The dialog service: scripted answers and the record of what was shown.
#include <gtest/gtest.h>

#include "gui_test_util.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>
#include <optional>

#include "platform/report.h"
#include "ui/framework/data_exchange.h"
#include "ui/framework/qt_dialog_service.h"
#include "ui/framework/scripted_dialog_service.h"

namespace ui {
namespace {

// A dialog that refuses OK while its field is empty, as a checking dialog does.
class NameDialog : public QDialog {
 public:
  // The dialog is the Qt parent of the layout and the field and deletes both, so edit is valid
  // only as long as the dialog lives.
  NameDialog() {
    setWindowTitle(QStringLiteral("Name"));
    auto* layout = new QVBoxLayout(this);
    edit = new QLineEdit(this);
    layout->addWidget(edit);
  }
  // Returning without the base call keeps the dialog open and leaves name untouched. The text is
  // stored before QDialog::accept, so name is already filled when the modal call returns.
  void accept() override {
    if (edit->text().isEmpty())
      return;
    name = edit->text();
    QDialog::accept();
  }
  QLineEdit* edit;
  QString name;
};

// Base for the tests that must not open real dialogs. A test queues answers on the scripted
// service, runs code that goes through Dialogs() or AfxMessageBox, and then reads shown() to see
// what was asked and whether a script answered it. Each test gets a fresh fixture object, so
// answers and records do not carry over.
class ScriptedDialogs : public ::testing::Test {
 protected:
  ScopedScriptedDialogs dialogs;
};

// The real message box: a table's text (MB_FIXEDFONT) is shown in a
// fixed-pitch font, so its padded columns line up; other texts are not.
TEST(QtMessageBox, ATableIsShownInAFixedPitchFont) {
  for (const UINT type : {MB_OK, MB_OK | MB_FIXEDFONT}) {
    // Empty until the callback has run, which keeps "never checked" apart from "not fixed-pitch".
    std::optional<bool> fixed;
    // MessageBox blocks in its own event loop, so the check is queued first and runs inside that
    // loop. It has to close the box itself, or the call below would not return.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      // This is the object name Qt gives to the label holding a message box's main text.
      auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
      ASSERT_NE(label, nullptr);
      // QFontInfo describes the font actually matched on this system, whereas QFont would only
      // repeat what was requested.
      fixed = QFontInfo(label->font()).fixedPitch();
      box->accept();
    });
    QtDialogService().MessageBox(nullptr, QStringLiteral("Make : A\nModel: B"),
                                 QStringLiteral("EXIF"), type);
    // A failed ASSERT in the callback leaves only the callback, so the result is checked for
    // presence here before it is read.
    ASSERT_TRUE(fixed.has_value()) << type;
    EXPECT_EQ(*fixed, (type & MB_FIXEDFONT) != 0) << type;
  }
}

// The real file dialog lists each filter once with its patterns: a name that
// carries them already is not given them a second time.
TEST(QtFileDialog, FiltersShowTheirPatternsOnce) {
  FileDialogRequest request;
  request.open = false;
  request.filters = {{QStringLiteral("AVI Files (*.avi)"), QStringLiteral("*.avi")},
                     {QStringLiteral("Pictures"), QStringLiteral("*.bmp;*.jpg")},
                     {QStringLiteral("JPEG (*.jpg)"), QStringLiteral("*.jpg;*.jpeg")}};
  // The index counts from 0, so 1 preselects "Pictures".
  request.filter_index = 1;
  QStringList listed;
  QString selected;
  // As with the message box, this runs inside the dialog's own event loop; the lists are read
  // before reject ends it.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    listed = dialog->nameFilters();
    selected = dialog->selectedNameFilter();
    dialog->reject();
  });
  EXPECT_EQ(QtDialogService().FileDialog(nullptr, request), std::nullopt);
  // Semicolons between patterns become spaces, the form Qt expects. The third name carries only
  // one of its two patterns, so the full list is still appended.
  EXPECT_EQ(listed, (QStringList{QStringLiteral("AVI Files (*.avi)"),
                                 QStringLiteral("Pictures (*.bmp *.jpg)"),
                                 QStringLiteral("JPEG (*.jpg) (*.jpg *.jpeg)")}));
  EXPECT_EQ(selected, QStringLiteral("Pictures (*.bmp *.jpg)"));
}

TEST_F(ScriptedDialogs, MessageBoxesTakeScriptedAnswersInOrderThenTheirDefaultButton) {
  dialogs->AnswerMessageBox(IDCANCEL);
  dialogs->AnswerMessageBox(IDNO);
  EXPECT_EQ(AfxMessageBox(QStringLiteral("first"), MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(AfxMessageBox(QStringLiteral("second"), MB_YESNOCANCEL), IDNO);
  // The numeric overload takes a string identifier; the record below holds the text found for it.
  EXPECT_EQ(AfxMessageBox(61459u), IDOK);  // unanswered: the box's default button
  EXPECT_EQ(AfxMessageBox(QStringLiteral("fourth"), MB_YESNO | MB_ICONQUESTION), IDYES);
  EXPECT_EQ(dialogs->MessageTexts(), (QStringList{"first", "second", "No Camera!", "fourth"}));
  const auto& shown = dialogs->shown();
  EXPECT_TRUE(shown[0].answered);
  EXPECT_FALSE(shown[2].answered);
  EXPECT_EQ(shown[3].type, MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(shown[0].caption, QStringLiteral("Orvex"));
}

TEST_F(ScriptedDialogs, ModalDialogScriptFillsTheDialogAndItsChecksRun) {
  NameDialog refused;
  // The scripted IDOK goes through accept() like a real click. Since accept() refuses, the dialog
  // is not left with OK and the call reports IDCANCEL.
  dialogs->AnswerModal(IDOK);  // OK with an empty field: the dialog refuses
  EXPECT_EQ(ui::Dialogs().DoModal(refused), IDCANCEL);
  EXPECT_TRUE(refused.name.isEmpty());

  NameDialog accepted;
  // A function as the answer can fill in the dialog first; its return value is then the button
  // pressed. The cast holds because the next modal dialog, which takes this answer, is a
  // NameDialog.
  dialogs->AnswerModal([](QDialog& d) {
    static_cast<NameDialog&>(d).edit->setText(QStringLiteral("slide 4"));
    return IDOK;
  });
  EXPECT_EQ(ui::Dialogs().DoModal(accepted), IDOK);
  EXPECT_EQ(accepted.name, QStringLiteral("slide 4"));
  EXPECT_FALSE(accepted.isVisible());

  NameDialog unanswered;
  // With no answer left a modal dialog counts as cancelled, and its window title is recorded as
  // the text.
  EXPECT_EQ(ui::Dialogs().DoModal(unanswered), IDCANCEL);
  EXPECT_FALSE(dialogs->shown().back().answered);
  EXPECT_EQ(dialogs->shown().back().text, QStringLiteral("Name"));
}

TEST_F(ScriptedDialogs, FileDialogsAnswerWithAPathOrCancelAndRecordTheRequest) {
  FileDialogRequest request;
  request.open = false;
  request.title = QStringLiteral("Save image file");
  request.filters = {{"BMP files", "*.bmp"}, {"JPG files", "*.jpg;*.jpeg"}};
  request.filter_index = 1;
  dialogs->AnswerFile(QStringLiteral("/tmp/a.jpg"));
  dialogs->CancelFile();
  auto chosen = ui::Dialogs().FileDialog(nullptr, request);
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(chosen->path, QStringLiteral("/tmp/a.jpg"));
  EXPECT_EQ(chosen->filter_index, 1) << "without a scripted filter the preset one is kept";
  EXPECT_FALSE(ui::Dialogs().FileDialog(nullptr, request).has_value());
  // The cancelled request is recorded as well as the answered one.
  ASSERT_EQ(dialogs->file_requests().size(), 2u);
  EXPECT_EQ(dialogs->shown()[0].items, (QStringList{"BMP files", "JPG files"}));
  EXPECT_TRUE(dialogs->AllAnswersUsed());
}

TEST_F(ScriptedDialogs, ColorDialogsAnswerWithAColourOrCancelAndRecordTheStart) {
  dialogs->AnswerColor(QColor(10, 20, 30));
  dialogs->AnswerColor(std::nullopt);
  EXPECT_EQ(Dialogs().ColorDialog(nullptr, QColor(255, 0, 0)), QColor(10, 20, 30));
  EXPECT_EQ(Dialogs().ColorDialog(nullptr, QColor(0, 0, 255)), std::nullopt);
  // The result equals that of the scripted Cancel before it; only the answered flag in the record
  // tells the two apart.
  EXPECT_EQ(Dialogs().ColorDialog(nullptr, Qt::white), std::nullopt) << "unscripted: Cancel";
  ASSERT_EQ(dialogs->shown().size(), 3u);
  EXPECT_EQ(dialogs->shown()[0].kind, ScriptedDialogService::Kind::kColor);
  EXPECT_EQ(dialogs->shown()[0].text, QStringLiteral("#ff0000")) << "the colour it opened on";
  EXPECT_EQ(dialogs->shown()[0].answer, IDOK);
  EXPECT_EQ(dialogs->shown()[1].answer, IDCANCEL);
  EXPECT_FALSE(dialogs->shown()[2].answered);
  EXPECT_TRUE(dialogs->AllAnswersUsed());
}

TEST_F(ScriptedDialogs, LibraryReportsBecomeMessageBoxes) {
  InstallReportHook();
  platform::Report("Init failed", platform::ReportKind::kMessageBox);
  // The hook is global to the process. Clearing it keeps later reports from reaching this test's
  // dialogs after they are gone.
  platform::SetReportHook({});
  EXPECT_EQ(dialogs->MessageTexts(), QStringList{"Init failed"});
}

TEST_F(ScriptedDialogs, PopupMenusRecordTheirItemsAndGiveBackTheChosenCommand) {
  QMenu menu(QStringLiteral("Thumbnail"));
  // The command number travels in the action's data, and that is what the menu call gives back.
  menu.addAction(QStringLiteral("&Delete"))->setData(32987);
  QMenu* sub = menu.addMenu(QStringLiteral("More"));
  sub->addAction(QStringLiteral("Show"))->setData(33008);
  dialogs->AnswerPopupMenu(33008);
  dialogs->AnswerPopupMenu(12345);  // not in the menu
  // The first answer is found inside the submenu. The second names no item and the third call has
  // no answer left, so both give 0, meaning no command.
  EXPECT_EQ(ui::Dialogs().TrackPopupMenu(menu, {}), 33008u);
  EXPECT_EQ(ui::Dialogs().TrackPopupMenu(menu, {}), 0u);
  EXPECT_EQ(ui::Dialogs().TrackPopupMenu(menu, {}), 0u);
  // Submenu items are listed under their menu's title, and the ampersand of a mnemonic is kept.
  EXPECT_EQ(dialogs->shown()[0].items, (QStringList{"&Delete", "More > Show"}));
}

TEST_F(ScriptedDialogs, ColourDialogsShareTheCallersCustomColours) {
  CustomColors custom{};
  CustomColors chosen{};
  chosen[0] = RGB(255, 0, 0);
  // These colours stand for what the user left in the custom slots; the call writes them into the
  // caller's array.
  dialogs->AnswerColor(QColor(10, 20, 30), chosen);
  dialogs->AnswerColor(std::nullopt);  // Cancel
  const auto first = Dialogs().ColorDialog(nullptr, QColor(1, 2, 3), &custom);
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, QColor(10, 20, 30));
  EXPECT_EQ(custom[0], RGB(255, 0, 0));
  EXPECT_FALSE(Dialogs().ColorDialog(nullptr, QColor(4, 5, 6), &custom));
  EXPECT_FALSE(Dialogs().ColorDialog(nullptr, QColor(7, 8, 9)));  // unanswered: Cancel
  const auto& shown = dialogs->shown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].kind, ScriptedDialogService::Kind::kColor);
  EXPECT_EQ(shown[0].text, QStringLiteral("#010203"));
  EXPECT_EQ(shown[0].items.size(), 16);
  // The slots are recorded as the dialog opened, before the answer changed them: still black here,
  // although custom[0] is red by now.
  EXPECT_EQ(shown[0].items[0], QStringLiteral("#000000"));
  // The second dialog saw what the first left.
  EXPECT_EQ(shown[1].items[0], QStringLiteral("#ff0000"));
  EXPECT_EQ(shown[1].answer, IDCANCEL);
  // No array was passed to the third call, so there are no slots to record.
  EXPECT_TRUE(shown[2].items.isEmpty());
  EXPECT_FALSE(shown[2].answered);
}

TEST_F(ScriptedDialogs, FontDialogGivesTheChosenFont) {
  QFont serif(QStringLiteral("Serif"), 14);
  dialogs->AnswerFont(serif);
  const auto chosen = Dialogs().FontDialog(nullptr, QFont(QStringLiteral("Sans"), 9));
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->family(), QStringLiteral("Serif"));
  EXPECT_EQ(dialogs->shown().back().kind, ScriptedDialogService::Kind::kFont);
  // The single answer is used up, so a second font dialog counts as cancelled.
  EXPECT_FALSE(Dialogs().FontDialog(nullptr, serif));
  EXPECT_TRUE(dialogs->AllAnswersUsed());
}

// The fields of a dialog bound to members of each kind.
struct ExchangeFixture : ScriptedDialogs {
  ExchangeFixture() {
    // The loop variable is a reference to the pointer, so each new field is stored in the array;
    // the window owns the fields.
    for (QLineEdit*& edit : edits)
      edit = new QLineEdit(&window);
    ddx.Text(edits[0], level);
    // count has limits of its own, while level below is limited only by what a BYTE can hold.
    ddx.Text(edits[1], count, std::pair{2, 256});
    ddx.Text(edits[2], width);
    ddx.Text(edits[3], radius);
    window.show();
  }
  QWidget window;
  QLineEdit* edits[4];
  BYTE level = 7;
  std::int32_t count = 256;
  std::uint32_t width = 640;
  float radius = 0.25f;
  // Declared last and therefore destroyed first, before the members and the window it is bound to.
  DataExchange ddx;
};

TEST_F(ExchangeFixture, WritesMembersWithoutSignalsAndReadsThemBack) {
  int changes = 0;
  // Connected before ToControls, so any textChanged signal raised while the members are written
  // would be counted.
  QObject::connect(edits[3], &QLineEdit::textChanged, [&] { ++changes; });
  ddx.ToControls();
  EXPECT_EQ(edits[0]->text(), QStringLiteral("7"));
  EXPECT_EQ(edits[1]->text(), QStringLiteral("256"));
  EXPECT_EQ(edits[2]->text(), QStringLiteral("640"));
  EXPECT_EQ(edits[3]->text(), QStringLiteral("0.25"));
  EXPECT_EQ(changes, 0);

  // Surrounding blanks are accepted. The values sit on their limits: 255 is the largest BYTE, 2
  // the lowest count allowed and 4294967295 the largest 32-bit unsigned value.
  edits[0]->setText(QStringLiteral(" 255 "));
  edits[1]->setText(QStringLiteral("2"));
  edits[2]->setText(QStringLiteral("4294967295"));
  edits[3]->setText(QStringLiteral("1e-5"));
  EXPECT_TRUE(ddx.FromControls());
  EXPECT_EQ(level, 255);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(width, 4294967295u);
  EXPECT_EQ(radius, 1e-5f);
  EXPECT_TRUE(dialogs->MessageTexts().isEmpty());
  // Writing back normalises the text: the typed "1e-5" returns as "1e-05".
  ddx.ToControls();
  EXPECT_EQ(edits[3]->text(), QStringLiteral("1e-05"));
}

TEST_F(ExchangeFixture, RefusedTextsSayWhyAndKeepTheField) {
  struct Case {
    int field;
    const char* text;
    const char* message;
  };
  // A number that parses but lies outside the limits gets the message naming them; text that is no
  // 32-bit integer at all, such as "99999999999", gets the general one. "1e39" is refused because
  // the largest float is about 3.4e38, and "0,5" because a comma is not taken as the decimal
  // point.
  const Case cases[] = {
      {0, "256", "Enter an integer from 0 to 255."},
      {0, "-1", "Enter an integer from 0 to 255."},
      {0, "1.5", "Enter an integer from 0 to 255."},
      {1, "257", "Enter an integer from 2 to 256."},
      {1, "", "Enter an integer."},
      {1, "99999999999", "Enter an integer."},
      {1, "12abc", "Enter an integer."},
      {2, "-1", "Enter a positive integer."},
      {2, "4294967296", "Enter a positive integer."},
      {3, "nan", "Enter a number."},
      {3, "inf", "Enter a number."},
      {3, "1e39", "Enter a number."},
      {3, "0,5", "Enter a number."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Puts valid values back into all fields, so that text refused in the previous round cannot
    // cause this round's message.
    ddx.ToControls();
    edits[c.field]->setText(QString::fromUtf8(c.text));
    EXPECT_FALSE(ddx.FromControls());
    EXPECT_EQ(dialogs->MessageTexts().last(), QString::fromUtf8(c.message));
    EXPECT_EQ(dialogs->shown().back().type, MB_OK | MB_ICONEXCLAMATION);
    // The refused text is selected, ready to be typed over; an empty field has nothing to select.
    EXPECT_TRUE(edits[c.field]->hasSelectedText() || edits[c.field]->text().isEmpty());
    EXPECT_EQ(edits[c.field]->text(), QString::fromUtf8(c.text));
  }
  EXPECT_EQ(level, 7);  // no refused text was stored
  EXPECT_EQ(radius, 0.25f);
}

TEST(DataExchangeParsing, RangesOfFloatsAndBytes) {
  const auto in_range = ParseFloatField(QStringLiteral("360"), std::pair{0.0f, 360.0f});
  EXPECT_EQ(in_range.value, 360.0f);
  // A refusal leaves value empty and sets message, where whole float limits appear without
  // decimals.
  const auto beyond = ParseFloatField(QStringLiteral("400"), std::pair{0.0f, 360.0f});
  EXPECT_FALSE(beyond.value);
  EXPECT_EQ(beyond.message, QStringLiteral("Enter a number from 0 to 360."));
  // The given limits narrow those of the type: 0 fits a byte but is below 1.
  const auto quality = ParseByteField(QStringLiteral("0"), std::pair{1, 255});
  EXPECT_EQ(quality.message, QStringLiteral("Enter an integer from 1 to 255."));
  EXPECT_EQ(ParseIntField(QStringLiteral("-5")).value, -5);
}

}  // namespace
}  // namespace ui
