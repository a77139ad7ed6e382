#include "imaging/register_commands.h"

#include "imaging/algorithm_commands.h"
#include "imaging/histogram_commands.h"
#include "imaging/worker_commands.h"

namespace imaging {

void RegisterDocumentCommands(DocumentTables& tables) {
  // Worker operations: the kit's, then the program's own algorithms, the
  // histogram adjustments and the commands with parameters. Those that ask
  // for parameters stay disabled until their dialogs are added.
  AddKitOperations(tables);
  AddAlgorithmOperations(tables);
  AddHistogramOperations(tables);
  AddParameterisedOperations(tables);
}

}  // namespace imaging
