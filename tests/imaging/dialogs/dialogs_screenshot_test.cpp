// The dialogs on a real X server (Xvfb), as a user sees them: Resample,
// Rotate, Palette, Options and Place Text, each kept as a screenshot in the
// test's folder. Every control named here is shown inside its dialog, and the
// picture is more than a blank face.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <functional>

#include "imagekit/ximage.h"
#include "imaging/dialogs/options_dlg.h"
#include "imaging/dialogs/palette_dlg.h"
#include "imaging/dialogs/place_text_dlg.h"
#include "imaging/dialogs/resample_dlg.h"
#include "imaging/dialogs/rotate_dlg.h"
#include "tests/imagekit/test_images.h"
#include "tests/imaging/dialogs/dialog_test_util.h"
#include "ui/framework/resource_tables.h"
#include "ui/resources/program_resources.h"

namespace imaging::test {
namespace {

int Colours(const QImage& image) {
  QSet<QRgb> seen;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2)
      seen.insert(image.pixel(x, y));
  return static_cast<int>(seen.size());
}

// Shows the dialog as the commands do, checks the controls and keeps the
// window as a picture.
void Shoot(CommandDialog& dialog, const QString& file, std::initializer_list<int> controls,
           int min_colours) {
  ui::ScopedScriptedDialogs dialogs;
  dialogs->AnswerModal([&](QDialog&) -> int {
    dialog.raise();
    dialog.activateWindow();
    ui::test::Pump();
    EXPECT_TRUE(ui::test::PumpUntil([&] { return dialog.isVisible(); }));
    for (int id : controls) {
      QWidget* control = dialog.Item(id);
      if (control == nullptr) {
        ADD_FAILURE() << "no control " << id;
        continue;
      }
      EXPECT_TRUE(control->isVisible()) << id;
      const QRect area(control->mapTo(&dialog, QPoint(0, 0)), control->size());
      EXPECT_TRUE(dialog.rect().contains(area)) << id << " lies inside the dialog";
      EXPECT_GT(area.width(), 4) << id;
    }
    // The server shows the window when it gets to it: until then the grab is
    // blank.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QPixmap shot;
    const bool painted = ui::test::PumpUntil([&] {
      shot = dialog.screen()->grabWindow(dialog.winId());
      return Colours(shot.toImage()) >= min_colours;
    });
    EXPECT_TRUE(painted) << file.toStdString() << ": " << Colours(shot.toImage()) << " colours";
    EXPECT_TRUE(shot.save(file));
    return ui::IDCANCEL;
  });
  ui::Dialogs().DoModal(dialog);
}

TEST(DialogsScreenshot, TheDialogsShowTheirControls) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
      << "run under xvfb-run: this test needs an X server";

  CResampleDlg resample(nullptr, 1360, 1024);
  Shoot(resample, QStringLiteral("orvex_resample.png"),
        {1003, 1004, 1000, 1001, 1002, 1008, 1019, 1, 2}, 8);

  CxImage picture = imagekit_test::Pattern(640, 480, 24);
  CRotateDlg rotate;
  rotate.SetImage(picture);
  Shoot(rotate, QStringLiteral("orvex_rotate.png"), {1067, 1072, 1083, 1000, 1082, 1031, 1, 2}, 64);

  CPaletteDlg palette;
  palette.num_colours = 256;
  for (int i = 0; i < 256; ++i) {
    palette.entries[static_cast<std::size_t>(i)] = {
        static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 7), 255};
  }
  Shoot(palette, QStringLiteral("orvex_palette.png"),
        {1006, 1007, 1003, 1004, 1005, 1008, 1009, 1, 2}, 200);

  COptionsDlg options;
  Shoot(options, QStringLiteral("orvex_options.png"),
        {1000, 1001, 1002, 1003, 1009, 1010, 1012, 1013, 1014, 1015, 1016, 1032, 1, 2, 3}, 8);

  CXTEXTINFO settings{};
  std::strcpy(settings.text, "Scale bar: 10 um");
  std::strcpy(settings.lfont.lfFaceName, "Sans");
  settings.lfont.lfHeight = -24;
  settings.fcolor = RGB(255, 255, 0);
  settings.bcolor = RGB(0, 0, 160);
  settings.opaque = 1;
  settings.b_opacity = 0.5f;
  settings.b_round = 20;
  CPlaceTextDlg text(settings);
  Shoot(text, QStringLiteral("orvex_place_text.png"),
        {1000, 3, 1021, 1003, 1004, 1005, 1002, 1022, 1023, 1024, 1025, 1026, 1, 2}, 8);
}

}  // namespace
}  // namespace imaging::test

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication qt_app(argc, argv);
  ui::SetResources(&ui::res::ProgramResources());
  QApplication::setQuitOnLastWindowClosed(false);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
