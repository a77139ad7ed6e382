// The histogram adjustments behind CxImage::HistogramStretch, Equalize,
// Normalize, Log and Root, with a seam for tests: a probe called at the start
// of every row of a pass, before the row's escape test, so that a test can
// stop an operation at a chosen row.
#pragma once

#include <functional>

#include "imagekit/ximage.h"

namespace imaging {

// pass 0 measures the picture, pass 1 changes it; row counts from 0.
using HistogramRowProbe = std::function<void(int pass, long row)>;

bool HistogramStretch(CxImage& image, long method, const HistogramRowProbe& probe = {});
bool HistogramEqualize(CxImage& image, const HistogramRowProbe& probe = {});
bool HistogramNormalize(CxImage& image, const HistogramRowProbe& probe = {});
bool HistogramLog(CxImage& image, const HistogramRowProbe& probe = {});
bool HistogramRoot(CxImage& image, const HistogramRowProbe& probe = {});

// The grey level the adjustments measure: (306 R + 601 G + 117 B) >> 10.
inline int HistogramGrey(RGBQUAD c) {
  return (306 * c.rgbRed + 601 * c.rgbGreen + 117 * c.rgbBlue) >> 10;
}

}  // namespace imaging
