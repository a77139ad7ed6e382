// The window capture without an X server: which windows the list takes and in
// what order, the "Capture" dialog over a fake desktop, and the main frame
// raising the chosen window for the copy and putting it back.
#include <gtest/gtest.h>

#include <QListWidget>

#include "app/desktop_windows.h"
#include "app/window_capture_dlg.h"
#include "tests/app/app_fixture.h"
#include "ui/controls/hover_icon_button.h"

namespace app::test {
namespace {

// The id this fake gives the whole desktop. It is not 0, because a cancelled dialog reports 0 for
// "nothing chosen".
constexpr quintptr kRoot = 1;

// Builds a window the list accepts as long as its title is not empty: visible, not iconic, with a
// client area of 200 x 100 and not of the desktop type. Tests then spoil a single field, so each
// refusal has one cause.
DesktopWindow Titled(quintptr id, const char* title) {
  return {id, QString::fromLatin1(title), true, false, QSize(200, 100), false};
}

std::vector<QString> Titles(const std::vector<CaptureChoice>& choices) {
  std::vector<QString> titles;
  for (const auto& choice : choices)
    titles.push_back(choice.title);
  return titles;
}

TEST(CaptureChoices, TheListTakesVisibleTitledWindowsTopFirst) {
  const auto thin = [](quintptr id, QSize client) {
    DesktopWindow w = Titled(id, "thin");
    w.client = client;
    return w;
  };
  DesktopWindow hidden = Titled(3, "hidden");
  hidden.visible = false;
  DesktopWindow minimised = Titled(4, "minimised");
  minimised.iconic = true;
  DesktopWindow desktop = Titled(5, "desktop background");
  desktop.desktop_type = true;
  // Nine windows go in and three come out. Windows 7 and 8 each have one side of 4 and are
  // refused, while 9 with 5 x 5 is taken, so both sides must be larger than 4. The order given
  // here is the stacking order, top first.
  const std::vector<DesktopWindow> windows{
      Titled(10, "top"), hidden,          minimised,
      desktop,           Titled(6, ""),   thin(7, {4, 100}),
      thin(8, {100, 4}), thin(9, {5, 5}), Titled(11, "bottom"),
  };
  const std::vector<CaptureChoice> choices = CaptureChoices(windows, kRoot);
  EXPECT_EQ(choices, (std::vector<CaptureChoice>{{kRoot, QStringLiteral("Desktop")},
                                                 {10, QStringLiteral("top")},
                                                 {9, QStringLiteral("thin")},
                                                 {11, QStringLiteral("bottom")}}));

  // An empty desktop still offers itself.
  EXPECT_EQ(Titles(CaptureChoices({}, kRoot)), std::vector<QString>{QStringLiteral("Desktop")});
}

TEST(CaptureChoices, AtMost254WindowsAreTakenWithTitlesCutTo259) {
  std::vector<DesktopWindow> windows;
  for (quintptr i = 0; i < 300; ++i)
    windows.push_back(Titled(100 + i, "w"));
  windows[0].title = QString(300, QLatin1Char('x'));
  const std::vector<CaptureChoice> choices = CaptureChoices(windows, kRoot);
  ASSERT_EQ(choices.size(), 255u);
  EXPECT_EQ(choices[1].title.size(), 259);
  // Entry 0 is the desktop, so 255 entries hold 254 windows with the ids 100 to 353. The 46 lowest
  // windows are dropped, not the top ones.
  EXPECT_EQ(choices.back().window, 100u + 253u);
}

// A desktop that answers from a list and records raising.
class FakeDesktop : public DesktopWindows {
 public:
  quintptr Desktop() const override { return kRoot; }
  std::vector<DesktopWindow> TopLevelWindows() override { return windows; }
  // An id missing from rects answers nullopt, so a test must enter a rectangle for each window it
  // wants copied.
  std::optional<QRect> WindowRect(quintptr window) override {
    const auto it = rects.find(window);
    return it != rects.end() ? std::optional<QRect>(it->second) : std::nullopt;
  }
  // The returned function records "back" only when the caller runs it, so the events show both
  // that the window was put back and when. It captures this and must not outlive the fake.
  std::function<void()> RaiseForGrab(quintptr window) override {
    events.push_back(QStringLiteral("raise %1").arg(window));
    return [this, window] { events.push_back(QStringLiteral("back %1").arg(window)); };
  }

