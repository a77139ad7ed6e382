// The document's histogram adjustment commands: Stretch, Stretch1, Stretch2,
// Equalize, Normalize, Log and Root run on the worker thread without
// parameters.
#pragma once

#include <span>

#include "imaging/core/worker_command.h"

namespace imaging {

std::span<const PlainCommand> HistogramCommands();
void AddHistogramOperations(DocumentTables& tables);

}  // namespace imaging
