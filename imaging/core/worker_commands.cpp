/*
 * Gathers the three tables of plain commands and the compile-time list of commands with parameters
 * into one flat list for lookups, and registers their operations in a document's tables.
 */
#include "imaging/core/worker_commands.h"

#include <vector>

#include "imaging/core/algorithm_commands.h"
#include "imaging/core/histogram_commands.h"
#include "imaging/core/kit_commands.h"

namespace imaging {

std::span<const WorkerCommand> WorkerCommands() {
  // Built on the first call and kept until the program ends, so the span returned here and the
  // pointers FindWorkerCommand hands out stay valid.
  static const std::vector<WorkerCommand> commands = [] {
    std::vector<WorkerCommand> all;
    for (std::span<const PlainCommand> table :
         {KitCommands(), AlgorithmCommands(), HistogramCommands()}) {
      for (const PlainCommand& plain : table)
        all.push_back({plain.id, plain.rule, false});
    }
    for (const WorkerCommand& with_parameters : WorkerCommandsOf(ParameterisedCommands{}))
      all.push_back(with_parameters);
    return all;
  }();
  return commands;
}

const WorkerCommand* FindWorkerCommand(UINT command) {
  // A linear scan in table order: if an id were listed twice, the earlier entry would win.
  for (const WorkerCommand& worker : WorkerCommands()) {
    if (worker.id == command)
      return &worker;
  }
  return nullptr;
}

void AddParameterisedOperations(DocumentTables& tables) {
  AddOperations(tables, ParameterisedCommands{});
}

void AddWorkerOperations(DocumentTables& tables) {
  AddKitOperations(tables);
  AddAlgorithmOperations(tables);
  AddHistogramOperations(tables);
  AddParameterisedOperations(tables);
}

}  // namespace imaging
