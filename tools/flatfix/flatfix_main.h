// Flatfix, Orvex's background-correction tool, as a function of its
// arguments: "Flatfix [--measure] <handle>", where <handle> is the camera
// window's handle in decimal. It measures the camera's empty field (at once
// with --measure, else after Measure in its window), writes the correction
// records and asks the window to start the camera again: WM_CAMERA_INIT with
// 1 after new records, 0 after Cancel or a failure. A handle that is not a
// decimal number gets the usage text and exit code 2, and the camera is not
// touched.
#pragma once

namespace flatfix {

constexpr int kExitMeasured = 0;
constexpr int kExitNotMeasured = 1;
constexpr int kExitUsage = 2;

int FlatfixMain(int argc, char** argv);

}  // namespace flatfix
