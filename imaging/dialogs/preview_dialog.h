// The frame of the preview dialogs (Rotate, Threshold, Light/Contrast/Gamma):
// a "Before" picture, the source reduced to at most 200 pixels a side, and an
// "After" picture, the effect of the dialog's values on a fresh copy of
// "Before" (made small enough for its box when the effect grew it), computed
// again whenever a value changes.
//
// Only the reduced "Before" is kept: it is reduced once from the source (one
// pass of a box filter), so every later preview of a huge picture costs what
// one of a small picture does. The bitmap sliders post the dialog their
// moves.
#pragma once

#include <memory>

#include "imagekit/ximage.h"
#include "imaging/algorithms/dialog_values.h"
#include "imaging/dialogs/command_dialog.h"

class QLabel;

namespace ui {
class CImageSliderCtrl;
}

namespace imaging {

class PreviewDialog : public CommandDialog {
 public:
  // Reduces the source into "Before" (a box filter). The source is only
  // read.
  void SetImage(const CxImage& source);

  PreviewSize Preview() const { return preview_; }
  const CxImage& Before() const { return before_; }
  // Null before the dialog opens and after it closes.
  const CxImage* After() const { return after_.get(); }
  // What the "After" picture shows.
  QImage AfterPicture() const;

  void done(int result) override;

 protected:
  PreviewDialog(QWidget* parent, const QString& caption);

  // The "Before" and "After" pictures side by side (ids 1067 and 1072).
  QLayout* MakePictures();
  // A bitmap slider with the dialogs' channel and thumb bitmaps, margins and
  // range, the centre mark shown or not.
  ui::CImageSliderCtrl* MakeSlider(int id, int minimum, int maximum, int position,
                                   bool centre_mark);

  // Shows "Before", and "After" as the dialog's effect on a copy of it.
  void ShowPictures();
  // "After" again from a fresh copy of "Before".
  void Recompute();
  // The dialog's effect on the copy.
  virtual void Apply(CxImage& picture) = 0;

  LRESULT WindowProc(const platform::Message& message) override;
  // A slider moved or was released (WM_SLIDER_MOVING, WM_SLIDER_MOVED).
  virtual void OnSlider(int id, int position) = 0;

 private:
  static void Show(QLabel& label, const CxImage& picture);

  PreviewSize preview_;
  CxImage before_;
  std::unique_ptr<CxImage> after_;
  QLabel* before_label_ = nullptr;
  QLabel* after_label_ = nullptr;
};

}  // namespace imaging
