#include "app/image_windows.h"

#include "imaging/histogram_dlg.h"
#include "imaging/magnifier_dlg.h"

namespace app {

void ProvideImageWindows(ProgramWindows& windows) {
  windows.make_histogram = imaging::MakeHistogramWindow;
  windows.make_magnifier = imaging::MakeMagnifierWindow;
}

}  // namespace app
