// The Options dialog: the radios of each format's option and back, the JPEG
// bits, the fields' ranges, and the EXIF box.
#include <gtest/gtest.h>

#include <cstring>

#include "imaging/algorithms/exif_text.h"
#include "imaging/dialogs/options_dlg.h"
#include "tests/imaging/dialogs/dialog_test_util.h"

namespace imaging::test {
namespace {

// Runs the Options dialog under a scripted dialog service. Option values are set on the dialog
// object, Run shows it and hands it to a step that inspects or changes the controls, and the
// members are read back afterwards. A step returning IDOK only asks for acceptance, so a refused
// field shows up as IDCANCEL from Run. Message boxes opened meanwhile are recorded by the service,
// which lives as long as the test's fixture.
class OptionsDialog : public ::testing::Test {
 protected:
  int Run(COptionsDlg& dialog, std::function<int(COptionsDlg&)> step) {
    return RunDialog(*dialogs.get(), dialog, std::move(step));
  }
  ui::ScopedScriptedDialogs dialogs;
};

TEST_F(OptionsDialog, OptionsOpenOnTheirRadiosAndComeBackAsTheRadiosSay) {
  // Each row holds the options going in, the controls expected to show them, and the TIFF and JPEG
  // options expected back. The PNG radios go by the whole value: 5 has its lowest bit set and
  // still opens on 1013, not on 1014 as 1 does. In the JPEG option 16 is progressive and 8 is
  // Optimize, so 31 comes back as 16 + 8 = 24.
  const struct {
    DWORD tif, gif, png, jpg;
    int tif_radio, gif_radio, png_radio;
    bool progressive, optimize;
    DWORD tif_back, jpg_back;
  } cases[] = {
      {3, 1, 1, 24, 1006, 1011, 1014, true, true, 4, 24},          // fax group 3 shows as fax
      {32773, 2, 0, 31, 1007, 1012, 1013, true, true, 32773, 24},  // other JPEG bits dropped
      {7, 9, 5, 8, 1008, 1010, 1013, false, true, 7, 8},
      {6, 0, 0, 0, 1003, 1010, 1013, false, false, 0, 0},  // no radio of its own: auto
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tif);
    COptionsDlg dialog;
    dialog.tif_option = c.tif;
    dialog.gif_option = c.gif;
    dialog.png_option = c.png;
    dialog.jpg_option = c.jpg;
    ASSERT_EQ(Run(dialog,
                  [&](COptionsDlg& d) {
                    EXPECT_TRUE(Checked(d, c.tif_radio));
                    EXPECT_TRUE(Checked(d, c.gif_radio));
                    EXPECT_TRUE(Checked(d, c.png_radio));
                    EXPECT_EQ(Checked(d, 1016), c.progressive);
                    EXPECT_EQ(Checked(d, 1015), !c.progressive);
                    EXPECT_EQ(Checked(d, 1032), c.optimize);
                    return ui::IDOK;
                  }),
              ui::IDOK);
    EXPECT_EQ(dialog.tif_option, c.tif_back);
    EXPECT_EQ(dialog.jpg_option, c.jpg_back);
  }

