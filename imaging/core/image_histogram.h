// A document's level counts as the histogram window draws them, and the one
// way the window fills them from the picture: through the document's busy
// gate, so that it never reads a picture the worker is changing.
#pragma once

#include <array>
#include <functional>

class CxImage;

namespace imaging {

// Per-level pixel counts of the picture, filled by the active view while the
// histogram window shows, with the largest count (0: not computed).
struct ImageHistogram {
  std::array<long, 256> red{};
  std::array<long, 256> green{};
  std::array<long, 256> blue{};
  std::array<long, 256> grey{};
  long largest = 0;
};

enum class HistogramFill {
  kNoImage,   // nothing to count; the counts are as they were
  kBusy,      // the worker has the picture; the counts are as they were
  kComputed,  // counted now (largest may still be 0 for an empty selection)
};

// Counts the picture's levels into histogram unless busy() says the worker
// has it; busy is asked before the picture is touched. User-interface thread.
HistogramFill ComputeHistogramWhenIdle(const std::function<bool()>& busy, const CxImage* image,
                                       ImageHistogram& histogram);

}  // namespace imaging
