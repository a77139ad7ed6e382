// The preview dialogs (Rotate, Threshold, Light/Contrast/Gamma): the reduced
// "Before" picture, the "After" picture the dialog's values make of a fresh
// copy of it, the sliders, fields and buttons, and what each returns.
#include <gtest/gtest.h>

#include "imaging/algorithms/dialog_values.h"
#include "imaging/algorithms/preview_sampling.h"
#include "imaging/dialogs/light_contrast_gamma_dlg.h"
#include "imaging/dialogs/rotate_dlg.h"
#include "imaging/dialogs/threshold_dlg.h"
#include "tests/imagekit/test_images.h"
#include "tests/imaging/dialogs/dialog_test_util.h"
#include "ui/controls/image_slider_ctrl.h"

namespace imaging::test {
namespace {

using imagekit_test::Bytes;
using imagekit_test::Pattern;

// A function that returns a value cannot use ASSERT, so a missing slider is reported here and null
// is returned. Callers that must not crash check for it.
ui::CImageSliderCtrl* Slider(const CommandDialog& dialog, int id) {
  auto* slider = dialog.ItemAs<ui::CImageSliderCtrl>(id);
  EXPECT_NE(slider, nullptr) << "no slider " << id;
  return slider;
}

// A key on a slider, as the user presses it; the slider posts its move.
void Press(const CommandDialog& dialog, int id, Qt::Key key) {
  ui::CImageSliderCtrl* slider = Slider(dialog, id);
  if (slider == nullptr)
    return;
  QTest::keyClick(slider, key);
  // The posted move reaches the dialog only when messages are pumped; without this the caller
  // would read the old field and picture.
  ui::test::Pump();
}

// "Before" turned as the command turns it, then made small enough for the
// box, the whole turned picture in it.
CxImage TurnedToFit(const CxImage& before, float degrees) {
  // Works on a copy, because the dialog's own "Before" is the source for each later turn.
  CxImage expected(before);
  const RGBQUAD black{0, 0, 0, 0};
  // The null destination turns the copy in place, and the last argument lets the result grow
  // instead of cutting it to the old size. Corners left open by the turn are black.
  expected.Rotate2(degrees, nullptr, IM_BILINEAR, OM_BACKGROUND, &black, true, false);
  const PreviewSize fit = PreviewSizeOf(static_cast<long>(expected.GetWidth()),
                                        static_cast<long>(expected.GetHeight()));
  // A turned picture that already fits is left alone, since even a resample to the same size could
  // change bytes and break the exact comparison.
  if (fit.width != static_cast<long>(expected.GetWidth()) ||
      fit.height != static_cast<long>(expected.GetHeight()))
    expected.Resample2(fit.width, fit.height, IM_BILINEAR, OM_REPEAT);
  return expected;
}

class PreviewDialogs : public ::testing::Test {
 protected:
  // Tests name the dialog type, as in Run<CRotateDlg>, because the compiler cannot deduce it
  // through a std::function parameter from a lambda.
  template <class Dialog>
  int Run(Dialog& dialog, std::function<int(Dialog&)> step) {
    return RunDialog(*dialogs.get(), dialog, std::move(step));
  }

