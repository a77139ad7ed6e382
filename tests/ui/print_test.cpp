// Printing through the view: the print dialog, printing directly, the
// preview and print setup.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>

#include "gui_test_util.h"
#include "test_app.h"
#include "ui/framework/scripted_dialog_service.h"

namespace ui::test {
namespace {

// Runs the frame's print commands end to end, with scripted answers in place of dialogs and the
// application's printer writing a PDF into a temporary folder. A command goes from the frame to
// the new document's view, which logs a resolution for each draw made while printing. The tests
// then compare that log with the dialogs shown and the file on disk. Members are built in
// declaration order, so the scripted dialogs exist before the application and outlive it.
class Printing : public ::testing::Test {
 protected:
  Printing() {
    pdf = dir.filePath(QStringLiteral("page.pdf"));
    app.Printer().setOutputFormat(QPrinter::PdfFormat);
    app.Printer().setOutputFileName(pdf);
    doc = app.NewDocument();
  }
  TestView* view() { return ViewOf(doc); }

  QTemporaryDir dir;
  QString pdf;
  ScopedScriptedDialogs dialogs;
  TestApplication app;
  TestDocument* doc = nullptr;
};

TEST_F(Printing, PrintAsksFirstAndCancelPrintsNothing) {
  dialogs->AnswerPrint(false);
  EXPECT_TRUE(app.frame->ExecuteCommand(res::ID_FILE_PRINT));
  ASSERT_EQ(dialogs->shown().size(), 1u);
  EXPECT_EQ(dialogs->shown()[0].kind, ScriptedDialogService::Kind::kPrint);
  // An empty log shows that no page was drawn, and the absent file shows that the printer was
  // never started on one.
  EXPECT_TRUE(view()->printed_dpi.empty());
  EXPECT_FALSE(QFileInfo::exists(pdf));
}

TEST_F(Printing, PrintedPagesGoThroughOnDrawAtThePrintersResolution) {
  dialogs->AnswerPrint(true);
  EXPECT_TRUE(app.frame->ExecuteCommand(res::ID_FILE_PRINT));
  ASSERT_EQ(view()->printed_dpi.size(), 1u);
  EXPECT_EQ(view()->printed_dpi[0], app.Printer().resolution());
  EXPECT_GT(view()->printed_dpi[0], 96) << "a printer, not the screen";
  EXPECT_FALSE(view()->IsPrinting());
  EXPECT_GT(QFileInfo(pdf).size(), 0);
}

TEST_F(Printing, PrintDirectShowsNoDialog) {
  EXPECT_TRUE(app.frame->ExecuteCommand(res::ID_FILE_PRINT_DIRECT));
  EXPECT_TRUE(dialogs->shown().empty());
  EXPECT_EQ(view()->printed_dpi.size(), 1u);
  EXPECT_GT(QFileInfo(pdf).size(), 0);
}

TEST_F(Printing, PreviewPaintsThroughTheViewInAModalDialog) {
  EXPECT_TRUE(app.frame->ExecuteCommand(res::ID_FILE_PRINT_PREVIEW));
  ASSERT_EQ(dialogs->shown().size(), 1u);
  EXPECT_EQ(dialogs->shown()[0].kind, ScriptedDialogService::Kind::kModal);
  // Only one draw or more is asked for, because the number of times a preview paints its page is
  // not part of the rule.
  EXPECT_FALSE(view()->printed_dpi.empty());
  EXPECT_FALSE(view()->IsPrinting());
}

TEST_F(Printing, PrintSetupIsTheApplicationsAndShowsThePageSetup) {
  dialogs->AnswerPrint(true);
  EXPECT_TRUE(app.frame->ExecuteCommand(res::ID_FILE_PRINT_SETUP));
  ASSERT_EQ(dialogs->shown().size(), 1u);
  EXPECT_EQ(dialogs->shown()[0].kind, ScriptedDialogService::Kind::kPageSetup);
}

}  // namespace
}  // namespace ui::test
