// Reduced pictures for the dialogs' previews, sampled so that a preview of a
// huge picture costs no more than one of a small picture.
#pragma once

#include "imagekit/ximage.h"

namespace imaging {

// A window of the picture as its nearest-pixel reduction to reduced_width x
// reduced_height would show it (the kit's Resample mode 1), without reducing
// the rest: the pixels (left .. left + width - 1, bottom .. bottom + height -
// 1) of that reduction, rows counted from the bottom as the kit counts them.
// 24 bits, with the source's alpha plane and alpha maximum when it has them.
// An invalid picture or an empty window gives an invalid picture.
CxImage SampleReducedWindow(const CxImage& source, long reduced_width, long reduced_height,
                            long left, long bottom, long width, long height);

}  // namespace imaging
