// Reduced pictures for the dialogs' previews: a box filter over the rows and
// columns a preview needs, read once from the picture, so that a preview of a
// huge picture costs one pass over it and never a full-size operation.
#pragma once

#include "imagekit/ximage.h"

namespace imaging {

// A window of the picture's reduction to reduced_width x reduced_height by a
// box filter (each reduced pixel the rounded mean of the source pixels under
// it: columns x W / w up to (x + 1) W / w, rows likewise, at least one),
// without reducing the rest: the pixels (left .. left + width - 1, bottom ..
// bottom + height - 1) of that reduction, rows counted from the bottom as the
// kit counts them. 24 bits, with the mean of the source's alpha plane and its
// alpha maximum when it has them. An invalid picture or an empty window gives
// an invalid picture.
CxImage ReducedWindow(const CxImage& source, long reduced_width, long reduced_height, long left,
                      long bottom, long width, long height);

// The whole reduction.
CxImage Reduced(const CxImage& source, long reduced_width, long reduced_height);

}  // namespace imaging
