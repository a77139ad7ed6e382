// What a worker command of the image document is, as one unit.
//
// A command without parameters is one line of its kind's table (the kit's,
// the program's own algorithms', the histogram adjustments'): its id, the
// call it makes and when it is enabled.
//
// A command with parameters is a struct of static members, one per command
// (imaging/operations/), listed once in worker_commands.h:
//   kId     its command id (command_ids.h);
//   kRule   when it is enabled;
//   Params  its parameters, typed; Params::ToRequest and Params::FromRequest
//           say how they sit in the request's five ints;
//   Run     the operation, on the worker thread;
//   Ask     its dialog: the parameters on OK, nothing on Cancel.
//
// The document hands its worker the command id and five ints (param1 ..
// param5), whatever the command; so the parameters are ints only on their way
// from the dialog to the worker, and OperationOf and DialogOf are the only
// places that convert.
//
// Ask is the one piece of a unit that needs widgets: it is defined with the
// dialogs (imaging/dialogs/image_dialogs.cpp), and only DialogOf refers to it,
// so the headless libraries never need it.
#pragma once

#include <array>
#include <concepts>
#include <optional>
#include <span>

#include "imaging/core/command_rules.h"
#include "imaging/core/document_tables.h"

namespace imaging {

struct PlainCommand {
  UINT id;
  bool (*run)(CxImage& image);
  CommandRule rule = CommandRule::kImage;
};

// What the router and the rules know of every worker command.
struct WorkerCommand {
  UINT id;
  CommandRule rule;
  // It asks for parameters, so it is ready only with its dialog.
  bool needs_dialog;
};

template <class P>
concept RequestParameters = std::equality_comparable<P> &&
    requires(const P& params, const OperationParams& request) {
  { params.ToRequest() } -> std::same_as<OperationParams>;
  { P::FromRequest(request) } -> std::same_as<P>;
};

template <class C>
concept ParameterisedCommand = RequestParameters<typename C::Params> &&
    requires(CxImage& image, const typename C::Params& params, QWidget* parent,
             CQvViewDoc& document) {
  { C::kId } -> std::convertible_to<UINT>;
  { C::kRule } -> std::convertible_to<CommandRule>;
  { C::Run(image, params) } -> std::same_as<bool>;
  { C::Ask(parent, document) } -> std::same_as<std::optional<typename C::Params>>;
};

// The worker's side: the request's ints become the command's parameters.
template <ParameterisedCommand C>
ImageOperation OperationOf() {
  return [](CxImage& image, const ImageOpRequest& request) {
    return C::Run(image, C::Params::FromRequest(request.param));
  };
}

// The dialog's side: the parameters chosen become the request's ints.
template <ParameterisedCommand C>
ParameterDialog DialogOf() {
  return [](QWidget* parent, CQvViewDoc& document) -> std::optional<OperationParams> {
    const std::optional<typename C::Params> params = C::Ask(parent, document);
    if (!params)
      return std::nullopt;
    return params->ToRequest();
  };
}

// A list of commands with parameters; each one's operation and dialog go
// into the tables by its id.
template <ParameterisedCommand... C>
struct CommandList {};

template <ParameterisedCommand... C>
void AddOperations(DocumentTables& tables, CommandList<C...>) {
  (tables.AddOperation(C::kId, OperationOf<C>()), ...);
}

template <ParameterisedCommand... C>
void AddDialogs(DocumentTables& tables, CommandList<C...>) {
  (tables.AddDialog(C::kId, DialogOf<C>()), ...);
}

template <ParameterisedCommand... C>
constexpr std::array<WorkerCommand, sizeof...(C)> WorkerCommandsOf(CommandList<C...>) {
  return {WorkerCommand{C::kId, C::kRule, true}...};
}

inline void AddOperations(DocumentTables& tables, std::span<const PlainCommand> commands) {
  for (const PlainCommand& command : commands) {
    tables.AddOperation(command.id, [run = command.run](CxImage& image, const ImageOpRequest&) {
      return run(image);
    });
  }
}

}  // namespace imaging
