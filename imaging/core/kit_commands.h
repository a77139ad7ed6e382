// The worker commands that are one call of the kit without parameters:
// Mirror, Flip, Negative, Gray Scale, the quarter turns, the seven
// convolution kernels, Median, Erode, Dilate and the non-linear Edge.
#pragma once

#include <span>

#include "imaging/core/worker_command.h"

namespace imaging {

std::span<const PlainCommand> KitCommands();
void AddKitOperations(DocumentTables& tables);

}  // namespace imaging
