// The window capture on a real X server (Xvfb): another program opens
// windows (two overlapping titled ones, an unmapped one, an untitled one and
// a 4 x 4 one); the "Capture" dialog lists "Desktop" and the two titled ones
// top first; capturing the covered one copies its own pixels at its size and
// leaves the stacking as it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QProcess>

#include "app/window_capture_dlg.h"
#include "app/x11_desktop_windows.h"
#include "tests/app/app_fixture.h"

namespace app::test {
namespace {

// The helper program with its windows, ended when the test ends.
class ForeignWindows {
 public:
  ForeignWindows() {
    process_.start(QStringLiteral(XCB_TEST_WINDOWS), {});
    while (process_.waitForReadyRead(30000) || process_.canReadLine()) {
      while (process_.canReadLine()) {
        const QList<QByteArray> words = process_.readLine().trimmed().split(' ');
        if (words.value(0) == "ready")
          return;
        if (words.size() == 2)
          ids_[words[0]] = words[1].toULongLong();
      }
    }
  }
  ~ForeignWindows() {
    process_.closeWriteChannel();
    process_.waitForFinished(30000);
  }
  quintptr Id(const char* name) const {
    const auto it = ids_.find(name);
    return it != ids_.end() ? it->second : 0;
  }
  bool Ready() const { return ids_.size() == 5; }

 private:
  QProcess process_;
  std::map<QByteArray, quintptr> ids_;
};

QStringList Entries(const QListWidget& list) {
  QStringList entries;
  for (int i = 0; i < list.count(); ++i)
    entries << list.item(i)->text();
  return entries;
}

class X11CaptureTest : public AppTest {
 protected:
  void ConfigureWindows(ProgramWindows& windows) override {
    InstallWindowCapture(windows, desktop);
  }
  std::shared_ptr<X11DesktopWindows> desktop = X11DesktopWindows::Connect();
};

TEST_F(X11CaptureTest, TheListAndTheCopyOfACoveredWindow) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
      << "run under the Xvfb helper: this test needs an X server";
  ASSERT_NE(desktop, nullptr);
  ForeignWindows foreign;
  ASSERT_TRUE(foreign.Ready());
  const quintptr alpha = foreign.Id("alpha");
  const quintptr beta = foreign.Id("beta");

  {
    CWindowCaptureDlg dialog(*desktop, nullptr);
    EXPECT_EQ(Entries(dialog.WindowList()),
              (QStringList{QStringLiteral("Desktop"), QString::fromUtf8("B\xc3\xa9ta"),
                           QStringLiteral("Alpha")}));
    // OK at once: the whole screen.
    dialog.accept();
    EXPECT_EQ(dialog.ChosenWindow(), desktop->Desktop());
    EXPECT_EQ(dialog.ChosenTitle(), QStringLiteral("Desktop"));
  }

  // The program's own frame now lies over everything; alpha is also half
  // under beta.
  Start();
  dialogs->AnswerModal([](QDialog& dialog) {
    auto& capture = dynamic_cast<CWindowCaptureDlg&>(dialog);
    const auto found = capture.WindowList().findItems(QStringLiteral("Alpha"), Qt::MatchExactly);
    if (!found.isEmpty())
      capture.WindowList().setCurrentItem(found.front());
    return ui::IDOK;
  });
  frame()->ExecuteCommand(32789);
  ASSERT_EQ(documents().size(), 2u);
  const CxImage* image = image_document(last_document())->GetImage();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetWidth(), 200u);
  EXPECT_EQ(image->GetHeight(), 150u);
  // Red throughout, where beta covered it too.
  for (const QPoint p : {QPoint(10, 10), QPoint(150, 100), QPoint(199, 149), QPoint(120, 60)}) {
    SCOPED_TRACE(testing::Message() << p.x() << "," << p.y());
    // The kit counts rows from the bottom.
    EXPECT_EQ(CxImage::RGBQUADtoRGB(image->GetPixelColor(p.x(), 149 - p.y(), false)),
              RGB(255, 0, 0));
  }
  // Alpha is back directly below beta.
  const std::vector<quintptr> order = desktop->StackingOrder();
  const auto a = std::find(order.begin(), order.end(), alpha);
  const auto b = std::find(order.begin(), order.end(), beta);
  ASSERT_NE(a, order.end());
  ASSERT_NE(b, order.end());
  EXPECT_EQ(std::next(a), b);
}

}  // namespace
}  // namespace app::test
