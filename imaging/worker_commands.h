// The worker commands of the image document: the 45 commands whose operation
// runs on the document's worker thread, and the kit operations among them.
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
#include "imaging/operations/decrease_bpp_command.h"
#include "imaging/operations/dither_command.h"
#include "imaging/operations/increase_bpp_command.h"
#include "imaging/operations/light_contrast_gamma_command.h"
#include "imaging/operations/resample_command.h"
#include "imaging/operations/rotate_command.h"
#include "imaging/operations/skew_command.h"
#include "imaging/operations/threshold_command.h"
#include "imaging/worker_command.h"

namespace imaging {

using ParameterisedCommands =
    CommandList<RotateCommand, ResampleCommand, SkewCommand, DecreaseBppCommand, IncreaseBppCommand,
                DitherCommand, ThresholdCommand, ColorizeCommand, LightContrastGammaCommand>;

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

// The kit's operations without parameters: Mirror, Flip, Negative, Gray
// Scale, the quarter turns, the seven convolution kernels, Median, Erode,
// Dilate and the non-linear Edge.
void AddKitOperations(DocumentTables& tables);

}  // namespace imaging
