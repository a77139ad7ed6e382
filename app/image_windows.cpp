/*
 * Enters the histogram and magnifier makers in the program's record; until this has run, those two
 * entries are not set here.
 */
#include "app/image_windows.h"

#include "imaging/widgets/histogram_dlg.h"
#include "imaging/widgets/magnifier_dlg.h"

namespace app {

void ProvideImageWindows(ProgramWindows& windows) {
  windows.make_histogram = imaging::MakeHistogramWindow;
  windows.make_magnifier = imaging::MakeMagnifierWindow;
}

}  // namespace app