  COptionsDlg changed;
  ASSERT_EQ(Run(changed,
                [](COptionsDlg& d) {
                  Click(d, 1009);
                  Click(d, 1012);
                  Click(d, 1014);
                  Click(d, 1016);
                  Put(d, 1000, QStringLiteral("75"));
                  Put(d, 1001, QStringLiteral("300"));
                  Put(d, 1002, QStringLiteral("10000"));
                  return ui::IDOK;
                }),
            ui::IDOK);
  EXPECT_EQ(changed.tif_option, 5u);
  EXPECT_EQ(changed.gif_option, 2u);
  EXPECT_EQ(changed.png_option, 1u);
  // Progressive alone gives 16; Optimize was not ticked, so its 8 is absent.
  EXPECT_EQ(changed.jpg_option, 16u);
  EXPECT_EQ(changed.jpeg_quality, 75);
  EXPECT_EQ(changed.x_dpi, 300);
  EXPECT_EQ(changed.y_dpi, 10000u);
}

// The JPEG group is as tall as the TIFF one beside it; its controls stand
// one under the other as the GIF group's do, not spread over that height.
TEST_F(OptionsDialog, TheJpegGroupsControlsStandTogetherAtItsTop) {
  COptionsDlg dialog;
  Run(dialog, [](COptionsDlg& d) {
    // A widget's own y counts from its parent, so the tops are mapped to the dialog before
    // controls of different groups are compared.
    const auto top = [&d](int id) { return d.Item(id)->mapTo(&d, QPoint(0, 0)).y(); };
    const int gif_step = top(1011) - top(1010);
    // Without this check, controls lying on top of each other would pass the comparisons below
    // with a step of 0.
    EXPECT_GT(gif_step, 0);
    EXPECT_EQ(top(1016) - top(1015), gif_step) << "baseline to progressive";
    EXPECT_EQ(top(1032) - top(1016), gif_step) << "progressive to Optimize";
    EXPECT_EQ(top(1015), top(1010)) << "the first rows of JPEG and GIF";
    return ui::IDCANCEL;
  });
}

TEST_F(OptionsDialog, FieldsOutsideTheirRangesKeepTheDialogOpen) {
  const struct {
    int field;
    const char* text;
    const char* message;
  } cases[] = {{1000, "0", "Please enter an integer between 1 and 255."},
               {1001, "10001", "Please enter an integer between 0 and 10000."},
               {1002, "-1", "Please enter a positive integer."}};
  for (const auto& c : cases) {
    COptionsDlg dialog;
    // The step asks for OK, the field refuses it, and Run reports IDCANCEL for the dialog that is
    // still open.
    EXPECT_EQ(Run(dialog,
                  [&](COptionsDlg& d) {
                    Put(d, c.field, QString::fromLatin1(c.text));
                    return ui::IDOK;
                  }),
              ui::IDCANCEL)
        << c.text;
    // The service keeps the messages of earlier rows too, so the last one belongs to this row.
    EXPECT_EQ(dialogs->MessageTexts().back(), QString::fromLatin1(c.message));
  }
}

TEST_F(OptionsDialog, ExifIsShownInABoxOnlyWhenThePictureHasIt) {
  // Zeroed, so IsExif is false: a pointer to data alone does not enable the button. It is declared
  // ahead of the dialog that is given its address, and so outlives it.
  EXIFINFO none{};
  COptionsDlg plain;
  plain.exif = &none;
  Run(plain, [](COptionsDlg& d) {
    EXPECT_FALSE(d.Item(3)->isEnabled());
    return ui::IDCANCEL;
  });

  EXIFINFO info{};
  info.IsExif = true;
  std::strcpy(info.CameraMake, "Orvex");
  std::strcpy(info.CameraModel, "XQ7");
  info.Width = 640;
  info.Height = 480;
  info.ExposureTime = 0.008f;
  info.Process = 0xC0;
  COptionsDlg dialog;
  dialog.exif = &info;
  Run(dialog, [](COptionsDlg& d) {
    EXPECT_TRUE(d.Item(3)->isEnabled());
    Click(d, 3);
    return ui::IDCANCEL;
  });
  // Dialogs are recorded as they close: the first Options dialog is 0, the box is 1, and the
  // dialog that opened the box comes after it.
  const auto& box = dialogs->shown().at(1);
  EXPECT_EQ(box.kind, ui::ScriptedDialogService::Kind::kMessageBox);
  EXPECT_EQ(box.caption, QStringLiteral("EXIF"));
  // The lines are "name : value" with the names padded: a fixed-pitch font
  // lines up the colons.
  EXPECT_EQ(box.type, ui::MB_OK | ui::MB_ICONQUESTION | ui::MB_FIXEDFONT);
  // The box has to show exactly what ExifText returns; the next two checks pin the layout. Names
  // are padded to 13 characters, so the 11 of "Camera make" get two spaces.
  EXPECT_EQ(box.text, QString::fromStdString(ExifText(info)));
  EXPECT_TRUE(box.text.startsWith(QStringLiteral("Camera make  : Orvex\n")));
  EXPECT_TRUE(box.text.contains(QStringLiteral("Exposure time: 0.008 s  (1/125)\n")));
}

}  // namespace
}  // namespace imaging::test
