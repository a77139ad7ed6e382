// The worker commands of the image document: the 45 commands whose operation
// runs on the document's worker thread, gathered from their tables (the
// kit's, the algorithms', the histogram adjustments') and the list of the
// commands with parameters below.
//
// A worker command is enabled when its rule allows it, its operation is in
// the tables and, for a command that asks for parameters, its dialog is too;
// so a command stays disabled until both exist.
#pragma once

#include <span>

#include "imaging/core/document_tables.h"
#include "imaging/core/operations/colorize_command.h"
#include "imaging/core/operations/decrease_bpp_command.h"
#include "imaging/core/operations/dither_command.h"
#include "imaging/core/operations/increase_bpp_command.h"
#include "imaging/core/operations/light_contrast_gamma_command.h"
#include "imaging/core/operations/resample_command.h"
#include "imaging/core/operations/rotate_command.h"
#include "imaging/core/operations/skew_command.h"
#include "imaging/core/operations/threshold_command.h"
#include "imaging/core/worker_command.h"

namespace imaging {

using ParameterisedCommands =
    CommandList<RotateCommand, ResampleCommand, SkewCommand, DecreaseBppCommand, IncreaseBppCommand,
                DitherCommand, ThresholdCommand, ColorizeCommand, LightContrastGammaCommand>;

// All 45.
std::span<const WorkerCommand> WorkerCommands();
// The entry of a worker command, or null.
const WorkerCommand* FindWorkerCommand(UINT id);

// The operations of the commands with parameters.
void AddParameterisedOperations(DocumentTables& tables);
// Every worker command's operation.
void AddWorkerOperations(DocumentTables& tables);

}  // namespace imaging
