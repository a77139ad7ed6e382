/*
 * Binds each histogram command id to one kit call on the picture and registers the whole list in
 * the document tables, where the worker finds it by id.
 */
#include "imaging/core/histogram_commands.h"

#include "imagekit/ximage.h"
#include "imaging/core/command_ids.h"

namespace imaging {
namespace {

namespace id = command;

// The lambdas return the kit's own result. The span handed out below refers to this array, which
// lasts as long as the program.
constexpr PlainCommand kHistogramCommands[] = {
    {id::kHistogramStretch, [](CxImage& i) { return i.HistogramStretch(0); }},
    {id::kHistogramStretch1, [](CxImage& i) { return i.HistogramStretch(1); }},
    {id::kHistogramStretch2, [](CxImage& i) { return i.HistogramStretch(2); }},
    {id::kHistogramEqualize, [](CxImage& i) { return i.HistogramEqualize(); }},
    {id::kHistogramNormalize, [](CxImage& i) { return i.HistogramNormalize(); }},
    {id::kHistogramLog, [](CxImage& i) { return i.HistogramLog(); }},
    {id::kHistogramRoot, [](CxImage& i) { return i.HistogramRoot(); }},
};

}  // namespace

std::span<const PlainCommand> HistogramCommands() {
  return kHistogramCommands;
}

void AddHistogramOperations(DocumentTables& tables) {
  AddOperations(tables, HistogramCommands());
}

}  // namespace imaging
