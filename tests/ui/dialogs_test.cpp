// The dialog service: scripted answers and the record of what was shown.
#include <gtest/gtest.h>

#include "gui_test_util.h"

#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

#include "platform/report.h"
#include "ui/framework/scripted_dialog_service.h"

namespace ui {
namespace {

// A dialog that refuses OK while its field is empty, as a checking dialog does.
class NameDialog : public QDialog {
 public:
  NameDialog() {
    setWindowTitle(QStringLiteral("Name"));
    auto* layout = new QVBoxLayout(this);
    edit = new QLineEdit(this);
    layout->addWidget(edit);
  }
  void accept() override {
    if (edit->text().isEmpty())
      return;
    name = edit->text();
    QDialog::accept();
  }
  QLineEdit* edit;
  QString name;
};

class ScriptedDialogs : public ::testing::Test {
 protected:
  ScopedScriptedDialogs dialogs;
};

TEST_F(ScriptedDialogs, MessageBoxesTakeScriptedAnswersInOrderThenTheirDefaultButton) {
  dialogs->AnswerMessageBox(IDCANCEL);
  dialogs->AnswerMessageBox(IDNO);
  EXPECT_EQ(AfxMessageBox(QStringLiteral("first"), MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(AfxMessageBox(QStringLiteral("second"), MB_YESNOCANCEL), IDNO);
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
  dialogs->AnswerModal(IDOK);  // OK with an empty field: the dialog refuses
  EXPECT_EQ(ui::Dialogs().DoModal(refused), IDCANCEL);
  EXPECT_TRUE(refused.name.isEmpty());

  NameDialog accepted;
  dialogs->AnswerModal([](QDialog& d) {
    static_cast<NameDialog&>(d).edit->setText(QStringLiteral("slide 4"));
    return IDOK;
  });
  EXPECT_EQ(ui::Dialogs().DoModal(accepted), IDOK);
  EXPECT_EQ(accepted.name, QStringLiteral("slide 4"));
  EXPECT_FALSE(accepted.isVisible());

  NameDialog unanswered;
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
  ASSERT_EQ(dialogs->file_requests().size(), 2u);
  EXPECT_EQ(dialogs->shown()[0].items, (QStringList{"BMP files", "JPG files"}));
  EXPECT_TRUE(dialogs->AllAnswersUsed());
}

TEST_F(ScriptedDialogs, ColorDialogsAnswerWithAColourOrCancelAndRecordTheStart) {
  dialogs->AnswerColor(QColor(10, 20, 30));
  dialogs->AnswerColor(std::nullopt);
  EXPECT_EQ(Dialogs().ColorDialog(nullptr, QColor(255, 0, 0)), QColor(10, 20, 30));
  EXPECT_EQ(Dialogs().ColorDialog(nullptr, QColor(0, 0, 255)), std::nullopt);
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
  platform::SetReportHook({});
  EXPECT_EQ(dialogs->MessageTexts(), QStringList{"Init failed"});
}

TEST_F(ScriptedDialogs, PopupMenusRecordTheirItemsAndGiveBackTheChosenCommand) {
  QMenu menu(QStringLiteral("Thumbnail"));
  menu.addAction(QStringLiteral("&Delete"))->setData(32987);
  QMenu* sub = menu.addMenu(QStringLiteral("More"));
  sub->addAction(QStringLiteral("Show"))->setData(33008);
  dialogs->AnswerPopupMenu(33008);
  dialogs->AnswerPopupMenu(12345);  // not in the menu
  EXPECT_EQ(ui::Dialogs().TrackPopupMenu(menu, {}), 33008u);
  EXPECT_EQ(ui::Dialogs().TrackPopupMenu(menu, {}), 0u);
  EXPECT_EQ(ui::Dialogs().TrackPopupMenu(menu, {}), 0u);
  EXPECT_EQ(dialogs->shown()[0].items, (QStringList{"&Delete", "More > Show"}));
}

}  // namespace
}  // namespace ui
