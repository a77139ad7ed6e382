// The region selection and the guided white balance on a real X server
// (Xvfb), kept as pictures: the region dialog over a coloured "camera
// picture" with a selection (the screen dimmed outside, bright inside, red
// handles, the OK and Cancel buttons under the corner), and both steps of the
// wizard with their panel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "camera_ui/widgets/bitmap_button.h"
#include "camera_ui/widgets/region_select_dlg.h"
#include "camera_ui/widgets/white_balance_wizard_dlg.h"
#include "tests/camera_ui/fake_camera_calls.h"
#include "tests/ui/gui_test_util.h"
#include "tests/ui/screenshot_util.h"
#include "ui/controls/dialog_controls.h"
#include "ui/framework/resource_tables.h"
#include "ui/resources/program_resources.h"

namespace {

using ui::test::Colours;
using ui::test::PumpUntil;

// A window of four coloured quarters standing in for the camera picture.
class Quarters : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const int w = width() / 2, h = height() / 2;
    p.fillRect(0, 0, w, h, QColor(220, 40, 40));
    p.fillRect(w, 0, width() - w, h, QColor(40, 200, 40));
    p.fillRect(0, h, w, height() - h, QColor(40, 40, 220));
    p.fillRect(w, h, width() - w, height() - h, QColor(230, 230, 230));
  }
};

// Waits until the X server shows the window as drawn, and takes it.
QImage Shoot(QWidget& window, int min_colours) {
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  QPixmap shot;
  const bool painted = PumpUntil([&] {
    shot = window.screen()->grabWindow(window.winId());
    return Colours(shot.toImage(), shot.rect()) >= min_colours;
  });
  EXPECT_TRUE(painted) << Colours(shot.toImage(), shot.rect()) << " colours";
  return shot.toImage();
}

void SendMouse(QWidget& to, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
  QMouseEvent event(type, QPointF(at), QPointF(to.mapToGlobal(at)),
                    type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                    Qt::NoModifier);
  QApplication::sendEvent(&to, &event);
}

TEST(BalanceScreenshots, TheRegionDialogWithASelection) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
      << "run under Xvfb: this test needs an X server";
  Quarters camera;
  camera.setWindowFlags(Qt::FramelessWindowHint);
  camera.setGeometry(200, 150, 400, 300);
  camera.show();
  Shoot(camera, 4);

  CRegionSelectDlg dialog(nullptr, &camera);
  dialog.SetLimitRect(RECT{200, 150, 600, 450});
  dialog.show();
  // A selection across the middle of the picture: all four colours inside.
  SendMouse(dialog, QEvent::MouseButtonPress, QPoint(296, 246), Qt::LeftButton);
  SendMouse(dialog, QEvent::MouseMove, QPoint(500, 350), Qt::LeftButton);
  SendMouse(dialog, QEvent::MouseButtonRelease, QPoint(500, 350), Qt::NoButton);
  ASSERT_TRUE(dialog.OkButton().isVisible());
  const QImage image = Shoot(dialog, 12);
  ASSERT_TRUE(image.save(QStringLiteral("region_select_dialog.png")));

  const QPoint origin = dialog.geometry().topLeft();
  auto at = [&](int x, int y) { return image.pixelColor(QPoint(x, y) - origin); };
  // Inside the selection the picture as it is; outside, half as bright.
  EXPECT_EQ(at(320, 270), QColor(220, 40, 40));
  EXPECT_EQ(at(480, 330), QColor(230, 230, 230));
  const QColor dim = at(220, 170);
  EXPECT_NEAR(dim.red(), 110, 2);
  EXPECT_NEAR(dim.green(), 20, 2);
  // The red handle at the top-left corner (300, 250).
  EXPECT_EQ(at(299, 249), QColor(255, 0, 50));
  // The buttons under the bottom-right corner.
  const QRect ok = dialog.OkButton().geometry();
  EXPECT_EQ(ok.topLeft(), QPoint(500 - 57, 350 + 2) - origin);
  EXPECT_GT(Colours(image, ok), 3);
  EXPECT_GT(Colours(image, dialog.CancelButton().geometry()), 3);
  dialog.reject();
}

TEST(BalanceScreenshots, BothStepsOfTheWizard) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  camera_ui::test::FakeCameraCalls calls{30};
  CWhiteBalanceWizardDlg wizard(nullptr, 1280, 960, calls);
  wizard.show();
  const QImage first = Shoot(wizard, 8);
  ASSERT_TRUE(first.save(QStringLiteral("white_balance_wizard_step1.png")));
  // The panel on the right in its colour, the preview area white with its
  // outline.
  const QPoint panel(wizard.width() - 10, wizard.height() - 10);
  EXPECT_EQ(first.pixelColor(panel), QColor(216, 231, 254));
  const QRect step_text =
      ui::test::InFrame(ui::GetDlgItem(wizard, CWhiteBalanceWizardDlg::kStep1Text), &wizard);
  EXPECT_GT(Colours(first, step_text), 1) << "the step text is drawn";

  ui::GetDlgItemAs<QPushButton>(wizard, CWhiteBalanceWizardDlg::kWhiteBalance)->click();
  ASSERT_EQ(wizard.Step(), 2);
  QImage second;
  EXPECT_TRUE(PumpUntil([&] {
    second = wizard.screen()->grabWindow(wizard.winId()).toImage();
    return second != first;
  }));
  ASSERT_TRUE(second.save(QStringLiteral("white_balance_wizard_step2.png")));
  const QRect picture =
      ui::test::InFrame(ui::GetDlgItem(wizard, CWhiteBalanceWizardDlg::kPicture), &wizard);
  EXPECT_NE(first.copy(picture), second.copy(picture)) << "the step's picture changed";
  wizard.accept();
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);
  ui::SetResources(&ui::res::ProgramResources());
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
