// A small window built only from the framework opens, works and closes
// cleanly. The sanitizer stage runs this test under AddressSanitizer.
#include <gtest/gtest.h>

#include <QMenuBar>
#include <QToolBar>
#include <thread>

#include "gui_test_util.h"
#include "test_app.h"
#include "ui/framework/command_bars.h"
#include "ui/framework/scripted_dialog_service.h"
#include "ui/framework/window_messages.h"

namespace ui::test {
namespace {

TEST(WindowLifecycle, OpensWorksAndClosesCleanly) {
  ScopedDialogService scope(std::make_unique<ScriptedDialogService>());
  {
    TestApplication app;
    app.frame->Bars().AddToolBar(res::IDR_MEASURE_BAR, QStringLiteral("Measure"));
    TestDocument* first = app.NewDocument();
    TestDocument* second = app.NewDocument();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ChildFrame* extra = app.Template().CreateNewFrame(first);
    app.Template().InitialUpdateFrame(extra, first);
    first->UpdateAllViews(nullptr, 1025);
    app.frame->UpdateCommandUI();
    app.frame->SetPaneText(2, QStringLiteral("Time (s): 0.125"));

    // Messages from a worker, one to a frame that closes before they arrive.
    const HWND main = app.frame->GetSafeHwnd();
    const HWND doomed = extra->GetSafeHwnd();
    std::thread worker([&] {
      platform::PostMessageText(doomed, WM_USER + 1, 0, "late");
      platform::PostMessageText(main, WM_USER + 1, 0, "kept");
      PostMessage(main, WM_COMMAND, kFromMainFrame, 0);
    });
    worker.join();
    extra->close();
    ASSERT_TRUE(PumpUntil([] { return !Log().empty(); }));

    // Closing the second document's frame from its own posted message, then
    // the whole window.
    PostMessage(ViewOf(second)->GetParentFrame()->GetSafeHwnd(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return app.Template().Documents().size() == 1; }));
    Pump();
    EXPECT_EQ(app.Template().Documents().size(), 1u);
    SendMessage(main, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(main));
    EXPECT_TRUE(app.Template().Documents().empty());
    Pump();
  }
  Pump();
}

}  // namespace
}  // namespace ui::test

namespace ui::test {
namespace {

TEST(WindowLifecycle, AFrameDestroyedWithDocumentsStillOpenTakesThemAlong) {
  ScopedDialogService scope(std::make_unique<ScriptedDialogService>());
  TestApplication app;
  app.NewDocument();
  TestDocument* second = app.NewDocument();
  ChildFrame* extra = app.Template().CreateNewFrame(second);
  app.Template().InitialUpdateFrame(extra, second);
  // No close first: the frame's windows and views go with it, and the
  // documents with their last views.
  app.frame.reset();
  EXPECT_TRUE(app.Template().Documents().empty());
  Pump();
}

}  // namespace
}  // namespace ui::test
