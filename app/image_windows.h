// The windows the image documents' part gives the program: the histogram
// window (the main frame's Histogram command) and the magnifier (the
// documents' Magnifier command). main() puts them into the program's
// windows; tests do the same.
#pragma once

#include "app/program_windows.h"

namespace app {

void ProvideImageWindows(ProgramWindows& windows);

}  // namespace app
