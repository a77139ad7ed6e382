// The image commands' seams: which operation the document's worker runs for a
// command, and which dialog asks for a command's parameters. The program fills
// one set of tables at start-up (main.cpp) and every document reads it; tests
// fill their own. A command without its operation, or without the dialog it
// asks its parameters with, stays disabled until the entry exists.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include "imaging/core/command_dialogs.h"
#include "platform/wintypes.h"

class CQvViewDoc;
class CxImage;
class QWidget;

namespace imaging {

// param1 .. param5 of a command; what each means is the command's own.
using OperationParams = std::array<std::int32_t, 5>;

// The pending long operation of a document: the command id and its parameters.
struct ImageOpRequest {
  UINT command = 0;
  OperationParams param{};
};

// Runs on the document's worker thread over the document's image. It changes
// the image in place (a new picture goes in through CxImage::Transfer), writes
// the image's progress and stops early when the image's escape flag is set.
// False when the kit could not do it: the image's last error says why.
using ImageOperation = std::function<bool(CxImage& image, const ImageOpRequest& request)>;

// Asks the user for a command's parameters: the parameters on OK, nothing on
// Cancel. Runs on the user-interface thread before the operation starts.
using ParameterDialog =
    std::function<std::optional<OperationParams>(QWidget* parent, CQvViewDoc& document)>;

class DocumentTables {
 public:
  // A second entry for a command replaces the first.
  void AddOperation(UINT command, ImageOperation operation);
  void AddDialog(UINT command, ParameterDialog dialog);

  // Null when the command has none.
  const ImageOperation* Operation(UINT command) const;
  const ParameterDialog* Dialog(UINT command) const;

  // The dialogs of the direct and new-document commands.
  CommandDialogs command_dialogs;

 private:
  std::map<UINT, ImageOperation> operations_;
  std::map<UINT, ParameterDialog> dialogs_;
};

}  // namespace imaging
