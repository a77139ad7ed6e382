// The video reader of the start page's thumbnails: the media library's AVI
// frame file, which decodes through FFmpeg whatever compressor wrote it. The
// frame is decoded in memory; nothing is written beside the video.
#pragma once

#include "imaging/core/thumbnail_maker.h"

namespace imaging {

// A new reader per video.
VideoReaderFactory DefaultVideoReaders();

}  // namespace imaging