  ui::ScopedScriptedDialogs dialogs;
};

TEST_F(PreviewDialogs, BeforeIsTheSourceReducedToAtMost200PixelsAndNeverEmpty) {
  // The longer side is brought down to 200 and the other follows: 2592 x 1944 gives 1944 * 200 /
  // 2592 = 150. Smaller pictures are not enlarged. For 1000 x 2 the height would be 0.4, so it is
  // held at 1.
  const struct {
    DWORD width, height;
    long preview_width, preview_height;
  } cases[] = {{400, 100, 200, 50}, {150, 120, 150, 120}, {2592, 1944, 200, 150}, {599, 3, 200, 1},
               {1000, 2, 200, 1},   {100, 100, 100, 100}, {3, 1000, 1, 200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    CxImage source = Pattern(c.width, c.height, 24);
    CThresholdDlg dialog;
    dialog.SetImage(source);
    // The announced size and the real size of "Before" are checked separately, as the two could
    // drift apart.
    EXPECT_EQ(dialog.Preview(), (PreviewSize{c.preview_width, c.preview_height}));
    EXPECT_EQ(dialog.Before().GetWidth(), static_cast<DWORD>(c.preview_width));
    EXPECT_EQ(dialog.Before().GetHeight(), static_cast<DWORD>(c.preview_height));
  }
  // The reduction is the box filter's.
  CxImage source = Pattern(400, 100, 8);
  CRotateDlg dialog;
  dialog.SetImage(source);
  // Compares bytes, not only sizes, so another reduction method with the same dimensions would
  // fail.
  EXPECT_EQ(Bytes(dialog.Before()), Bytes(Reduced(source, 200, 50)));
}

TEST_F(PreviewDialogs, RotateTurnsByTheSliderTheButtonsAndTheField) {
  CxImage source = Pattern(120, 80, 24);
  CRotateDlg dialog;
  dialog.SetImage(source);
  // Every expectation is turned afresh from "Before". A dialog that turned its last "After" again
  // would add up angles and interpolation loss, and would fail here.
  const auto turned = [&](float degrees) { return Bytes(TurnedToFit(dialog.Before(), degrees)); };
  ASSERT_EQ(Run<CRotateDlg>(dialog,
                            [&](CRotateDlg& d) {
                              EXPECT_EQ(Text(d, 1000), QStringLiteral("0"));
                              EXPECT_EQ(Slider(d, 1083)->GetRangeMax(), 360);
                              EXPECT_TRUE(Slider(d, 1083)->m_bCenterMark);
                              EXPECT_EQ(Bytes(*d.After()), Bytes(d.Before()))
                                  << "After starts as Before";
                              // Typing into the field has to move the slider as well; the buttons
                              // below start from that position.
                              Type(d, 1000, QStringLiteral("310"));
                              EXPECT_EQ(Slider(d, 1083)->GetPos(), 310);
                              // The button adds a quarter turn and wraps at the full circle: 310 +
                              // 90 = 400, less 360 is 40.
                              Click(d, 1031);
                              EXPECT_EQ(Slider(d, 1083)->GetPos(), 40) << "310 + 90";
                              EXPECT_EQ(Text(d, 1000), QStringLiteral("40"));
                              EXPECT_EQ(Bytes(*d.After()), turned(40));
                              // A quarter turn the other way is done as +270, which brings 40 back
                              // to 310 without passing below 0.
                              Click(d, 1082);
                              EXPECT_EQ(Slider(d, 1083)->GetPos(), 310) << "40 + 270";
                              Press(d, 1083, Qt::Key_Right);
                              EXPECT_EQ(Text(d, 1000), QStringLiteral("311"));
                              EXPECT_EQ(Bytes(*d.After()), turned(311));
                              // A typed value is clamped to the range, unlike the buttons, which
                              // wrap: 400 becomes 360 here and not 40.
                              Type(d, 1000, QStringLiteral("400"));
                              EXPECT_EQ(Text(d, 1000), QStringLiteral("360"));
                              EXPECT_EQ(Slider(d, 1083)->GetPos(), 360);
                              return ui::IDOK;
                            }),
            ui::IDOK);
  EXPECT_EQ(dialog.angle, 360.0f);
  EXPECT_EQ(dialog.interpolation, 1) << "the hidden lists and check";
  EXPECT_EQ(dialog.overflow, 1);
  EXPECT_FALSE(dialog.keep_size);
  // The "After" picture lives only as long as the dialog is open, so its bytes have to be compared
  // inside the step.
  EXPECT_EQ(dialog.After(), nullptr) << "gone with the dialog";
  for (int hidden : {1019, 1020, 1002}) {
    EXPECT_FALSE(dialog.Item(hidden)->isVisibleTo(&dialog)) << hidden;
    EXPECT_FALSE(dialog.Item(hidden)->isEnabled()) << hidden;
  }

  CRotateDlg emptied;
  emptied.SetImage(source);
  ASSERT_EQ(Run<CRotateDlg>(emptied,
                            [](CRotateDlg& d) {
                              // A value other than 0 is typed first, so that the 0 after emptying
                              // the field is a change the dialog made and not its opening state.
                              Type(d, 1000, QStringLiteral("25"));
                              Type(d, 1000, QString());
                              EXPECT_EQ(Slider(d, 1083)->GetPos(), 0);
                              return ui::IDOK;
                            }),
            ui::IDOK);
  EXPECT_EQ(emptied.angle, 0.0f);
}

// Around a slider's track the dialog shows, not the plain colour the track's
// bitmap is drawn on.
TEST_F(PreviewDialogs, TheDialogShowsAroundTheSlidersTrack) {
  CxImage source = Pattern(64, 64, 24);
  // Draws the whole dialog with its children and looks at one pixel just inside the slider's
  // corner, outside the track. It must have the dialog's window colour.
  const auto around_track = [](CommandDialog& d, int id) {
    ui::CImageSliderCtrl* slider = Slider(d, id);
    if (slider == nullptr)
      return;
    const QImage drawn = d.grab().toImage();
    const QPoint corner = slider->mapTo(&d, QPoint(1, 1));
    EXPECT_EQ(drawn.pixel(corner), d.palette().color(QPalette::Window).rgb()) << id;
  };
  CRotateDlg rotate;
  rotate.SetImage(source);
  // Only the drawing matters here, so the result of the run is not looked at and the dialog is
  // cancelled.
  Run<CRotateDlg>(rotate, [&](CRotateDlg& d) {
    around_track(d, 1083);
    return ui::IDCANCEL;
  });
  CThresholdDlg threshold;
  threshold.SetImage(source);
  Run<CThresholdDlg>(threshold, [&](CThresholdDlg& d) {
    around_track(d, 1120);
    return ui::IDCANCEL;
  });
}

TEST_F(PreviewDialogs, RotateShowsTheWholeTurnedPictureInItsBox) {
  // A turn grows the picture beyond the box: it is made smaller to fit, not
  // cut at the box's edges.
  CxImage source = Pattern(400, 300, 24);
  // "Before" is 200 x 150. At 30 degrees it spans 200 * 0.866 + 150 * 0.5 = 248 by 200 * 0.5 + 150
  // * 0.866 = 230; scaled by 200 / 248 that is 200 x 185. At 45 degrees both sides are 247 and
  // shrink to 200. At 90 degrees the sides swap and nothing is scaled.
  const struct {
    int degrees;
    long width, height;
  } cases[] = {{0, 200, 150}, {30, 200, 185}, {45, 200, 200}, {90, 150, 200}, {135, 200, 200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.degrees << " degrees");
    CRotateDlg dialog;
    dialog.SetImage(source);
    ASSERT_EQ(Run<CRotateDlg>(dialog,
                              [&](CRotateDlg& d) {
                                Type(d, 1000, QString::number(c.degrees));
                                EXPECT_EQ(d.After()->GetWidth(), static_cast<DWORD>(c.width));
                                EXPECT_EQ(d.After()->GetHeight(), static_cast<DWORD>(c.height));
                                EXPECT_EQ(Bytes(*d.After()),
                                          Bytes(TurnedToFit(d.Before(), c.degrees)));
                                // The picture drawn on screen has the size of the fitted result,
                                // not that of the fixed box.
                                EXPECT_EQ(d.AfterPicture().size(), QSize(c.width, c.height));
                                return ui::IDCANCEL;
                              }),
              ui::IDCANCEL);
  }
}

TEST_F(PreviewDialogs, ThresholdOpensOnItsLevelAndCutsThePreviewAtTheSlider) {
  CxImage source = Pattern(64, 64, 24);
  CThresholdDlg dialog;
  dialog.SetImage(source);
  // The level is set before the dialog runs; the slider and the field are filled from it on
  // opening.
  dialog.level = 100;
  ASSERT_EQ(Run<CThresholdDlg>(dialog,
                               [](CThresholdDlg& d) {
                                 EXPECT_EQ(Slider(d, 1120)->GetPos(), 100);
                                 EXPECT_FALSE(Slider(d, 1120)->m_bCenterMark);
                                 EXPECT_EQ(Text(d, 1000), QStringLiteral("100"));
                                 Press(d, 1120, Qt::Key_Right);
                                 EXPECT_EQ(Text(d, 1000), QStringLiteral("101"));
                                 // The threshold is applied to a new copy of "Before". Cutting the
                                 // earlier black and white result again would have lost the grey
                                 // levels needed for 101.
                                 CxImage expected(d.Before());
                                 expected.Threshold(101);
                                 EXPECT_EQ(Bytes(*d.After()), Bytes(expected));
                                 return ui::IDOK;
                               }),
            ui::IDOK);
  EXPECT_EQ(dialog.level, 101);
}

TEST_F(PreviewDialogs, LightContrastGammaShowsItsValuesAndAdjustsThePreview) {
  CxImage source = Pattern(90, 60, 24);
  CLightContrastGammaDlg dialog;
  dialog.SetImage(source);
  ASSERT_EQ(Run<CLightContrastGammaDlg>(dialog,
                                        [](CLightContrastGammaDlg& d) {
                                          EXPECT_EQ(Text(d, 1068), QStringLiteral("0"));
                                          EXPECT_EQ(Text(d, 1073), QStringLiteral("0"));
                                          EXPECT_EQ(Text(d, 1069), QStringLiteral("1.23"));
                                          // The slider holds whole hundredths, so position 123
                                          // stands for the 1.23 in the field.
                                          EXPECT_EQ(Slider(d, 1071)->GetPos(), 123);
                                          EXPECT_EQ(Slider(d, 1066)->GetRangeMin(), -100);
                                          EXPECT_TRUE(Slider(d, 1066)->m_bCenterMark);
                                          EXPECT_FALSE(Slider(d, 1071)->m_bCenterMark);
                                          CxImage opened(d.Before());
                                          // Light comes before Gamma, the order in which the
                                          // expected bytes are made. Each call rounds to whole
                                          // byte values, so the other order could give different
                                          // bytes.
                                          opened.Light(0, 0);
                                          opened.Gamma(123 * 0.01f);
                                          EXPECT_EQ(Bytes(*d.After()), Bytes(opened))
                                              << "the single-precision product 123 x 0.01";
                                          Press(d, 1066, Qt::Key_Right);
                                          // Left from 0 gives -1, so the slider's range has to
                                          // reach below zero.
                                          Press(d, 1070, Qt::Key_Left);
                                          Press(d, 1071, Qt::Key_Right);
                                          EXPECT_EQ(Text(d, 1068), QStringLiteral("1"));
                                          EXPECT_EQ(Text(d, 1073), QStringLiteral("-1"));
                                          EXPECT_EQ(Text(d, 1069), QStringLiteral("1.24"));
                                          // Built again from "Before": the three key presses must
                                          // not pile up three adjustments on one picture.
                                          CxImage changed(d.Before());
                                          changed.Light(1, -1);
                                          changed.Gamma(124 * 0.01f);
                                          EXPECT_EQ(Bytes(*d.After()), Bytes(changed));
                                          return ui::IDOK;
                                        }),
            ui::IDOK);
  // The dialog returns the slider's position 124 and not the factor 1.24, so its caller has to do
  // the scaling.
  EXPECT_EQ(dialog.lighten, 1);
  EXPECT_EQ(dialog.contrast, -1);
  EXPECT_EQ(dialog.gamma_position, 124);
}

TEST_F(PreviewDialogs, ThePreviewOfAHugePictureIsSampledOnce) {
  // 10000 x 10000 in 8 bits: the dialog keeps only the 200 x 200 "Before".
  CxImage source(10000, 10000, 8);
  source.Clear(77);
  CThresholdDlg dialog;
  dialog.SetImage(source);
  // Emptying the source before the dialog opens proves that SetImage took what it needs; anything
  // read from the source later would be missing.
  source.Destroy();
  EXPECT_EQ(dialog.Before().GetWidth(), 200u);
  // 50 lies below the fill value 77, so the whole preview must come out as index 1.
  dialog.level = 50;
  ASSERT_EQ(Run<CThresholdDlg>(dialog,
                               [](CThresholdDlg& d) {
                                 EXPECT_EQ(d.After()->GetWidth(), 200u);
                                 EXPECT_EQ(d.After()->GetPixelIndex(10, 10), 1)
                                     << "77 is above the level: white";
                                 return ui::IDCANCEL;
                               }),
            ui::IDCANCEL);
}

}  // namespace
}  // namespace imaging::test