  std::vector<DesktopWindow> windows;
  std::map<quintptr, QRect> rects;
  QStringList events;
};

TEST(WindowCaptureDialog, DesktopFirstAndChosenAndTheResultIsTheChosenEntry) {
  FakeDesktop desktop;
  desktop.windows = {Titled(20, "Alpha"), Titled(21, "Beta")};
  {
    CWindowCaptureDlg dialog(desktop, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Capture"));
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QListWidget& list = dialog.WindowList();
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.item(0)->text(), QStringLiteral("Desktop"));
    EXPECT_EQ(list.item(1)->text(), QStringLiteral("Alpha"));
    EXPECT_EQ(list.item(2)->text(), QStringLiteral("Beta"));
    EXPECT_EQ(list.currentRow(), 0);
    auto* ok = dialog.findChild<ui::CHoverIconButton*>(QStringLiteral("OK"));
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->HasIcon());
    // OK at once: the desktop.
    ok->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.ChosenWindow(), kRoot);
    EXPECT_EQ(dialog.ChosenTitle(), QStringLiteral("Desktop"));
  }
  {
    CWindowCaptureDlg dialog(desktop, nullptr);
    // Row 0 is the desktop, so row 2 is the second window, id 21.
    dialog.WindowList().setCurrentRow(2);
    dialog.accept();
    EXPECT_EQ(dialog.ChosenWindow(), 21u);
    EXPECT_EQ(dialog.ChosenTitle(), QStringLiteral("Beta"));
  }
  {
    CWindowCaptureDlg dialog(desktop, nullptr);
    dialog.WindowList().setCurrentRow(1);
    dialog.findChild<ui::CHoverIconButton*>(QStringLiteral("Cancel"))->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Row 1 was selected before Cancel, so these checks show that a selection alone does not count
    // as a choice.
    EXPECT_EQ(dialog.ChosenWindow(), 0u);
    EXPECT_TRUE(dialog.ChosenTitle().isEmpty());
  }
}

class CaptureTest : public AppTest {
 protected:
  // The test keeps its own share of the fake, so it can fill in windows and rectangles beforehand
  // and read the events afterwards.
  void ConfigureWindows(ProgramWindows& windows) override {
    InstallWindowCapture(windows, desktop);
  }
  std::shared_ptr<FakeDesktop> desktop = std::make_shared<FakeDesktop>();
};

TEST_F(CaptureTest, TheChosenWindowIsRaisedForTheCopyAndPutBackAfter) {
  ColouredWindow target(QColor(20, 160, 90), QRect(60, 50, 90, 70));
  const auto id = static_cast<quintptr>(target.winId());
  desktop->windows = {Titled(id, "Target")};
  // The rectangle is in global coordinates and has to match where the target really lies, since
  // the copied size and colour are checked against the target below.
  desktop->rects[id] = QRect(target.mapToGlobal(QPoint(0, 0)), target.size());
  Start();

  // The dialog lists the desktop's window; the user picks it.
  dialogs->AnswerModal([](QDialog& dialog) {
    auto& capture = dynamic_cast<CWindowCaptureDlg&>(dialog);
    capture.WindowList().setCurrentRow(1);
    return ui::IDOK;
  });
  frame()->ExecuteCommand(32789);
  // The whole list is compared, so a second raise, a missing "back" or the reverse order fails.
  EXPECT_EQ(desktop->events,
            (QStringList{QStringLiteral("raise %1").arg(id), QStringLiteral("back %1").arg(id)}));
  ASSERT_EQ(documents().size(), 2u);
  const CxImage* image = image_document(last_document())->GetImage();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetWidth(), 90u);
  EXPECT_EQ(image->GetHeight(), 70u);
  // The point (45, 35) is the middle of the 90 x 70 picture, well away from its edges, and the
  // result does not depend on whether rows count from the top or the bottom.
  EXPECT_EQ(CxImage::RGBQUADtoRGB(image->GetPixelColor(45, 35, false)), RGB(20, 160, 90));

  // "Desktop" is never raised (this desktop has no rectangle for it, like a
  // window that has gone, so nothing is copied either).
  desktop->events.clear();
  desktop->windows.clear();
  // Nothing changes the row this time, so OK takes the preselected row 0, the desktop.
  dialogs->AnswerModal(ui::IDOK);
  frame()->ExecuteCommand(32789);
  EXPECT_TRUE(desktop->events.isEmpty());
  EXPECT_EQ(documents().size(), 2u);
}

}  // namespace
}  // namespace app::test
