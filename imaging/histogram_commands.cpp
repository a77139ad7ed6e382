/*
 * Registers the parameterless histogram adjustments, each under its command id. Every entry is a
 * small lambda calling one kit method, wrapped by Simple to fit the operation table; the three
 * stretch commands differ only in the method number they pass.
 */
#include "imaging/histogram_commands.h"

#include "imagekit/ximage.h"
#include "imaging/command_ids.h"

namespace imaging {

namespace {

// Adapts a function that needs only the image to the table's signature by dropping the request.
// The result of the adjustment is passed on as the operation's own.
template <class Adjust>
ImageOperation Simple(Adjust adjust) {
  return [adjust](CxImage& image, const ImageOpRequest&) { return adjust(image); };
}

}  // namespace

void AddHistogramOperations(DocumentTables& tables) {
  namespace id = command;
  tables.AddOperation(id::kHistogramStretch,
                      Simple([](CxImage& i) { return i.HistogramStretch(0); }));
  tables.AddOperation(id::kHistogramStretch1,
                      Simple([](CxImage& i) { return i.HistogramStretch(1); }));
  tables.AddOperation(id::kHistogramStretch2,
                      Simple([](CxImage& i) { return i.HistogramStretch(2); }));
  tables.AddOperation(id::kHistogramEqualize,
                      Simple([](CxImage& i) { return i.HistogramEqualize(); }));
  tables.AddOperation(id::kHistogramNormalize,
                      Simple([](CxImage& i) { return i.HistogramNormalize(); }));
  tables.AddOperation(id::kHistogramLog, Simple([](CxImage& i) { return i.HistogramLog(); }));
  tables.AddOperation(id::kHistogramRoot, Simple([](CxImage& i) { return i.HistogramRoot(); }));
}

}  // namespace imaging
