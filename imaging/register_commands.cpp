#include "imaging/register_commands.h"

#include "imaging/algorithm_commands.h"
#include "imaging/histogram_commands.h"
#include "imaging/worker_commands.h"

namespace imaging {

void RegisterDocumentCommands(DocumentTables& tables) {
  // Worker operations: the kit's, then the program's own algorithms and the
  // histogram adjustments. Those that ask for parameters stay disabled until
  // their dialogs are added.
  AddKitOperations(tables);
  AddAlgorithmOperations(tables);
  AddAlgorithmDialogOperations(tables);
  AddHistogramOperations(tables);
}

}  // namespace imaging
