// The worker commands of the image document: the 45 commands whose operation
// runs on the document's worker thread, the kit operations among them, and
// how a command's dialog values become its request (param1 .. param5).
//
// A worker command is enabled when its operation is in the tables and, for a
// command that asks for parameters, its dialog is too; so a command stays
// disabled until both exist. The operations of the program's own algorithms
// and of the histogram adjustments are registered by their own files.
#pragma once

#include <span>

#include "imagekit/ximage.h"
#include "imaging/document_tables.h"

namespace imaging {

struct WorkerCommand {
  UINT id;
  bool needs_dialog;
};

// All 45, in the order of the document menu's table.
std::span<const WorkerCommand> WorkerCommands();
// The entry of a worker command, or null.
const WorkerCommand* FindWorkerCommand(UINT id);

// The kit's operations: Mirror, Flip, Negative, Gray Scale, the quarter
// turns, Rotate, Resample, Skew, Increase Bpp, Dither, Threshold, the seven
// convolution kernels, Median, Erode, Dilate and the non-linear Edge.
void AddKitOperations(DocumentTables& tables);

// Rotate: param1 the angle in thousandths of a degree, param2 the
// interpolation index, param3 the overflow index (both 0..6; any other index
// skips the operation and the worker finishes normally), param4 keep size.
bool RotateOperation(CxImage& image, const OperationParams& param);
// Resample: param1 x param2 pixels, param3 the interpolation index 0..7
// (any other skips the operation).
bool ResampleOperation(CxImage& image, const OperationParams& param);

// The kit's interpolation method of Rotate's list position, and its overflow
// method with the replacement colour (pixel (0, 0) of the image, black with
// alpha 0, or none). False for an index outside 0..6.
bool RotateInterpolation(int index, InterpolationMethod& method);
bool RotateOverflow(int index, const CxImage& image, OverflowMethod& overflow, RGBQUAD& colour,
                    bool& has_colour);

// ----- requests from dialog values -----
// Each dialog of a worker command returns its request through these, so that
// what the command passes on is the same whoever asks.

// The angle in thousandths of a degree, truncated.
OperationParams RotateRequest(float angle, int interpolation, int overflow, bool keep_size);
// The size a factor gives (its sign ignored), rounded to the nearest pixel.
long SizeFromFactor(float factor, DWORD size);
// Size-factor mode (mode 1) computes the size from the factor and the
// picture's size; otherwise the width and height given.
OperationParams ResampleRequest(int mode, float factor, DWORD width, DWORD height,
                                int interpolation, DWORD image_width, DWORD image_height);
// The slopes in thousandths, rounded to the nearest (0.01 gives 10).
OperationParams SkewRequest(float slope_x, float slope_y, long pivot_x, long pivot_y,
                            bool interpolate);
// The gamma slider's position p means gamma p / 100, passed in thousandths
// (p x 10, exactly).
OperationParams LightContrastGammaRequest(long light, long contrast, long gamma_position);
// The level Threshold's dialog starts on: the mean grey level, truncated.
BYTE ThresholdStartLevel(const CxImage& image);

}  // namespace imaging
