// The splash window: shown centred while the program starts, gone after its
// first timer tick, dismissed by the first key or button press (which goes
// nowhere else), and absent with "/nosplash".
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "app/splash_screen_wnd.h"
#include "tests/app/app_fixture.h"
#include "ui/resources/artwork.h"

namespace app::test {
namespace {

class SplashTest : public AppTest {
 protected:
  // Starts without running the event loop, so the splash is still up.
  void StartWithoutPump(const QStringList& arguments) {
    app = std::make_unique<CQvViewApp>();
    app->SetDocumentClasses(DocumentClasses());
    app->SetCameraLibrary(std::make_unique<FakeCameraLibrary>(cameras));
    ASSERT_TRUE(app->InitInstance(arguments));
  }

  static int SplashWindows() {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
      count += dynamic_cast<CSplashScreenWnd*>(widget) != nullptr && widget->isVisible() ? 1 : 0;
    return count;
  }

  // A window of the test with an edit and a button that count what reaches them.
  struct Target {
    Target() : edit(&window), button(&window) {
      button.move(0, 40);
      QObject::connect(&button, &QPushButton::clicked, [this] { ++clicks; });
      window.show();
    }
    QWidget window;
    QLineEdit edit;
    QPushButton button;
    int clicks = 0;
  };
};

TEST_F(SplashTest, ShownCentredWhileStartingAndGoneAfterTheFirstTick) {
  StartWithoutPump({});
  CSplashScreenWnd* splash = CSplashScreenWnd::Current();
  ASSERT_NE(splash, nullptr);
  EXPECT_TRUE(splash->isVisible());
  EXPECT_EQ(splash->size(), QSize(700, 443));
  EXPECT_EQ(splash->geometry().center(), frame()->screen()->geometry().center());
  EXPECT_TRUE(splash->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(splash->windowFlags().testFlag(Qt::FramelessWindowHint));
  // It shows the picture.
  const QImage picture = splash->grab().toImage();
  EXPECT_EQ(picture.pixel(350, 221), ui::res::Bitmap(216).pixel(350, 221));

  // Asking again while it is up makes no second one.
  CSplashScreenWnd::ShowSplash(frame());
  EXPECT_EQ(CSplashScreenWnd::Current(), splash);
  EXPECT_EQ(SplashWindows(), 1);

  ASSERT_TRUE(PumpUntil([] { return CSplashScreenWnd::Current() == nullptr; }));
  Pump();
  EXPECT_EQ(SplashWindows(), 0);
}

TEST_F(SplashTest, TheFirstKeyOrClickOnlyHidesTheSplash) {
  Target target;
  StartWithoutPump({});
  ASSERT_NE(CSplashScreenWnd::Current(), nullptr);
  QTest::keyClick(&target.edit, Qt::Key_A);
  EXPECT_EQ(CSplashScreenWnd::Current(), nullptr);
  EXPECT_TRUE(target.edit.text().isEmpty());
  // After it the keys reach the edit again.
  QTest::keyClick(&target.edit, Qt::Key_B);
  EXPECT_EQ(target.edit.text(), QStringLiteral("b"));

  // A click while it is up does not press the button.
  CSplashScreenWnd::ShowSplash(frame());
  ASSERT_NE(CSplashScreenWnd::Current(), nullptr);
  QTest::mouseClick(&target.button, Qt::LeftButton);
  EXPECT_EQ(CSplashScreenWnd::Current(), nullptr);
  EXPECT_EQ(target.clicks, 0);
  QTest::mouseClick(&target.button, Qt::LeftButton);
  EXPECT_EQ(target.clicks, 1);
  Pump();
  EXPECT_EQ(SplashWindows(), 0);
}

TEST_F(SplashTest, NoSplashOnTheCommandLineShowsNoneAndInputPasses) {
  Target target;
  StartWithoutPump({QStringLiteral("/nosplash")});
  EXPECT_EQ(CSplashScreenWnd::Current(), nullptr);
  EXPECT_EQ(SplashWindows(), 0);
  CSplashScreenWnd::ShowSplash(frame());
  EXPECT_EQ(CSplashScreenWnd::Current(), nullptr);
  QTest::keyClick(&target.edit, Qt::Key_A);
  EXPECT_EQ(target.edit.text(), QStringLiteral("a"));
}

}  // namespace
}  // namespace app::test
