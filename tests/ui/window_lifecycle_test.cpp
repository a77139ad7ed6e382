// A small window built only from the framework opens, works and closes
// cleanly. The sanitizer stage runs this test under AddressSanitizer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <optional>
#include <thread>

#include "gui_test_util.h"
#include "test_app.h"
#include "ui/framework/command_bars.h"
#include "ui/framework/modal_loop.h"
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

namespace ui::test {
namespace {

// A window that deletes itself when it closes and runs a dialog from a
// command, as the camera windows do; what its command does after the dialog
// returns uses the window's own members.
class DialogFrame : public FrameWindow {
 public:
  static constexpr UINT kRunDialog = 40101;
  static constexpr UINT kDeleteItself = 40102;
  // The message that runs the dialog, as the camera windows ask for a
  // snapshot's file from a posted message.
  static constexpr UINT kMsgRunDialog = WM_USER + 101;
  enum class Shown {
    kModalDialog,
    kMessageBox,
    kFileDialog,
    kPopupMenu,
    kLoopOfItsOwn,
    kLoopItCannotEnd
  };

  DialogFrame(Shown shown, std::optional<int>& answer) : shown_(shown), answer_(answer) {
    setAttribute(Qt::WA_DeleteOnClose);
    static constexpr UINT kIndicators[] = {res::ID_SEPARATOR};
    CreateStatusBar(kIndicators);
  }

  bool OnCmdMsg(UINT id, CommandUpdate* update) override {
    if (id == kDeleteItself) {
      if (update == nullptr) {
        delete this;  // as a command that ends its window at once
        return true;
      }
      return true;
    }
    if (id != kRunDialog)
      return FrameWindow::OnCmdMsg(id, update);
    if (update == nullptr)
      RunDialog();
    return true;
  }

  LRESULT WindowProc(const platform::Message& message) override {
    if (message.msg != kMsgRunDialog)
      return FrameWindow::WindowProc(message);
    RunDialog();
    return 0;
  }

 private:
  void RunDialog() {
    const int answer = Show();
    // After the loop: the window's members are still there.
    SetPaneText(0, QStringLiteral("answered %1").arg(answer));
    answer_ = answer;
  }

  int Show() {
    switch (shown_) {
      case Shown::kModalDialog: {
        // On the stack and a child of the window, as the region selection is.
        QDialog dialog(this);
        return Dialogs().DoModal(dialog);
      }
      case Shown::kMessageBox:
        return Dialogs().MessageBox(this, QStringLiteral("Go on?"), QStringLiteral("Test"),
                                    MB_OKCANCEL);
      case Shown::kFileDialog: {
        FileDialogRequest request;
        request.file_must_exist = false;
        return Dialogs().FileDialog(this, request) ? IDOK : IDCANCEL;
      }
      case Shown::kPopupMenu: {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Item"))->setData(kRunDialog);
        return Dialogs().TrackPopupMenu(menu, QPoint(10, 10)) != 0 ? IDOK : IDCANCEL;
      }
      case Shown::kLoopOfItsOwn: {
        // A library's dialog: no parent, run by the library itself.
        QDialog dialog;
        ModalLoop loop(this, [&dialog] { dialog.done(QDialog::Rejected); });
        const int result = dialog.exec();
        return result == QDialog::Accepted && !loop.EndedByOwner() ? IDOK : IDCANCEL;
      }
      case Shown::kLoopItCannotEnd: {
        // A library's dialog that ends only when the library is told to,
        // some turns of its loop after the window closed.
        QDialog dialog;
        ModalLoop loop(this, {});
        const int result = dialog.exec();
        return result == QDialog::Accepted && !loop.EndedByOwner() ? IDOK : IDCANCEL;
      }
    }
    return 0;
  }

  Shown shown_;
  std::optional<int>& answer_;
};

// Acts on the modal window (dialog or menu) that the next loop shows.
void WhenShown(std::function<void(QWidget&)> act) {
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    QWidget* shown = QApplication::activeModalWidget();
    if (shown == nullptr)
      shown = QApplication::activePopupWidget();
    if (shown == nullptr)
      return;
    timer->stop();
    timer->deleteLater();
    act(*shown);
  });
  timer->start(5);
}

