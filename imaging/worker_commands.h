// The worker commands of the image document: the 45 commands whose operation
// runs on the document's worker thread, the kit operations among them, and
// how a command's dialog values become its request (param1 .. param5).
//
// A worker command is enabled when its operation is in the tables and, for a
// command that asks for parameters, its dialog is too; so a command stays
// disabled until both exist. The operations of the program's own algorithms
// and of the histogram adjustments are registered by their own files; the
// commands with parameters are units of their own (worker_command.h), listed
// here.
#pragma once

#include <span>

#include "imagekit/ximage.h"
#include "imaging/document_tables.h"
#include "imaging/operations/colorize_command.h"
#include "imaging/operations/light_contrast_gamma_command.h"
#include "imaging/operations/rotate_command.h"
#include "imaging/operations/threshold_command.h"
#include "imaging/worker_command.h"

namespace imaging {

using ParameterisedCommands =
    CommandList<RotateCommand, ThresholdCommand, ColorizeCommand, LightContrastGammaCommand>;

// The operations of the commands with parameters.
void AddParameterisedOperations(DocumentTables& tables);

struct WorkerCommand {
  UINT id;
  bool needs_dialog;
};

// All 45, in the order of the document menu's table.
std::span<const WorkerCommand> WorkerCommands();
// The entry of a worker command, or null.
const WorkerCommand* FindWorkerCommand(UINT id);

// The kit's operations: Mirror, Flip, Negative, Gray Scale, the quarter
// turns, Resample, Skew, Increase Bpp, Dither, the seven convolution
// kernels, Median, Erode, Dilate and the non-linear Edge.
void AddKitOperations(DocumentTables& tables);

// Resample: param1 x param2 pixels, param3 the interpolation index 0..7
// (any other skips the operation).
bool ResampleOperation(CxImage& image, const OperationParams& param);

// ----- requests from dialog values -----
// Each dialog of a worker command returns its request through these, so that
// what the command passes on is the same whoever asks.

// The size a factor gives (its sign ignored), rounded to the nearest pixel.
long SizeFromFactor(float factor, DWORD size);
// Size-factor mode (mode 1) computes the size from the factor and the
// picture's size; otherwise the width and height given.
OperationParams ResampleRequest(int mode, float factor, DWORD width, DWORD height,
                                int interpolation, DWORD image_width, DWORD image_height);
// The slopes in thousandths, rounded to the nearest (0.01 gives 10).
OperationParams SkewRequest(float slope_x, float slope_y, long pivot_x, long pivot_y,
                            bool interpolate);

}  // namespace imaging
