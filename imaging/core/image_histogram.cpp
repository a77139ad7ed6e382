/*
 * Fills the histogram from a picture only after the busy check has passed; the other outcomes
 * leave the counts untouched.
 */
#include "imaging/core/image_histogram.h"

#include "imagekit/ximage.h"

namespace imaging {

HistogramFill ComputeHistogramWhenIdle(const std::function<bool()>& busy, const CxImage* image,
                                       ImageHistogram& histogram) {
  if (image == nullptr)
    return HistogramFill::kNoImage;
  if (busy())
    return HistogramFill::kBusy;
  // Asked after busy, because IsValid already reads the picture; the null test above needs only
  // the pointer.
  if (!image->IsValid())
    return HistogramFill::kNoImage;
  histogram.largest = image->Histogram(histogram.red.data(), histogram.green.data(),
                                       histogram.blue.data(), histogram.grey.data(), 0);
  return HistogramFill::kComputed;
}

}  // namespace imaging