// The window closes (WM_CLOSE, as when its camera is pulled out) while its
// dialog runs, and the user presses a button after: the dialog has gone with
// the window, its caller hears Cancel and goes on inside a window that is
// deleted only once the caller has returned. The real dialogs run here, so
// the sanitizer stage sees every use of the window after the close.
TEST(WindowLifecycle, AWindowClosedUnderItsOwnDialogGoesOnceTheDialogHasReturned) {
  using Shown = DialogFrame::Shown;
  ScopedDialogService real_dialogs(nullptr);
  for (Shown shown : {Shown::kModalDialog, Shown::kMessageBox, Shown::kFileDialog,
                      Shown::kPopupMenu, Shown::kLoopOfItsOwn}) {
    for (bool ok : {true, false}) {
      SCOPED_TRACE(testing::Message() << "dialog " << static_cast<int>(shown) << " ok " << ok);
      std::optional<int> answer;
      QPointer<DialogFrame> frame = new DialogFrame(shown, answer);
      frame->show();
      bool shown_after_close = true;
      WhenShown([&](QWidget& dialog) {
        QPointer<QWidget> open = &dialog;
        SendMessage(frame->GetSafeHwnd(), WM_CLOSE, 0, 0);
        ASSERT_FALSE(frame.isNull());
        shown_after_close = open && open->isVisible();
        // What OK or Cancel would do, had the dialog stayed.
        if (auto* still = qobject_cast<QDialog*>(open.data()); still && still->isVisible())
          ok ? still->accept() : still->reject();
      });
      frame->Bars().Action(DialogFrame::kRunDialog)->setEnabled(true);
      frame->Bars().Action(DialogFrame::kRunDialog)->trigger();
      EXPECT_FALSE(shown_after_close);
      ASSERT_TRUE(answer.has_value());
      EXPECT_EQ(*answer, IDCANCEL);
      EXPECT_TRUE(PumpUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return frame.isNull();
      }));
    }
  }
}

// The window closes while a dialog runs that it cannot end (a library's, which
// goes when the library lets go of its device), and the dialog's loop runs on
// for a while: the window is not deleted under it, nor what delivers the
// message that opened the dialog, and its caller hears Cancel whatever the
// user presses.
TEST(WindowLifecycle, AWindowClosedUnderADialogItCannotEndLivesUntilTheDialogReturns) {
  ScopedDialogService real_dialogs(nullptr);
  for (const bool by_message : {false, true}) {
    for (const bool ok : {true, false}) {
      SCOPED_TRACE(testing::Message() << (ok ? "OK" : "Cancel")
                                      << (by_message ? ", from a message" : ", from a command"));
      std::optional<int> answer;
      QPointer<DialogFrame> frame = new DialogFrame(DialogFrame::Shown::kLoopItCannotEnd, answer);
      frame->show();
      int turns = 0;
      bool alive_throughout = true;
      // Some turns of the dialog's loop, then the user's button.
      std::function<void(QDialog&)> next_turn = [&](QDialog& dialog) {
        alive_throughout = alive_throughout && !frame.isNull();
        if (++turns < 4) {
          QTimer::singleShot(0, &dialog, [&] { next_turn(dialog); });
          return;
        }
        ok ? dialog.accept() : dialog.reject();
      };
      WhenShown([&](QWidget& shown) {
        auto* dialog = qobject_cast<QDialog*>(&shown);
        ASSERT_NE(dialog, nullptr);
        SendMessage(frame->GetSafeHwnd(), WM_CLOSE, 0, 0);
        ASSERT_TRUE(dialog->isVisible());
        QTimer::singleShot(0, dialog, [&next_turn, dialog] { next_turn(*dialog); });
      });
      if (by_message) {
        ASSERT_TRUE(PostMessage(frame->GetSafeHwnd(), DialogFrame::kMsgRunDialog, 0, 0));
        ASSERT_TRUE(PumpUntil([&] { return answer.has_value(); }));
      } else {
        frame->Bars().Action(DialogFrame::kRunDialog)->setEnabled(true);
        frame->Bars().Action(DialogFrame::kRunDialog)->trigger();
      }
      EXPECT_EQ(turns, 4);
      EXPECT_TRUE(alive_throughout);
      ASSERT_TRUE(answer.has_value());
      EXPECT_EQ(*answer, IDCANCEL);
      EXPECT_TRUE(PumpUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return frame.isNull();
      }));
    }
  }
}

// A command that deletes its window at once: the refresh the bars queue after
// every command is not queued on the deleted window.
TEST(WindowLifecycle, ACommandThatDeletesItsWindowLeavesNothingQueuedOnIt) {
  std::optional<int> answer;
  QPointer<DialogFrame> frame = new DialogFrame(DialogFrame::Shown::kModalDialog, answer);
  frame->show();
  QAction* command = frame->Bars().Action(DialogFrame::kDeleteItself);
  command->setEnabled(true);
  command->trigger();
  EXPECT_TRUE(frame.isNull());
  Pump();
}

}  // namespace
}  // namespace ui::test
