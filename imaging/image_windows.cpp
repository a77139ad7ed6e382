/*
 * Fills the histogram and magnifier factory slots of the given ProgramWindows, touching no others.
 */
#include "imaging/image_windows.h"

#include "imaging/histogram_dlg.h"
#include "imaging/magnifier_dlg.h"

namespace imaging {

void ProvideImageWindows(ProgramWindows& windows) {
  windows.make_histogram = MakeHistogramWindow;
  windows.make_magnifier = MakeMagnifierWindow;
}

}  // namespace imaging
